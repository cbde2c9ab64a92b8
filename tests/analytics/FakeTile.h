// A hidden tile as small as the analytics need: it reports itself open, then raises its event.
#pragma once

#include "engine/events/Event.h"
#include "engine/scene/Component.h"

class FakeTile : public engine::Component {
 public:
  engine::Event<> OpenEvent;
  bool Visibility() const { return open; }
  void Open() {
    open = true;
    OpenEvent.Raise();
  }
  bool open = false;
};
