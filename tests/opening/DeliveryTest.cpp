// Delivering to a candidate through its input place's trigger, the way the character does it:
// one routine per open condition, a batch every 0.05 s committed at once and counted on arrival.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/Constants.h"
#include "engine/physics/SphereCollider.h"
#include "engine/time/Routine.h"
#include "inventory/AnimationResources.h"
#include "inventory/Inventory.h"
#include "inventory/ResourceSpawner.h"
#include "opening/OpeningFixture.h"

using engine::SceneObject;

namespace {

/// A stand-in deliverer that keeps to the delivery contract of the input place.
class Deliverer : public engine::Component {
 public:
  Inventory inventory;
  // Upper limit for one trip: a need of 12 is carried as 5, 5 and 2.
  int batch = 5;
  // Shared by all running routines, which test it each time they wake; clearing it ends them
  // without cancelling them one by one.
  bool inside = false;
  // A member because its address is handed to GiveResource on every trip.
  engine::Template copy{"Copy", [](SceneObject&) {}};
  int sent = 0;

 protected:
  void OnTriggerEnter(engine::Collider& other) override {
    if (!other.Object().CompareTag(Constants::Tags::INPUT_PLACE)) return;
    auto* place = other.GetComponent<InputPlace>();
    inside = true;
    // Only unmet conditions get a routine, so entering again later starts work just for what is
    // still uncommitted.
    for (Condition* condition : place->GetDemanding()->GetCondition())
      StartRoutine(Deliver(condition, place->TargetPosition(), place->VectorUp()));
  }
  void OnTriggerExit(engine::Collider& other) override {
    if (other.Object().CompareTag(Constants::Tags::INPUT_PLACE)) inside = false;
  }

 private:
  // The target and up vector are passed by value and live in the coroutine frame, so they keep the
  // values from the moment of entry.
  engine::Routine Deliver(Condition* condition, glm::vec3 target, glm::vec3 up) {
    while (inside) {
      const int held = inventory.GetResourcesByType(condition->GetResourceType()).Value();
      // The smallest of stock, batch and need keeps the stock from going below zero and the
      // commitment from passing the target: with 10 held, 10 of 12 committed and a batch of 5, it
      // gives 2.
      const int units = std::min({held, batch, condition->GetNeedResource()});
      if (held > 0) {
        if (condition->IsCompleted()) co_return;
        // Stock and commitment change together before the flight starts. The next pass therefore
        // sees the reduced need and cannot send the same units twice.
        inventory.AddResourceByType(condition->GetResourceType(), -units);
        condition->SetActuallyValue(condition->ActuallyValue() + units);
        ++sent;
        // The callback touches only the arrived count and may run after this routine has ended, so
        // it captures the condition and the units by value and relies on the condition outliving
        // the flight.
        AnimationResources::GiveResource(GetTransform(), &copy, target, up, [condition, units] {
          condition->CurrentValue().SetValue(condition->CurrentValue().Value() + units);
        });
      }
      // Reached with an empty stock: nothing was sent, and the routine ends instead of waiting for
      // more.
      if (units <= 0) co_return;
      co_await engine::Wait(0.05);
    }
  }
};

class DeliveryTest : public openingtest::OpeningFixture {
 protected:
  void SetUp() override {
    OpeningFixture::SetUp();
    t = &Candidate(holder, hidden[0]);
    t->AddCondition(ResourceType::Wood, 12);
    t->AddCondition(ResourceType::Stone, 4);
    auto* spawner = scene.CreateObject("Spawner", &hidden[0]->GetTransform())->AddComponent<ResourceSpawner>();
    spawner->resource = engine::Template("Tree", [](SceneObject&) {});
    hidden[0]->Object().SetActive(false);
    // The holder only reports completion; opening is left to the subscriber, and raised counts the
    // reports.
    holder->SubscribeOnAllConditionsMet([this](HexOpeningCondition* h, TileForOpening* c) {
      ++raised;
      h->Open(c);
    });
    Show(holder, *t);
    SceneObject* body = scene.CreateObject("Deliverer");
    // The body starts away from the input place, so that a later Enter() is a real crossing into
    // its trigger.
    body->GetTransform().SetPosition(Away());
    auto* zone = body->AddComponent<engine::SphereCollider>();
    zone->SetRadius(0.3f);
    zone->SetTrigger(true);
    deliverer = body->AddComponent<Deliverer>();
    Run(0.1f);
  }
  glm::vec3 Away() const { return holder->GetTransform().Position() * 3.0f; }
  // Needs the candidate's input place to be on show, because GetInputPlace returns null once the
  // tile has opened.
  void Enter() { deliverer->GetTransform().SetPosition(holder->GetInputPlace(t)->GetTransform().Position()); }

  TileForOpening* t = nullptr;
  Deliverer* deliverer = nullptr;
  int raised = 0;
};

}  // namespace

TEST_F(DeliveryTest, BatchesCommittedAtOnceOpenTheTileWhenTheLastOneLands) {
  deliverer->inventory.AddResourceByType(ResourceType::Wood, 20);
  deliverer->inventory.AddResourceByType(ResourceType::Stone, 4);
  Enter();
  // Wood leaves in three trips 0.05 s apart, so 0.2 s covers all the sending but is still shorter
  // than the flight.
  Run(0.2f);
  // Three wood batches (5, 5, 2) and one stone batch, all committed; nothing has landed yet.
  EXPECT_EQ(deliverer->sent, 4);
  EXPECT_TRUE(t->GetCondition().empty());
  EXPECT_EQ(deliverer->inventory.GetResourcesByType(ResourceType::Wood).Value(), 8);
  EXPECT_EQ(t->Conditions()[0]->CurrentValue().Value(), 0);
  EXPECT_EQ(raised, 0);
  EXPECT_FALSE(hidden[0]->Visibility());

  Run(1.3f);
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(hidden[0]->Visibility());
  EXPECT_EQ(holder->GetInputPlace(t), nullptr);
  // The tree appears only some time after the opening, hence the extra half second before looking
  // for it.
  Run(0.5f);
  EXPECT_NE(scene.Find("Tree"), nullptr);
  EXPECT_EQ(deliverer->sent, 4) << "nothing more is sent once every condition is committed";
}

TEST_F(DeliveryTest, LeavingMidDeliveryStopsSendingButWhatFliesStillCounts) {
  deliverer->inventory.AddResourceByType(ResourceType::Wood, 30);
  deliverer->inventory.AddResourceByType(ResourceType::Stone, 30);
  Enter();
  // Shorter than the 0.05 s pause between batches, so the exit falls in the middle of the wood
  // delivery.
  Run(0.03f);
  deliverer->GetTransform().SetPosition(Away());
  Run(1.5f);
  EXPECT_FALSE(deliverer->inside);
  const int committedWood = t->Conditions()[0]->ActuallyValue();
  EXPECT_GT(committedWood, 0);
  EXPECT_LT(committedWood, 12);
  EXPECT_EQ(t->Conditions()[0]->CurrentValue().Value(), committedWood);
  EXPECT_EQ(raised, 0);
  EXPECT_NE(holder->GetInputPlace(t), nullptr);

  // The second visit asks for the open conditions again and sends only the remainder, so both
  // visits together take exactly 12 wood and 4 stone.
  Enter();
  Run(1.5f);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(deliverer->inventory.GetResourcesByType(ResourceType::Wood).Value(), 30 - 12);
  EXPECT_EQ(deliverer->inventory.GetResourcesByType(ResourceType::Stone).Value(), 30 - 4);
}
