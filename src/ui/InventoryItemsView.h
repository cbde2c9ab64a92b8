// Shared rules of the HUD's item strips: one item per kind, at most `sizeActiveView` shown, the
// kinds that changed most recently win the places.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/IVisibility.h"
#include "core/ObservableValue.h"
#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "ui/InventoryItemView.h"

template <class Kind>
class InventoryItemsView : public engine::Component, public IVisibility {
 public:
  engine::Template itemPrefab;
  int sizeActiveView = 3;

  bool Visibility() const override { return Object().ActiveSelf(); }
  void SetVisibility(bool visible) override { Object().SetActive(visible); }

  /// The item of `kind`, or nullptr before its binding.
  InventoryItemView* ItemOf(Kind kind) const {
    auto it = items_.find(kind);
    return it == items_.end() ? nullptr : it->second.Get();
  }
  /// The holder bound to `kind` (its current value whether or not the item is shown), or nullptr.
  const ObservableValue<int>* HolderOf(Kind kind) const {
    auto it = holders_.find(kind);
    return it == holders_.end() ? nullptr : it->second.Get();
  }
  /// The shown items, oldest first.
  std::vector<InventoryItemView*> ActiveViews() const {
    std::vector<InventoryItemView*> out;
    for (const auto& item : activeViews_)
      if (item) out.push_back(item.Get());
    return out;
  }

 protected:
  /// Makes the item of `kind` and follows `value`; a kind bound before is left as it is.
  void BindItem(Kind kind, ObservableValue<int>& value) {
    if (items_.count(kind)) return;
    engine::SceneObject* copy = GetScene().Instantiate(itemPrefab, &GetTransform());
    InventoryItemView* item = copy ? copy->GetComponentInChildren<InventoryItemView>(true) : nullptr;
    if (!item) return;
    items_[kind] = item;
    holders_[kind] = &value;
    ShowInitially(kind, *item, value.Value());
    engine::Callback<int> callback([this, kind](int newValue) { HandleChange(kind, newValue); });
    value.SubscribeValueChanged(callback);
    // The holder may go first when the scene is torn down.
    unbinding_.push_back([holder = engine::Ref<ObservableValue<int>>(&value), callback] {
      if (holder) holder->UnsubscribeValueChanged(callback);
    });
    if (static_cast<int>(activeViews_.size()) >= sizeActiveView || value.Value() <= 0) {
      item->SetVisibility(false);
    } else {
      activeViews_.push_back(item);
      item->SetVisibility(true);
    }
  }

  /// First look of a new item.
  virtual void ShowInitially(Kind kind, InventoryItemView& item, int value) = 0;
  /// A followed holder changed.
  virtual void HandleChange(Kind kind, int newValue) = 0;

  /// A hidden item takes the place of the oldest shown one when every place is taken.
  /// Returns the item, or nullptr when `kind` has none.
  InventoryItemView* BringForward(Kind kind) {
    InventoryItemView* item = ItemOf(kind);
    if (!item) return nullptr;
    if (!item->Visibility()) {
      if (static_cast<int>(activeViews_.size()) == sizeActiveView && !activeViews_.empty()) {
        if (activeViews_.front()) activeViews_.front()->SetVisibility(false);
        activeViews_.erase(activeViews_.begin());
      }
      activeViews_.push_back(item);
      item->SetVisibility(true);
    }
    return item;
  }

  void OnDestroyed() override {
    for (auto& unbind : unbinding_) unbind();
    unbinding_.clear();
  }

 private:
  std::map<Kind, engine::Ref<InventoryItemView>> items_;
  std::map<Kind, engine::Ref<ObservableValue<int>>> holders_;
  std::vector<engine::Ref<InventoryItemView>> activeViews_;
  std::vector<std::function<void()>> unbinding_;
};
