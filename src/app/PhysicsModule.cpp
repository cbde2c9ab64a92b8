#include "app/PhysicsModule.h"
#include "app/ModuleFiles.h"
#include "app/StartThread.h"

#include <dlfcn.h>
#include <pthread.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/log/Log.h"
#include "engine/physics/PhysicsBackend.h"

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
  pthread_t thread{};
  bool running = false;    // the thread is yet to be joined
  void* handle = nullptr;
  void* entry = nullptr;
  std::string failure;     // dlopen's or dlsym's reason
  double loadMs = 0.0;     // spent on the thread
  bool started = false;
  bool finished = false;   // joined and judged
  engine::PhysicsBackend* backend = nullptr;
  std::string error;       // the judgement's reason when there is no backend

  ~Load() { Join(); }  // a run that ends early still lets the loader finish

  void Join() {
    if (running) ::pthread_join(thread, nullptr);
    running = false;
  }
};

Load& State() {
  static Load load;
  return load;
}

void* OpenModule(void* state) {
  Load& load = *static_cast<Load*>(state);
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
  return nullptr;
}

/// The module's path, or empty with a reason.
std::string FindModule(std::string& error) {
  std::error_code ec;
  const std::vector<std::string> candidates = ModuleCandidates(kPhysicsModuleFile);
  std::string tried;
  for (const std::string& path : candidates) {
    if (fs::is_regular_file(path, ec)) return path;
    tried += (tried.empty() ? "" : ", ") + path;
  }
  error = "no physics module (" + std::string(kPhysicsModuleFile) + ") found in " +
          (tried.empty() ? std::string("any folder (the program's own location is unknown)") : tried);
  return {};
}

enum class Identity { Ours, Foreign, Truncated };

/// Whether the file carries this build's identity note (see the module's entry), read from its
/// first pages without loading it, so another build's module is refused before the run does
/// anything; and whether the file holds all it says it does (the loader dies of a bus error on
/// a cut-off library instead of failing).
Identity ModuleIdentity(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Identity::Foreign;
  struct stat info {};
  const off_t fileSize = ::fstat(fd, &info) == 0 ? info.st_size : 0;
  bool complete = true;
  const std::string wanted = std::string("physics abi ") + std::to_string(engine::kPhysicsBackendAbi) +
                             " version " + HEXPLANET_VERSION;
  bool found = false;
  Elf64_Ehdr header;
  if (::pread(fd, &header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ELFCLASS64 &&
      header.e_phentsize == sizeof(Elf64_Phdr) && header.e_phnum > 0 && header.e_phnum < 64) {
    std::vector<Elf64_Phdr> segments(header.e_phnum);
    const auto size = static_cast<ssize_t>(segments.size() * sizeof(Elf64_Phdr));
    if (::pread(fd, segments.data(), static_cast<std::size_t>(size), static_cast<off_t>(header.e_phoff)) == size) {
      for (const Elf64_Phdr& segment : segments) {
        if (segment.p_type == PT_LOAD && segment.p_offset + segment.p_filesz > static_cast<std::uint64_t>(fileSize))
          complete = false;
        if (found || segment.p_type != PT_NOTE || segment.p_filesz > 4096) continue;
        std::vector<unsigned char> notes(segment.p_filesz);
        if (::pread(fd, notes.data(), notes.size(), static_cast<off_t>(segment.p_offset)) !=
            static_cast<ssize_t>(notes.size()))
          continue;
        const auto align4 = [](std::size_t n) { return (n + 3) & ~std::size_t{3}; };
        for (std::size_t at = 0; at + sizeof(Elf64_Nhdr) <= notes.size();) {
          Elf64_Nhdr note;
          std::memcpy(&note, notes.data() + at, sizeof note);
          const std::size_t name = at + sizeof note, desc = name + align4(note.n_namesz);
          if (desc + note.n_descsz > notes.size()) break;
          const auto text = [&](std::size_t from, std::size_t n) {
            return std::string(reinterpret_cast<const char*>(notes.data() + from), n ? n - 1 : 0);
          };
          if (note.n_type == 1 && text(name, note.n_namesz) == "hexplanet" && text(desc, note.n_descsz) == wanted)
            found = true;
          at = desc + align4(note.n_descsz);
        }
      }
    }
  }
  ::close(fd);
  if (!found) return Identity::Foreign;
  return complete ? Identity::Ours : Identity::Truncated;
}

engine::PhysicsBackend* LoadForEngine(std::string& error) {
  if (!FinishLoadingPhysicsModule(error)) return nullptr;
  return State().backend;
}

}  // namespace

void UsePhysicsModule() { engine::SetPhysicsBackendLoader(&LoadForEngine); }

bool StartLoadingPhysicsModule(std::string& error) {
  UsePhysicsModule();
  Load& load = State();
  if (load.started) return true;
  load.path = FindModule(error);
  if (load.path.empty()) return false;
  const Identity identity = ModuleIdentity(load.path);
  if (identity != Identity::Ours) {
    error = "the physics module " + load.path +
            (identity == Identity::Foreign ? " belongs to another build of the program" : " is damaged (cut short)");
    load.path.clear();
    return false;
  }
  load.started = true;
  load.running = StartThreadBeside(load.thread, &OpenModule, &load);
  if (!load.running) OpenModule(&load);  // no thread to be had: load here and now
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
    load.Join();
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
