/*
 * Keeps each goal line in its scene's registry only while it is active.
 */
#include "ui/GoalLine.h"

#include "engine/events/Registry.h"

void GoalLine::OnActivated() { engine::Registry<GoalLine>::Of(GetScene()).Join(this, addOrder_); }

void GoalLine::OnDeactivated() { engine::Registry<GoalLine>::Of(GetScene()).Leave(this, addOrder_); }
