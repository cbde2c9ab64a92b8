// Groups development-only objects: removes itself, with everything under it, once loaded.
#pragma once

#include "engine/scene/Component.h"

class DebugRoot : public engine::Component {
 protected:
  void OnCreate() override;
};
