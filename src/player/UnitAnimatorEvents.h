// Relays the moments an attack clip marks (attack, swing, step) as subscribable events.
#pragma once

#include <string>

#include "engine/anim/Animator.h"
#include "engine/events/Event.h"
#include "engine/scene/Component.h"

class UnitAnimatorEvents : public engine::Component, public engine::AnimationEventListener {
 public:
  using Handler = engine::Callback<>;

  engine::Event<> OnAttack;
  engine::Event<> OnSwing;
  engine::Event<> OnStep;

  /// Called by the unit's clips at marked frames; each raises its event.
  void Attack();
  void Swing();
  void Step();
  /// Routes a clip's call by method name ("Attack", "Swing", "Step"); other names do nothing.
  void OnAnimationEvent(const std::string& method) override;

  void SubscribeOnAttack(Handler h) { OnAttack.Subscribe(std::move(h)); }
  void UnsubscribeOnAttack(const Handler& h) { OnAttack.Unsubscribe(h); }
  void SubscribeOnSwing(Handler h) { OnSwing.Subscribe(std::move(h)); }
  void UnsubscribeOnSwing(const Handler& h) { OnSwing.Unsubscribe(h); }
  void SubscribeOnStep(Handler h) { OnStep.Subscribe(std::move(h)); }
  void UnsubscribeOnStep(const Handler& h) { OnStep.Unsubscribe(h); }
};
