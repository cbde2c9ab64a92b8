// A hover marker and a selection marker that spin over tiles or objects, their picture telling the status.
#pragma once

#include <array>
#include <memory>

#include <glm/vec3.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"
#include "engine/visual/Sprite.h"
#include "engine/visual/SpriteRenderer.h"
#include "planet/PointerMode.h"
#include "planet/PointerStatus.h"

class Pointer : public engine::Component {
 public:
  using Picture = std::shared_ptr<const engine::Sprite>;

  /// The last pointer created.
  static engine::Ref<Pointer> instance;

  /// When set, the marker stands upright on this planet.
  engine::Ref<engine::SceneObject> planetTransform;
  PointerStatus status = PointerStatus::TILE;
  PointerMode mode = PointerMode::NORMAL;
  engine::Ref<engine::SceneObject> ptr;
  engine::Ref<engine::SceneObject> selector;
  engine::Ref<engine::SpriteRenderer> ptrRenderer;
  engine::Ref<engine::SpriteRenderer> selectorRenderer;
  Picture defaultPointer, selectedPointer, busyPointer, buildValidPtr, buildInvalidPtr, targetedPtr;
  /// One picture per status, filled when the pointer starts.
  std::array<Picture, 6> pointers{};
  /// Degrees per second.
  float spinSpeed = 25.0f;
  bool showing = false;
  bool selecting = false;
  /// A fixed status is in force; hovering keeps the picture.
  bool modeSet = false;
  engine::Ref<engine::SceneObject> selectedObj;

  /// Shows the hover marker at target, upright on the planet when there is one.
  void setPointer(PointerStatus s, const glm::vec3& target);
  /// Shows the hover marker at target with its up axis along norm.
  void setPointer(PointerStatus s, const glm::vec3& target, const glm::vec3& norm);
  /// Shows the hover marker at the target object's position and up axis.
  void setPointer(PointerStatus s, const engine::Transform& targetTransform);
  /// Shows the hover marker at target pointing away from relativeTo, its scale multiplied by scaleFactor.
  void setPointer(PointerStatus s, const glm::vec3& target, const glm::vec3& relativeTo, float scaleFactor);
  void unsetPointer();
  /// Shows the selection marker at target, pointing away from the world origin.
  void setSelected(PointerStatus s, const glm::vec3& target);
  /// As above, and the marker follows targetObj as its child.
  void setSelected(PointerStatus s, const glm::vec3& target, engine::SceneObject* targetObj);
  /// Hides the selection marker (only while one is shown).
  void Deselect();
  /// Fixes the hover picture to s until clearMode.
  void setMode(PointerStatus s);
  void clearMode();

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

 private:
  void Show(PointerStatus s);
  const Picture& PictureOf(PointerStatus s) const;
};
