// The first-start question in the window: a small panel with two buttons at the foot of the screen.
#include "app/ConsentPrompt.h"

#include <algorithm>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace {

constexpr float kTitle = 26.0f;
constexpr float kBody = 19.0f;
constexpr float kPad = 18.0f;
constexpr engine::Color kBacking{0.05f, 0.07f, 0.10f, 0.88f};
constexpr engine::Color kYes{0.18f, 0.55f, 0.24f, 0.95f};
constexpr engine::Color kNo{0.38f, 0.38f, 0.40f, 0.95f};

}  // namespace

std::string ConsentPrompt::HostOf(const std::string& url) {
  std::string rest = url.substr(std::min(url.size(), url.find("://") == std::string::npos ? 0 : url.find("://") + 3));
  return rest.substr(0, rest.find_first_of("/?#"));
}

// Draws the panel and takes the answer in the same call. y grows upwards, so the text is placed
// downwards from max.y and the buttons upwards from min.y.
void ConsentPrompt::OnHud(engine::HudPainter& painter) {
  const std::string title = "Share anonymous play statistics?";
  const std::string lines[] = {
      "Play time, tutorial steps and tiles opened would be sent to " + HostOf(endpoint) + ",",
      "with a random id made for this installation: nothing about you or this computer.",
      "Until you say yes, nothing leaves this computer. (Settings.analyticsConsent)",
  };
  float width = painter.TextSize(title, kTitle).x;
  // The widest line decides, so a long host name widens the panel.
  for (const auto& l : lines) width = std::max(width, painter.TextSize(l, kBody).x);
  width += kPad * 2.0f;
  const glm::vec2 screen = painter.ScreenSize();
  const float buttonH = 44.0f, lineH = kBody * 1.45f;
  // With the sizes above this is 54 + 33.8 + 82.65 + 44 = 214.45. The 3.0f beside lineH is the
  // number of text lines and must change with them.
  const float height = kPad * 3.0f + kTitle * 1.3f + lineH * 3.0f + buttonH;
  // Keeps the left edge on the screen when the panel is wider than the window.
  const glm::vec2 min{std::max(0.0f, (screen.x - width) * 0.5f), 24.0f};
  const glm::vec2 max{min.x + width, min.y + height};
  painter.Rect(min, max, kBacking, 12.0f);
  float y = max.y - kPad - kTitle * 0.6f;
  painter.Text({min.x + kPad, y}, title, engine::Color::White(), kTitle);
  y -= kTitle * 0.7f + lineH * 0.5f;
  for (const auto& l : lines) {
    y -= lineH;
    painter.Text({min.x + kPad, y + lineH * 0.5f}, l, engine::Color(0.85f, 0.88f, 0.92f, 1.0f), kBody);
  }
  const float buttonW = 190.0f;
  const glm::vec2 yesMin{max.x - kPad - buttonW, min.y + kPad};
  const glm::vec2 noMin{yesMin.x - kPad - buttonW, min.y + kPad};
  // -1 means that neither button was pressed in this call.
  int answer = -1;
  if (painter.Button("Yes, share", yesMin, yesMin + glm::vec2(buttonW, buttonH), kYes)) answer = 1;
  if (painter.Button("No, thanks", noMin, noMin + glm::vec2(buttonW, buttonH), kNo)) answer = 0;
  if (answer < 0) return;
  // The callback is moved out and the member emptied before the call, so it runs at most once. The
  // panel is already inactive by then.
  auto callback = std::move(onAnswer);
  onAnswer = nullptr;
  Object().SetActive(false);
  if (callback) callback(answer == 1);
}

// Whatever onAnswer captures must stay alive for as long as the prompt can be answered.
ConsentPrompt* AddConsentPrompt(engine::Scene& scene, const std::string& endpoint, std::function<void(bool yes)> onAnswer) {
  engine::SceneObject* object = scene.CreateObject("AnalyticsConsent");
  auto* prompt = object->AddComponent<ConsentPrompt>();
  prompt->endpoint = endpoint;
  prompt->onAnswer = std::move(onAnswer);
  prompt->order = 1000;
  return prompt;
}
