// Who holds a shared machine menu. Only one machine may have it open: a machine that takes it
// over first makes the previous holder let go (unsubscribe its buttons), so a click never reaches
// two machines and a machine closing late never hides the menu another one shows.
#pragma once

#include <functional>
#include <utility>

class MenuBorrower {
 public:
  /// `by` takes the menu; the previous holder's `letGo` runs first.
  void Borrow(const void* by, std::function<void()> letGo) {
    if (holder_ && holder_ != by && letGo_) {
      auto previous = std::move(letGo_);
      holder_ = nullptr;
      previous();
    }
    holder_ = by;
    letGo_ = std::move(letGo);
  }
  /// `by` gives the menu back; true when it was the holder (and may hide the menu).
  bool GiveBack(const void* by) {
    if (holder_ != by) return false;
    holder_ = nullptr;
    letGo_ = nullptr;
    return true;
  }
  bool HeldBy(const void* by) const { return holder_ == by; }

 private:
  const void* holder_ = nullptr;
  std::function<void()> letGo_;
};
