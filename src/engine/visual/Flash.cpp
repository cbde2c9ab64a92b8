/*
 * Covers each mesh under the object with a slightly larger child shell and fades them together.
 * Play builds the shells, OnAfterFrame lowers the alpha of the one material they share, and Clear
 * destroys them at the end, on a restart or on deactivation.
 */
#include "engine/visual/Flash.h"

#include <string>

#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/visual/Camera.h"
#include "engine/visual/MeshFilter.h"
#include "engine/visual/MeshRenderer.h"

namespace engine {
namespace {

// How much larger than its mesh a shell is drawn, so it covers the mesh instead of fighting it.
constexpr float kShellScale = 1.04f;

}  // namespace

void Flash::Play() {
  ++plays_;
  Clear();
  if (!material_) material_ = std::make_shared<Material>("Flash");
  Color start = color;
  start.a = strength;
  material_->SetColor(start);
  elapsed_ = 0.0f;
  // Nothing to light up where nothing draws (headless runs).
  const Camera* view = Camera::Main();
  // The play is already counted here, but with no shells Running() stays false.
  if (!view || !view->RecentlyDrawn()) return;
  for (MeshRenderer* r : Object().GetComponentsInChildren<MeshRenderer>()) {
    // Shells carry renderers too; one still found under the object must not get a shell itself.
    if (r->Object().Name() == kShellName) continue;
    const auto* filter = r->GetComponent<MeshFilter>();
    if (!filter || !filter->GetMesh()) continue;
    SceneObject* shell = GetScene().CreateObject(kShellName, &r->GetTransform());
    shell->AddComponent<MeshFilter>()->SetMesh(filter->GetMesh());
    auto* drawn = shell->AddComponent<MeshRenderer>();
    drawn->SetSharedMaterial(material_);
    drawn->SetDrawScale(r->DrawScale() * kShellScale);
    shells_.emplace_back(shell);
  }
}

void Flash::OnAfterFrame() {
  if (shells_.empty()) return;
  elapsed_ += Time::DeltaTime();
  if (elapsed_ >= duration) return Clear();
  // With strength 0.7 and duration 0.25, 0.1 seconds in leaves 0.6, so alpha is 0.42.
  const float left = 1.0f - elapsed_ / duration;
  Color now = color;
  now.a = strength * left;
  material_->SetColor(now);
}

void Flash::Clear() {
  for (const Ref<SceneObject>& shell : shells_)
    if (SceneObject* s = shell.Get()) s->GetScene().Destroy(s);
  shells_.clear();
}

}  // namespace engine
