/*
 * Drives a Pointer through hovering, fixed modes, selecting and spinning, and reads the results
 * back from the scene objects it steers. The fixture wires a hover marker and a selection marker
 * into the component and gives it six named sprites, so a test can tell from a sprite's name which
 * picture was chosen. One zero-length frame runs after the wiring and before a test makes its
 * first call. The last test needs no fixture and checks the starting values of PlanetTools and a
 * few enumerator numbers.
 */
#include "planet/Pointer.h"

#include <gtest/gtest.h>

#include <memory>

#include <glm/geometric.hpp>

#include "engine/scene/Scene.h"
#include "engine/math/MathUtil.h"
#include "planet/PlanetTools.h"

namespace {

// The raw pointers borrow objects made by the scene member, so they are usable only while it
// lives. gtest builds a new fixture, and with it a new scene, for each test.
class PointerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene.Build([&] {
      planet = scene.CreateObject("Planet");
      planet->GetTransform().SetPosition({0, -10, 0});
      engine::SceneObject* root = scene.CreateObject("Pointer");
      pointer = root->AddComponent<Pointer>();
      engine::SceneObject* ptr = scene.CreateObject("ptr", &root->GetTransform());
      engine::SceneObject* sel = scene.CreateObject("selector", &root->GetTransform());
      pointer->ptr = ptr;
      pointer->selector = sel;
      pointer->ptrRenderer = ptr->AddComponent<engine::SpriteRenderer>();
      pointer->selectorRenderer = sel->AddComponent<engine::SpriteRenderer>();
      // The index becomes the sprite's name, so p0 is the default picture, p1 selected, p2 busy,
      // p3 and p4 the build pair and p5 targeted. Reordering the slots breaks the names the tests
      // expect.
      Pointer::Picture* slots[] = {&pointer->defaultPointer, &pointer->selectedPointer, &pointer->busyPointer,
                                   &pointer->buildValidPtr,  &pointer->buildInvalidPtr, &pointer->targetedPtr};
      for (int i = 0; i < 6; ++i) {
        auto sprite = std::make_shared<engine::Sprite>();
        sprite->name = "p" + std::to_string(i);
        *slots[i] = sprite;
      }
    });
    scene.Frame(0.0f);  // start: the picture table
  }
  engine::Transform& Ptr() { return pointer->ptr->GetTransform(); }
  // Reads the name straight through the sprite pointer, so a picture must have been set first.
  std::string Shown() { return pointer->ptrRenderer->GetSprite()->name; }

  engine::Scene scene{"PointerTest"};
  engine::SceneObject* planet = nullptr;
  Pointer* pointer = nullptr;
};

TEST_F(PointerTest, TheLastPointerCreatedIsTheInstance) { EXPECT_EQ(Pointer::instance.Get(), pointer); }

TEST_F(PointerTest, HoverFormsPlaceTheMarkerAndShowTheStatusPicture) {
  pointer->setPointer(PointerStatus::TARGETED, {1, 2, 3});
  EXPECT_TRUE(pointer->showing);
  EXPECT_TRUE(pointer->ptrRenderer->Enabled());
  EXPECT_EQ(pointer->status, PointerStatus::TARGETED);
  EXPECT_EQ(Shown(), "p5");
  EXPECT_LT(glm::length(Ptr().Position() - glm::vec3(1, 2, 3)), 1e-6f);
  EXPECT_NEAR(Ptr().Up().y, 1.0f, 1e-6f);  // no planet: rotation untouched

  pointer->planetTransform = planet;
  // With the planet's centre at (0, -10, 0) the outward direction is (3, -10, 0) - (0, -10, 0) =
  // (3, 0, 0), which makes up (1, 0, 0).
  pointer->setPointer(PointerStatus::TILE, {3, -10, 0});
  EXPECT_GT(glm::dot(Ptr().Up(), glm::vec3(1, 0, 0)), 0.99999f);

  // A vector passed in wins over the planet: the direction from its centre would be (0, 1, 0), but
  // up follows (0, 0, -2) and need not be given at unit length.
  pointer->setPointer(PointerStatus::BUSY, {0, 0, 0}, glm::vec3(0, 0, -2));
  EXPECT_GT(glm::dot(Ptr().Up(), glm::vec3(0, 0, -1)), 0.99999f);
  EXPECT_EQ(Shown(), "p2");

  engine::SceneObject* target = scene.CreateObject("target");
  target->GetTransform().SetPositionAndRotation({5, 5, 5}, engine::math::AngleAxis(90, {1, 0, 0}));
  pointer->setPointer(PointerStatus::SELECTED, target->GetTransform());
  EXPECT_LT(glm::length(Ptr().Position() - glm::vec3(5, 5, 5)), 1e-5f);
  EXPECT_GT(glm::dot(Ptr().Up(), target->GetTransform().Up()), 0.99999f);

  pointer->unsetPointer();
  EXPECT_FALSE(pointer->showing);
  EXPECT_FALSE(pointer->ptrRenderer->Enabled());
}

