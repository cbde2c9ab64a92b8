/*
 * Creates a switched-off camera for the object at creation, then on Init turns it on and ranks it
 * above the scene's other virtual cameras, so OnCreate has to run first.
 */
#include "player/VirtualCameraController.h"

#include "engine/scene/Scene.h"

void VirtualCameraController::OnCreate() {
  engine::SceneObject* copy = nullptr;
  if (camera && camera->IsValid()) {
    copy = GetScene().Instantiate(*camera);
  } else {
    copy = GetScene().CreateObject(Name() + " camera");
  }
  virtualCamera = copy->GetComponentInChildren<engine::VirtualCamera>(true);
  if (!virtualCamera) virtualCamera = copy->AddComponent<engine::VirtualCamera>();
  copy->SetActive(false);
}

void VirtualCameraController::Init(engine::SceneObject* lookAt, engine::SceneObject* follow) {
  engine::VirtualCamera* own = virtualCamera.Get();
  if (!own) return;
  own->Object().SetActive(true);
  own->follow = follow;
  own->lookAt = lookAt;
  // The search may return this camera too, so its own priority is raised after the loop, not
  // before.
  for (engine::VirtualCamera* other : GetScene().FindAll<engine::VirtualCamera>()) other->SetPriority(0);
  own->SetPriority(kLivePriority);
}
