// The first-start question in the window: may the game send its play statistics?
#pragma once

#include <functional>
#include <string>

#include "engine/visual/HudPanel.h"

namespace engine {
class Scene;
}

class ConsentPrompt : public engine::HudPanel {
 public:
  /// Where the statistics would go (shown as its host).
  std::string endpoint;
  /// Called once with the answer; the panel then goes away.
  std::function<void(bool yes)> onAnswer;

  void OnHud(engine::HudPainter& painter) override;
  /// The host part of an endpoint URL ("collector.example.org").
  static std::string HostOf(const std::string& url);
};

/// Adds the prompt on an object of its own, drawn above the HUD.
ConsentPrompt* AddConsentPrompt(engine::Scene& scene, const std::string& endpoint, std::function<void(bool yes)> onAnswer);
