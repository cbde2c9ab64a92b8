// Keeps an object facing the same way as the main camera (billboards, bars).
#pragma once

#include "engine/scene/Component.h"

class RotateToCamera : public engine::Component {
 protected:
  void OnFrame() override;
};
