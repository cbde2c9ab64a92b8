#include "app/PhysicsModule.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "engine/log/Log.h"
#include "engine/physics/PhysicsBackend.h"

#ifndef HEXPLANET_LIB_FROM_BIN
#define HEXPLANET_LIB_FROM_BIN "../lib"
#endif
#ifndef HEXPLANET_VERSION
#define HEXPLANET_VERSION ""
#endif

namespace fs = std::filesystem;

namespace {

using ModuleEntry = engine::PhysicsBackend* (*)(int abi, const char* version);
using Clock = std::chrono::steady_clock;

/// The load in flight. The thread only opens the module and resolves its entry; everything else
/// (asking the entry for the backend, handing it to the engine) happens after the join.
struct Load {
  std::string path;
  std::thread thread;
  void* handle = nullptr;
  void* entry = nullptr;
  std::string failure;     // dlopen's or dlsym's reason
  double loadMs = 0.0;     // spent on the thread
  bool started = false;
  bool finished = false;   // joined and judged
  engine::PhysicsBackend* backend = nullptr;
  std::string error;       // the judgement's reason when there is no backend

  ~Load() {
    if (thread.joinable()) thread.join();  // a run that ends early still lets the loader finish
  }
};

Load& State() {
  static Load load;
  return load;
}

void OpenModule(Load& load) {
  const auto began = Clock::now();
  // Loaded for good: its code stays in use until the process ends.
  load.handle = ::dlopen(load.path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!load.handle) {
    const char* why = ::dlerror();
    load.failure = why ? why : "unknown error";
  } else {
    load.entry = ::dlsym(load.handle, "hexplanet_physics_module");
  }
  load.loadMs = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
}

/// The module's path, or empty with a reason.
std::string FindModule(std::string& error) {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  const std::vector<std::string> candidates =
      PhysicsModuleCandidates(ec ? std::string() : exe.string(), HEXPLANET_LIB_FROM_BIN);
  std::string tried;
  for (const std::string& path : candidates) {
    if (fs::is_regular_file(path, ec)) return path;
    tried += (tried.empty() ? "" : ", ") + path;
  }
  error = "no physics module (" + std::string(kPhysicsModuleFile) + ") found in " +
          (tried.empty() ? std::string("any folder (the program's own location is unknown)") : tried);
  return {};
}

engine::PhysicsBackend* LoadForEngine(std::string& error) {
  if (!FinishLoadingPhysicsModule(error)) return nullptr;
  return State().backend;
}

}  // namespace

std::vector<std::string> PhysicsModuleCandidates(const std::string& exePath, const std::string& libFromBin) {
  std::vector<std::string> candidates;
  if (exePath.empty()) return candidates;
  const fs::path bin = fs::path(exePath).parent_path();
  candidates.push_back((bin / kPhysicsModuleFile).string());
  candidates.push_back((bin / libFromBin / "hexplanet" / kPhysicsModuleFile).lexically_normal().string());
  return candidates;
}

void UsePhysicsModule() { engine::SetPhysicsBackendLoader(&LoadForEngine); }

bool StartLoadingPhysicsModule(std::string& error) {
  UsePhysicsModule();
  Load& load = State();
  if (load.started) return true;
  load.path = FindModule(error);
  if (load.path.empty()) return false;
  load.started = true;
  load.thread = std::thread(OpenModule, std::ref(load));
  return true;
}

bool FinishLoadingPhysicsModule(std::string& error) {
  if (engine::BuiltInPhysicsBackend()) return true;
  Load& load = State();
  if (!load.finished) {
    if (!load.started && !StartLoadingPhysicsModule(error)) {
      load.finished = true;
      load.error = error;
      return false;
    }
    const auto began = Clock::now();
    load.thread.join();
    const double waitedMs = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
    load.finished = true;
    if (!load.handle) {
      load.error = "cannot load the physics module " + load.path + ": " + load.failure;
    } else {
      auto entry = reinterpret_cast<ModuleEntry>(load.entry);
      load.backend = entry ? entry(engine::kPhysicsBackendAbi, HEXPLANET_VERSION) : nullptr;
      if (!load.backend) {
        ::dlclose(load.handle);
        load.handle = nullptr;
        load.error = "the physics module " + load.path + " belongs to another build of the program";
      }
    }
    if (load.backend) {
      char line[160];
      std::snprintf(line, sizeof line, "physics module loaded in %.3f ms on its own thread; the start waited %.3f ms for it",
                    load.loadMs, waitedMs);
      engine::Log::Debug(line);
    }
  }
  if (!load.backend) {
    error = load.error;
    return false;
  }
  return true;
}
