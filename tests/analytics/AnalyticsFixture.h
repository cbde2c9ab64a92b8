// A test's own settings store, analytics outbox file, memory log and hand-set clock.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/PrefsFixture.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/services/AnalyticsOutbox.h"
#include "engine/time/Time.h"

class AnalyticsFixture : public PrefsFixture {
 protected:
  // 2026-03-01 12:00 UTC, far from any day boundary that matters.
  static constexpr engine::Ticks kStart = 638764560000000000LL;
  static constexpr engine::Ticks kMinute = 60 * engine::kTicksPerSecond;

  void SetUp() override {
    PrefsFixture::SetUp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    outbox_ = std::filesystem::path(::testing::TempDir()) /
              (std::string(info->test_suite_name()) + "." + info->name() + "." + std::to_string(::getpid()) + ".jsonl");
    std::filesystem::remove(outbox_);
    engine::AnalyticsOutbox::SetPath(outbox_.string());
    engine::Time::SetClock(&clock);
  }
  void TearDown() override {
    scene_.reset();  // its components may still write to the store while they go
    engine::Time::SetClock(nullptr);
    engine::AnalyticsOutbox::SetPath({});
    std::filesystem::remove(outbox_);
    PrefsFixture::TearDown();
  }

  /// A fresh start of the program: the previous scene goes, the unscaled clock restarts.
  engine::Scene& NewScene(const std::string& name) {
    scene_.reset();
    scene_ = std::make_unique<engine::Scene>(name);
    return *scene_;
  }

  /// Every line of the outbox so far, parsed, in file order.
  std::vector<nlohmann::ordered_json> OutboxLines() const {
    std::vector<nlohmann::ordered_json> lines;
    std::ifstream in(outbox_);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::ordered_json::parse(line));
    return lines;
  }
  std::string OutboxText() const {
    std::ifstream in(outbox_);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  /// The log lines that start with `prefix`, in order.
  std::vector<std::string> LogLinesStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& line : log->Lines())
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }

  engine::ManualClock clock{kStart};
  engine::ScopedMemoryLog log;

 private:
  std::unique_ptr<engine::Scene> scene_;
  std::filesystem::path outbox_;
};
