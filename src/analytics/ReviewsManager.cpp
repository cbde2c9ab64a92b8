// Asks the player, once, to rate the game: starts a store review prompt unless one completed.
#include "analytics/ReviewsManager.h"

#include <string>

#include "analytics/StoreReviews.h"
#include "core/StoredDamage.h"
#include "core/StoredIntValue.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"

void ReviewsManager::ShowReview() {
  StoredIntValue stored(SHOW_RATE, 0);
  const int shown = stored.Value();
  engine::Log::Info("SWOR_RATE = " + std::to_string(shown));
  if (shown > 0) return;
  engine::SceneObject* child = GetScene().CreateObject("Review", &GetTransform());
  auto* prompt = child->AddComponent<StoreReviews>();
  reviews = prompt;
  prompt->OnResultStart.Subscribe(this, &ReviewsManager::HandleResultStart);
  prompt->Show();
}

void ReviewsManager::HandleResultStart(int result) {
  if (StoredDamage::BeforeWrite(SHOW_RATE)) engine::Prefs().SetInt(SHOW_RATE, result);
  // An earlier prompt may finish after the one tracked now was already dealt with.
  if (Reviews* prompt = reviews.Get()) {
    prompt->OnResultStart.Unsubscribe(this, &ReviewsManager::HandleResultStart);
    prompt->SelfDestroy();
  }
  reviews.Reset();
}

void ReviewsManager::OnDestroyed() {
  if (Reviews* prompt = reviews.Get()) prompt->OnResultStart.Unsubscribe(this, &ReviewsManager::HandleResultStart);
}
