// A short light-up of everything drawn under an object (a hit landing): each renderer's colour is
// pushed toward the flash colour and eases back to its own over the duration.
#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Tracked.h"
#include "engine/visual/Color.h"
#include "engine/visual/MeshRenderer.h"

namespace engine {

class Flash : public Component {
 public:
  Color color = Color::White();
  float strength = 0.65f;  // share of the flash colour at the start
  float duration = 0.2f;

  /// Flashes the renderers under this object now; a flash during a flash starts it over from the
  /// renderers' own colours.
  void Play();
  bool Running() const { return running_; }
  int Plays() const { return plays_; }

 protected:
  void OnAfterFrame() override;
  void OnDeactivated() override { Restore(); }
  void OnDestroyed() override { Restore(); }

 private:
  struct Lit {
    Ref<MeshRenderer> renderer;
    Color own;
  };
  void Restore();

  std::vector<Lit> lit_;
  float elapsed_ = 0.0f;
  bool running_ = false;
  int plays_ = 0;
};

}  // namespace engine
