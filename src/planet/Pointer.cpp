/*
 * Drives two markers: a pointer that follows a target and a selector that stays on a chosen one.
 * The setPointer overloads differ only in how they place and orient the marker, then share Show
 * for visibility and picture. The showing and selecting flags decide which markers spin each
 * frame, and a set mode pins the pointer's picture until it is cleared.
 */
#include "planet/Pointer.h"

#include "engine/math/MathUtil.h"
#include "engine/time/Time.h"

engine::Ref<Pointer> Pointer::instance;

namespace {

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};

/// Turns an object about its own up axis through its position.
void Spin(engine::SceneObject* object, float degrees) {
  if (!object) return;
  engine::Transform& t = object->GetTransform();
  // Multiplying on the left applies the turn after the existing rotation, so the tilt given by the
  // up axis is kept.
  t.SetRotation(engine::math::AngleAxis(degrees, t.Up()) * t.Rotation());
}

}  // namespace

// The most recently created pointer replaces any earlier one.
void Pointer::OnCreate() { instance = this; }

void Pointer::OnStart() {
  // PictureOf uses the status number as a position in this list, so the order here must match the
  // PointerStatus values.
  pointers = {defaultPointer, selectedPointer, busyPointer, buildValidPtr, buildInvalidPtr, targetedPtr};
}

void Pointer::OnFrame() {
  const float degrees = engine::Time::DeltaTime() * spinSpeed;
  if (showing) Spin(ptr.Get(), degrees);
  if (selecting) Spin(selector.Get(), degrees);
}

const Pointer::Picture& Pointer::PictureOf(PointerStatus s) const {
  static const Picture none;
  const auto i = static_cast<std::size_t>(s);
  // A status beyond the list, or any status before OnStart has filled it, yields the empty
  // picture.
  return i < pointers.size() ? pointers[i] : none;
}

void Pointer::Show(PointerStatus s) {
  if (ptrRenderer) ptrRenderer->SetEnabled(true);
  showing = true;
  // While a mode is set the marker still moves and appears, but status and picture stay as setMode
  // left them.
  if (modeSet) return;
  status = s;
  if (ptrRenderer) ptrRenderer->SetSprite(PictureOf(s));
}

void Pointer::setPointer(PointerStatus s, const glm::vec3& target) {
  if (engine::SceneObject* marker = ptr.Get()) {
    marker->GetTransform().SetPosition(target);
    if (planetTransform) marker->GetTransform().SetUp(target - planetTransform->GetTransform().Position());
  }
  Show(s);
}

void Pointer::setPointer(PointerStatus s, const glm::vec3& target, const glm::vec3& norm) {
  if (engine::SceneObject* marker = ptr.Get()) {
    marker->GetTransform().SetPosition(target);
    marker->GetTransform().SetUp(norm);
  }
  Show(s);
}

void Pointer::setPointer(PointerStatus s, const engine::Transform& targetTransform) {
  if (engine::SceneObject* marker = ptr.Get()) {
    marker->GetTransform().SetPosition(targetTransform.Position());
    marker->GetTransform().SetUp(targetTransform.Up());
  }
  Show(s);
}

void Pointer::setPointer(PointerStatus s, const glm::vec3& target, const glm::vec3& relativeTo, float scaleFactor) {
  if (engine::SceneObject* marker = ptr.Get()) {
    engine::Transform& t = marker->GetTransform();
    t.SetPosition(target);
    t.SetRotation(engine::math::FromToRotation(kUp, target - relativeTo));
    t.SetLocalScale(t.LocalScale() * scaleFactor);
  }
  Show(s);
}

void Pointer::unsetPointer() {
  showing = false;
  if (ptrRenderer) ptrRenderer->SetEnabled(false);
}

void Pointer::setSelected(PointerStatus s, const glm::vec3& target) { setSelected(s, target, nullptr); }

void Pointer::setSelected(PointerStatus s, const glm::vec3& target, engine::SceneObject* targetObj) {
  if (selectorRenderer) {
    selectorRenderer->SetSprite(PictureOf(s));
    selectorRenderer->SetEnabled(true);
  }
  if (engine::SceneObject* marker = selector.Get()) {
    marker->GetTransform().SetPosition(target);
    marker->GetTransform().SetRotation(engine::math::FromToRotation(kUp, target));
  }
  selecting = true;
  selectedObj = targetObj;
  // Under the target the selector moves along with it; without a target it keeps the parent it
  // has.
  if (targetObj && selector) selector->GetTransform().SetParent(&targetObj->GetTransform(), true);
}

void Pointer::Deselect() {
  if (!selecting) return;
  selecting = false;
  if (selectorRenderer) selectorRenderer->SetEnabled(false);
  if (engine::SceneObject* marker = selector.Get()) {
    marker->GetTransform().SetLocalScale(glm::vec3(1.0f));
    // Back under this object, the selector no longer depends on the target it was attached to.
    marker->GetTransform().SetParent(&GetTransform(), true);
  }
  selectedObj.Reset();
}

void Pointer::setMode(PointerStatus s) {
  status = s;
  modeSet = true;
  if (ptrRenderer) ptrRenderer->SetSprite(PictureOf(s));
}

// The mode's picture and status remain until the next setPointer call replaces them.
void Pointer::clearMode() { modeSet = false; }
