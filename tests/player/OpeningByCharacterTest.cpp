// The character opening a tile of a built planet: it steps into a holder's input place and its
// deliveries open the tile on the last arrival.
#include <gtest/gtest.h>

#include <memory>

#include "engine/math/MathUtil.h"
#include "inventory/ResourceSpawner.h"
#include "opening/OpeningFixture.h"
#include "player/UnitFixture.h"

namespace {

class OpeningByCharacter : public openingtest::OpeningFixture {
 protected:
  void SetUp() override {
    OpeningFixture::SetUp();
    for (ResourceType type : kAllResourceTypes) {
      const std::string name = ResourceTypeName(type);
      engine::Assets::Register("Prefabs/Resources_min/" + name,
                               std::make_shared<const engine::Template>(name + "Copy", [](engine::SceneObject&) {}));
    }
    candidate = &Candidate(holder, hidden[0]);
    candidate->AddCondition(ResourceType::Wood, 120);
    candidate->AddCondition(ResourceType::Stone, 4);
    auto* spawner = scene.CreateObject("Spawner", &hidden[0]->GetTransform())->AddComponent<ResourceSpawner>();
    spawner->resource = engine::Template("Tree", [](engine::SceneObject&) {});
    hidden[0]->Object().SetActive(false);
    holder->SubscribeOnAllConditionsMet([this](HexOpeningCondition* h, TileForOpening* c) {
      ++raised;
      h->Open(c);
    });
    Show(holder, *candidate);
    // The character high above the planet, held still (no fall), facing along its own +z.
    const glm::vec3 up = glm::normalize(holder->GetTransform().Position());
    scene.Build([&] { hero = unitfixture::BuildCharacter(scene, Away(), up); });
    hero->unit.rb->SetKinematic(true);
    Run(0.1f);
  }
  glm::vec3 Away() const { return holder->GetTransform().Position() * 4.0f; }
  /// Puts the character so that its locator zone's centre is on the input place.
  void StepIn() {
    const glm::vec3 target = holder->GetInputPlace(candidate)->GetTransform().Position();
    engine::Transform& root = hero->unit.root->GetTransform();
    root.SetPosition(target - (hero->unit.locator->GetTransform().Position() - root.Position()));
  }
  int Held(ResourceType type) { return hero->player->GetInventory().GetResourcesByType(type).Value(); }

  TileForOpening* candidate = nullptr;
  std::unique_ptr<unitfixture::Character> hero;
  int raised = 0;
};

}  // namespace

TEST_F(OpeningByCharacter, DeliveringEveryConditionOpensTheTileOnTheLastArrival) {
  hero->player->GetInventory().AddResourceByType(ResourceType::Wood, 200);
  hero->player->GetInventory().AddResourceByType(ResourceType::Stone, 10);
  StepIn();
  Run(0.9f);
  EXPECT_TRUE(candidate->GetCondition().empty()) << "all committed after 15 ticks";
  EXPECT_EQ(Held(ResourceType::Wood), 80);
  EXPECT_EQ(Held(ResourceType::Stone), 6);
  EXPECT_EQ(raised, 0) << "the last batches are still in flight";
  EXPECT_FALSE(hidden[0]->Visibility());

  Run(1.3f);
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(hidden[0]->Visibility());
  EXPECT_EQ(holder->GetInputPlace(candidate), nullptr);
  Run(0.5f);
  EXPECT_NE(scene.Find("Tree"), nullptr);
}
