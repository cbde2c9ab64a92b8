// A short light-up of everything drawn under an object (a hit landing): each mesh gets a shell of
// the flash colour, a hair larger than itself, that fades out over the duration. A shell rather
// than a recolouring, so it shows whatever colours the meshes carry themselves.
#pragma once

#include <memory>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"
#include "engine/visual/Color.h"
#include "engine/visual/Material.h"

namespace engine {

class Flash : public Component {
 public:
  Color color = Color::White();
  float strength = 0.7f;  // the shells' opacity at the start
  float duration = 0.25f;

  /// Flashes the meshes under this object now; a flash during a flash starts it over. Counted
  /// always, shown only while something draws the main camera.
  void Play();
  bool Running() const { return !shells_.empty(); }
  int Plays() const { return plays_; }

  /// Name of the shell objects (they are children of the meshes they cover).
  static constexpr const char* kShellName = "Flash shell";

 protected:
  void OnAfterFrame() override;
  void OnDeactivated() override { Clear(); }
  void OnDestroyed() override { Clear(); }

 private:
  void Clear();

  std::vector<Ref<SceneObject>> shells_;
  std::shared_ptr<Material> material_;
  float elapsed_ = 0.0f;
  int plays_ = 0;
};

}  // namespace engine
