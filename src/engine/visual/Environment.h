// How a scene is lit and what lies behind it: a sky, a sun that casts soft shadows, and the
// ambient light of sky and ground. Scenes without one are drawn under a plain light from the camera.
#pragma once

#include <glm/vec3.hpp>

#include "engine/events/AddOrder.h"
#include "engine/scene/Component.h"
#include "engine/visual/Color.h"

namespace engine {

class Environment : public Component {
 public:
  Color skyTop{0.36f, 0.6f, 0.9f, 1.0f};
  Color skyHorizon{0.95f, 0.88f, 0.76f, 1.0f};
  /// Where the sun stands, in the frame of the view over the ground it looks at: x to the view's
  /// right, y up from the ground, z away from the viewer. The sun follows the view, so the side in
  /// sight is lit wherever the player walks on a small planet.
  glm::vec3 sunFromView{0.5f, 1.0f, -0.55f};
  Color sunColor{0.78f, 0.72f, 0.6f, 1.0f};
  Color skyAmbient{0.62f, 0.64f, 0.7f, 1.0f};
  Color groundAmbient{0.54f, 0.46f, 0.38f, 1.0f};
  bool shadows = true;
  /// How dark a full shadow is: the share of the sun's light it takes away.
  float shadowStrength = 0.7f;

 protected:
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  AddOrder addOrder_;
};

/// A ball nothing is seen through (a planet's body): what hides behind it is not drawn, and the
/// sky and the sun take their "up" from it.
class SolidSphere : public Component {
 public:
  /// World units at the object's position.
  float radius = 1.0f;

 protected:
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  AddOrder addOrder_;
};

}  // namespace engine
