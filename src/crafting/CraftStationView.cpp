// The small world-space view above a station.
#include "crafting/CraftStationView.h"

#include "crafting/TextAndIcon.h"
#include "core/NumberConverter.h"
#include "engine/log/Log.h"
#include "engine/visual/Camera.h"
#include "engine/scene/Scene.h"

// Drives the icons and progress bar of a station's view. CreateFor makes the view, ShowIdle fills
// the icons and hides the bar, and ShowCountTasks then shows or hides the bar by the number of
// tasks while ShowProcessing moves it. A view without a bar still shows its icons.
void CraftStationView::SetOutputResourceIcon(const std::vector<SpritePtr>& sprites) {
  if (sprites.empty() || !resourceIcon) return;
  resourceIcon->SetSprite(sprites[0]);
  // Three sprites leave the first in resourceIcon and make two copies, for indexes 1 and 2.
  for (std::size_t i = 1; i < sprites.size(); ++i) {
    engine::SceneObject* copy = TextAndIcon::CloneSibling(resourceIcon->Object());
    if (auto* icon = TextAndIcon::Icon(*copy)) icon->SetSprite(sprites[i]);
  }
}

bool CraftStationView::Visibility() const { return Object().ActiveSelf(); }

void CraftStationView::SetVisibility(bool visible) { Object().SetActive(visible); }

CraftStationView* CraftStationView::CreateFor(engine::Component& machine, const engine::Template& prefab,
                                              const engine::SceneObject* spawnPoint, engine::Transform& station,
                                              const std::string& machineKind) {
  const glm::vec3 at = spawnPoint ? spawnPoint->GetTransform().Position() : machine.GetTransform().Position();
  engine::SceneObject* object = machine.GetScene().Instantiate(prefab, at, glm::quat(1, 0, 0, 0), &station);
  CraftStationView* view = object ? object->GetComponentInChildren<CraftStationView>(true) : nullptr;
  if (!view) engine::Log::Error(machineKind + " " + machine.Name() + ": the view template has no CraftStationView");
  return view;
}

void CraftStationView::ShowIdle(const std::vector<std::shared_ptr<const engine::Sprite>>& icons) {
  SetOutputResourceIcon(icons);
  SetVisibility(true);
  if (Progress* bar = GetProgress()) bar->SetVisibility(false);
}

void CraftStationView::ShowProcessing(float value) {
  // Changes only the value; a hidden bar stays hidden until ShowCountTasks gets a positive count.
  if (Progress* bar = GetProgress()) bar->SetProgressValue(value);
}

void CraftStationView::ShowCountTasks(int count) {
  Progress* bar = GetProgress();
  if (!bar) return;
  // At 0 the old text is left in place, since the bar is hidden in the next step.
  if (count > 0) bar->SetCountTask(NumberConverter::IntToString(count));
  bar->SetVisibility(count > 0);
}

void CraftStationView::PlaceMenuAbove(engine::Transform& menu, const engine::SceneObject& anchor) {
  engine::Camera* camera = engine::Camera::Main();
  if (!camera) return;
  // The lift of 0.5 is added in world space before projection, so an anchor at height 2 is
  // projected from 2.5.
  const glm::vec3 screen = camera->WorldToScreenPoint(anchor.GetTransform().Position() + glm::vec3(0.0f, 0.5f, 0.0f));
  menu.SetPosition(glm::vec3(screen.x, screen.y, 0.0f));
}
