// The physics backend (the physics library and our simulation on it) is a module of its own,
// hexplanet-physics.so: a run that plays a level starts loading it on a thread first thing and
// waits for it only once the level is built, so the library's loading and binding overlap the start.
#pragma once

#include <string>
#include <vector>

/// The module's file name.
inline constexpr const char* kPhysicsModuleFile = "hexplanet-physics.so";

/// Lets the engine load the module when it first needs physics (any run that steps a scene).
void UsePhysicsModule();

/// Finds the module and starts loading it on a thread of its own. False, with a reason, when there
/// is none to be found (nothing else has been done then).
bool StartLoadingPhysicsModule(std::string& error);

/// Waits for the load started above (or loads now) and hands the backend to the engine. True at
/// once when the engine has one already; false with a reason when the module cannot be used.
bool FinishLoadingPhysicsModule(std::string& error);
