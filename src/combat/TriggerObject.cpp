/*
 * Passes a trigger zone's contacts on to subscribers, and raises nothing while there are none.
 */
#include "combat/TriggerObject.h"

void TriggerObject::OnTriggerEnter(engine::Collider& other) {
  if (!EventOnTriggerEnter.Empty()) EventOnTriggerEnter.Raise(other);
}

void TriggerObject::OnTriggerExit(engine::Collider& other) {
  if (!EventOnTriggerExit.Empty()) EventOnTriggerExit.Raise(other);
}
