// Marks an object whose world texts, icons and bar (its own and its children's) read as one label:
// the interface lays them out together, side by side, clear of every other label.
#pragma once

#include "engine/events/AddOrder.h"
#include "engine/scene/Component.h"

namespace engine {

class LabelGroup : public Component {
 protected:
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  AddOrder addOrder_;
};

}  // namespace engine
