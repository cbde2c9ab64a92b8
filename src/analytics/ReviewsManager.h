// Asks the player, once, to rate the game: starts a store review prompt unless one completed.
#pragma once

#include "engine/scene/Component.h"

class Reviews;

class ReviewsManager : public engine::Component {
 public:
  /// Settings key of the stored result; above 0 once a prompt has completed.
  static constexpr const char* SHOW_RATE = "SHOW_RATE";

  /// Starts a prompt unless one has completed before (bound in the scene, e.g. to a button).
  void ShowReview();

  /// The prompt under way, or nullptr.
  Reviews* CurrentReviews() const { return reviews.Get(); }

 protected:
  void OnDestroyed() override;

 private:
  void HandleResultStart(int result);

  engine::Ref<Reviews> reviews;
};
