#include "player/FollowTargetCamera.h"

void FollowTargetCamera::OnAfterFrame() {
  engine::Transform& t = GetTransform();
  // Turning first means the look uses last frame's position; the move follows.
  if (player) t.LookAt(player->GetTransform().Position(), player->GetTransform().Forward());
  if (target) t.SetPosition(target->GetTransform().Position());
}