TEST_F(PointerTest, ScalingFormPointsAwayFromTheReferenceAndAccumulates) {
  // Here the vector is a point to face away from: (0, 0, 4) - (0, 0, 1) points along +z. The
  // factor multiplies the current scale, so two equal calls give 1 * 2 * 2 = 4.
  pointer->setPointer(PointerStatus::BUILD_OK, {0, 0, 4}, glm::vec3(0, 0, 1), 2.0f);
  pointer->setPointer(PointerStatus::BUILD_OK, {0, 0, 4}, glm::vec3(0, 0, 1), 2.0f);
  EXPECT_EQ(Ptr().LocalScale(), glm::vec3(4.0f));
  EXPECT_GT(glm::dot(Ptr().Up(), glm::vec3(0, 0, 1)), 0.99999f);
}

TEST_F(PointerTest, FixedModeKeepsItsPictureUntilCleared) {
  pointer->setMode(PointerStatus::BUSY);
  EXPECT_EQ(Shown(), "p2");
  // A fixed mode holds the status and the picture, while the position still follows the hover.
  pointer->setPointer(PointerStatus::TILE, {1, 0, 0});
  EXPECT_EQ(pointer->status, PointerStatus::BUSY);
  EXPECT_EQ(Shown(), "p2");
  EXPECT_LT(glm::length(Ptr().Position() - glm::vec3(1, 0, 0)), 1e-6f);
  pointer->clearMode();
  EXPECT_EQ(Shown(), "p2");  // until the next hover
  pointer->setPointer(PointerStatus::TILE, {1, 0, 0});
  EXPECT_EQ(Shown(), "p0");
  EXPECT_EQ(pointer->status, PointerStatus::TILE);
}

TEST_F(PointerTest, SelectionFollowsItsObjectAndDeselectReturnsTheMarker) {
  pointer->Deselect();  // nothing selected: nothing happens
  EXPECT_FALSE(pointer->selecting);
  engine::SceneObject* thing = scene.CreateObject("thing");
  thing->GetTransform().SetPosition({0, 3, 0});
  // An odd scale is planted so that the reset to 1 in Deselect can be seen.
  pointer->selector->GetTransform().SetLocalScale(glm::vec3(3.0f));
  pointer->setSelected(PointerStatus::SELECTED, {0, 3, 0}, thing);
  EXPECT_TRUE(pointer->selecting);
  EXPECT_TRUE(pointer->selectorRenderer->Enabled());
  EXPECT_EQ(pointer->selectorRenderer->GetSprite()->name, "p1");
  EXPECT_EQ(pointer->selector->Parent(), thing);
  EXPECT_EQ(pointer->selectedObj.Get(), thing);
  thing->GetTransform().SetPosition({0, 5, 0});
  EXPECT_LT(glm::length(pointer->selector->GetTransform().Position() - glm::vec3(0, 5, 0)), 1e-5f);

  pointer->Deselect();
  EXPECT_FALSE(pointer->selecting);
  EXPECT_FALSE(pointer->selectorRenderer->Enabled());
  EXPECT_EQ(pointer->selector->Parent(), &pointer->Object());
  EXPECT_EQ(pointer->selector->GetTransform().LocalScale(), glm::vec3(1.0f));
  EXPECT_FALSE(pointer->selectedObj);

  // Without an object, up is the point's direction from the world origin: (2, 0, 0) gives (1, 0,
  // 0), although the planet stands at (0, -10, 0).
  pointer->setSelected(PointerStatus::TARGETED, {2, 0, 0});
  EXPECT_GT(glm::dot(pointer->selector->GetTransform().Up(), glm::vec3(1, 0, 0)), 0.99999f);
  EXPECT_FALSE(pointer->selectedObj);
}

TEST_F(PointerTest, MarkersSpinAboutTheirUpAxisOnlyWhileShown) {
  pointer->setPointer(PointerStatus::TILE, {0, 0, 0}, glm::vec3(1, 0, 0));
  const glm::vec3 forward = Ptr().Forward();
  const glm::quat selectorBefore = pointer->selector->GetTransform().Rotation();
  scene.Frame(0.2f);  // 25 degrees a second
  // Forward is at right angles to the spin axis, so it turns by the full spin angle: 25 * 0.2 = 5
  // degrees.
  EXPECT_NEAR(engine::math::Angle(forward, Ptr().Forward()), 5.0f, 1e-3f);
  EXPECT_GT(glm::dot(Ptr().Up(), glm::vec3(1, 0, 0)), 0.99999f);
  EXPECT_TRUE(engine::math::SameRotation(pointer->selector->GetTransform().Rotation(), selectorBefore));
  pointer->unsetPointer();
  const glm::quat stopped = Ptr().Rotation();
  scene.Frame(0.2f);
  EXPECT_TRUE(engine::math::SameRotation(Ptr().Rotation(), stopped));
}

TEST(PlanetTools, DefaultsOfTheToolSettings) {
  engine::Scene scene("Tools");
  auto* tools = scene.CreateObject("Tools")->AddComponent<PlanetTools>();
  EXPECT_EQ(tools->Mode, ToolMode::PaintHeight);
  EXPECT_FLOAT_EQ(tools->SelectRadius, 0.1f);
  EXPECT_FLOAT_EQ(tools->ObjectScale, 1.0f);
  EXPECT_TRUE(tools->ObjectList.empty());
  EXPECT_EQ(static_cast<int>(ToolMode::Select), 5);
  EXPECT_EQ(static_cast<int>(NavCostPaintMode::Set), 2);
  EXPECT_EQ(static_cast<int>(PointerStatus::BUILD_INVALID), 4);
  EXPECT_EQ(static_cast<int>(PointerMode::BUILDING), 2);
}

}  // namespace
