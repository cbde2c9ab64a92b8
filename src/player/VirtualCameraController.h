// Gives an object its own virtual camera and switches the view to it on request.
#pragma once

#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "engine/scene/Tracked.h"
#include "engine/visual/Camera.h"

class VirtualCameraController : public engine::Component {
 public:
  std::shared_ptr<const engine::Template> camera;  // the virtual-camera template
  engine::Ref<engine::VirtualCamera> virtualCamera;

  /// Makes this controller's camera the live view, looking at `lookAt` and following `follow`.
  void Init(engine::SceneObject* lookAt, engine::SceneObject* follow);
  engine::VirtualCamera* VirtualCamera() const { return virtualCamera.Get(); }

  static constexpr int kLivePriority = 10;

 protected:
  void OnCreate() override;
};
