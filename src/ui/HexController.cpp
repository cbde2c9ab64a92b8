// A hex with a price label: how much of its price is collected, and whether it has risen.
#include "ui/HexController.h"

#include <string>

#include "engine/scene/Scene.h"
#include "engine/tween/Tweens.h"

namespace {
constexpr float kRiseSeconds = 0.3f;
constexpr float kRisenScale = 10.0f;
constexpr float kSunkHeight = -1.0f;
}  // namespace

void HexController::SetCollected(int value) {
  collected = value;
  ShowProgress();
}

void HexController::SetIsActive(bool value) {
  // Set before the rise has played, so IsActive already answers true during the 0.3 s of movement.
  isActive = value;
  engine::Transform& transform = GetTransform();
  if (value) {
    // Starts from the current position so that only the height changes.
    glm::vec3 target = transform.Position();
    target.y = 0.0f;
    engine::tweens::MoveTo(transform, target, kRiseSeconds);
    engine::tweens::ScaleTo(transform, glm::vec3(kRisenScale), kRiseSeconds);
    if (holder) GetScene().Destroy(&holder->Object());
    return;
  }
  glm::vec3 position = transform.Position();
  position.y = kSunkHeight;
  transform.SetPosition(position);
  transform.SetLocalScale(glm::vec3(1.0f));
  ShowProgress();
}

// Does nothing without a label, so a risen hex whose label was removed still stores its count.
// Neither number is clamped: 7 collected of a price of 5 reads "7/5".
void HexController::ShowProgress() {
  if (holder && holder->resourceText)
    holder->resourceText->SetText(std::to_string(collected) + "/" + std::to_string(price));
}
