// A fresh in-memory settings store installed as the game's store for one test.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "engine/storage/SettingsStore.h"

class PrefsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = engine::SettingsStore::OpenInMemory();
    engine::SetPrefs(store_.get());
  }
  void TearDown() override { engine::SetPrefs(nullptr); }

  engine::SettingsStore& Store() { return *store_; }

 private:
  std::unique_ptr<engine::SettingsStore> store_;
};
