/*
 * Does its one lookup in the first frame rather than at start, then latches so that later frames
 * return at once.
 */
#include "player/FindPlayer.h"

#include "core/Constants.h"
#include "engine/scene/Scene.h"

void FindPlayer::OnStart() { vc = GetComponent<engine::VirtualCamera>(); }

void FindPlayer::OnFrame() {
  if (isFounded) return;
  player = GetScene().FindWithTag(Constants::Tags::PLAYER);
  if (engine::VirtualCamera* camera = vc.Get()) {
    camera->lookAt = player;
    camera->follow = player;
  }
  isFounded = true;
}
