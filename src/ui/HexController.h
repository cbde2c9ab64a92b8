// A hex with a price label: how much of its price is collected, and whether it has risen.
#pragma once

#include "engine/scene/Component.h"
#include "ui/HexInfoHolder.h"

class HexController : public engine::Component {
 public:
  engine::Ref<HexInfoHolder> holder;
  bool isActive = false;
  int price = 0;
  int collected = 0;

  int Collected() const { return collected; }
  /// Updates the label to "collected/price".
  void SetCollected(int value);
  bool IsActive() const { return isActive; }
  /// Rising (true) lifts the hex to height 0 and grows it to 10 over 0.3 s and removes the label;
  /// sinking (false) puts it at height -1 with scale 1 at once.
  void SetIsActive(bool value);

 private:
  void ShowProgress();
};
