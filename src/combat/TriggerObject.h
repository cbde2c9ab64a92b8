// Relays a trigger zone's enter and exit contacts as subscribable events.
#pragma once

#include "engine/events/Event.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Component.h"

class TriggerObject : public engine::Component {
 public:
  using ColliderCallback = engine::Callback<engine::Collider&>;

  engine::Event<engine::Collider&> EventOnTriggerEnter;
  engine::Event<engine::Collider&> EventOnTriggerExit;

  /// The callback gets every collider that enters the zone.
  void SubscribeOnTriggerEnter(ColliderCallback callback) { EventOnTriggerEnter.Subscribe(std::move(callback)); }
  void UnsubscribeOnTriggerEnter(const ColliderCallback& callback) { EventOnTriggerEnter.Unsubscribe(callback); }
  /// The callback gets every collider that leaves the zone.
  void SubscribeOnTriggerExit(ColliderCallback callback) { EventOnTriggerExit.Subscribe(std::move(callback)); }
  void UnsubscribeOnTriggerExit(const ColliderCallback& callback) { EventOnTriggerExit.Unsubscribe(callback); }

 protected:
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
};
