// A craft button with a row of input amounts and a row of output amounts, each with its icon.
#pragma once

#include <vector>

#include "core/Pair.h"
#include "crafting/AbstractButton.h"
#include "crafting/CraftIcons.h"
#include "engine/scene/SceneObject.h"

class MultiCraftButton : public AbstractButton<MultiCraftButton> {
 public:
  using SlotData = std::vector<Pair<SpritePtr, int>>;
  using Slot = Pair<engine::Ref<engine::SceneObject>, int>;

  engine::Ref<engine::SceneObject> input;   // first input slot (a text and an image), template of more
  engine::Ref<engine::SceneObject> output;  // first output slot, template of more

  /// Fills both rows: slot i shows data[i]; missing slots are made from the row's template; slots
  /// beyond the data are hidden, never destroyed.
  void Init(const SlotData& inputData, const SlotData& outputData);
  /// The amounts of the shown slots, in row order.
  std::vector<int> InputValue() const;
  std::vector<int> OutputValue() const;
  /// Writes amounts and texts into the first slots of the row; shown or hidden stays as it is.
  /// Amounts beyond the row's length are dropped.
  void SetInputValue(const std::vector<int>& values);
  void SetOutputValue(const std::vector<int>& values);
  bool Interactable() const;
  void SetInteractable(bool interactable);

  const std::vector<Slot>& Inputs() const { return inputs; }
  const std::vector<Slot>& Outputs() const { return outputs; }

 protected:
  void OnCreate() override;
  void Start() override;

 private:
  void EnsureRows();
  static void Fill(std::vector<Slot>& row, engine::SceneObject* slotTemplate, const SlotData& data);
  static std::vector<int> Values(const std::vector<Slot>& row);
  static void Write(std::vector<Slot>& row, const std::vector<int>& values);

  std::vector<Slot> inputs;
  std::vector<Slot> outputs;
};
