// A hidden tile as the analytics see it: an opening event, whether it is open, and whether it
// still exists. Built from any tile component that has `OpenEvent` and `Visibility()`.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "engine/events/Event.h"

class WatchedTile {
 public:
  WatchedTile() = default;

  /// Watches `tile` (a scene component): `tile.OpenEvent` is an engine::Event<> member or a
  /// function returning one, `tile.Visibility()` is true once the tile is open.
  template <class Tile>
  static WatchedTile Of(Tile& tile) {
    WatchedTile w;
    w.alive_ = tile.LifeToken();
    if constexpr (requires { tile.OpenEvent(); }) {
      w.openEvent_ = &tile.OpenEvent();
    } else {
      w.openEvent_ = &tile.OpenEvent;
    }
    w.isOpen_ = [t = &tile] { return t->Visibility(); };
    w.object_ = &tile.Object();
    return w;
  }

  /// The watched tile's scene object, while it exists (a hint may point at it).
  const void* Object() const { return Exists() ? object_ : nullptr; }

  /// The tile has not been destroyed (an empty watch never exists).
  bool Exists() const { return openEvent_ != nullptr && !alive_.expired(); }
  /// Open and still there.
  bool IsOpen() const { return Exists() && isOpen_(); }
  /// The tile's opening event; only while it exists.
  engine::Event<>& OpenEvent() const { return *openEvent_; }

 private:
  std::weak_ptr<char> alive_;
  engine::Event<>* openEvent_ = nullptr;
  std::function<bool()> isOpen_;
  const void* object_ = nullptr;
};
