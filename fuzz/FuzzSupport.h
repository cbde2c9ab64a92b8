// What the fuzz targets share: an in-memory settings store, a memory log, and a hard stop that
// libFuzzer reports as a crash when a property fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/log/Log.h"
#include "engine/storage/SettingsStore.h"

namespace fuzz {

/// Sets up the process-wide store and log once; clears both for each input.
inline engine::MemoryLogSink& FreshWorld() {
  static std::unique_ptr<engine::SettingsStore> store = [] {
    auto s = engine::SettingsStore::OpenInMemory();
    engine::SetPrefs(s.get());
    return s;
  }();
  static std::shared_ptr<engine::MemoryLogSink> log = [] {
    auto sink = std::make_shared<engine::MemoryLogSink>();
    engine::Log::AddSink(sink);
    return sink;
  }();
  store->DeleteAll();
  log->Clear();
  return *log;
}

/// Stops the run as a crash when `property` is false.
inline void Require(bool property) {
  if (!property) __builtin_trap();
}

inline std::string Text(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzz
