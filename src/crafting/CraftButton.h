// A craft button with one input slot and one output slot.
#pragma once

#include "crafting/AbstractButton.h"
#include "crafting/CraftSprites.h"
#include "engine/events/AddOrder.h"
#include "engine/scene/SceneObject.h"

class CraftButton : public AbstractButton<CraftButton> {
 public:
  engine::Ref<engine::SceneObject> input;   // a text and an image
  engine::Ref<engine::SceneObject> output;

  int InputValue() const { return inputValue; }
  /// Also writes the slot's text.
  void SetInputValue(int amount);
  int OutputValue() const { return outputValue; }
  void SetOutputValue(int amount);
  void SetInputResourceIcon(SpritePtr sprite);
  void SetOutputResourceIcon(SpritePtr sprite);
  bool Interactable() const;
  void SetInteractable(bool interactable);

 protected:
  void OnActivated() override;
  void OnDeactivated() override;
  void Start() override;

 private:
  engine::AddOrder addOrder_;
  int inputValue = 0;
  int outputValue = 0;
};
