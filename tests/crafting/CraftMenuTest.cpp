/*
 * Checks the craft buttons, the station view and the progress bar by calling them directly, with
 * no machine or station behind them. Amounts and sprites go in through the setters and are read
 * back twice, as stored numbers and as what the labels and icons show. The clicks are made on the
 * engine button inside each widget, which passes them on to the widget's own subscribers.
 */
#include "crafting/MultiCraftButton.h"

#include <gtest/gtest.h>

#include "CraftFixture.h"
#include "crafting/CraftButton.h"
#include "crafting/CraftByADSButton.h"
#include "crafting/CraftStationView.h"
#include "crafting/Progress.h"

using namespace crafting_test;

namespace {

class CraftMenu : public CraftFixture {
 protected:
  // Opens the menu first, so that the button is used in a visible menu. Repeated calls return the
  // same button, with whatever rows it has gained.
  MultiCraftButton* Button() {
    resourceMenu->SetVisibility(true);
    return resourceMenu->MinimalCraftButton();
  }
  // The sprite checks compare pointers, which relies on repeated loads of one path giving the same
  // sprite.
  SpritePtr Wood() { return engine::Assets::Load<engine::Sprite>("Sprites/Resources/Wood"); }
  SpritePtr Stone() { return engine::Assets::Load<engine::Sprite>("Sprites/Resources/Stone"); }
};

// Reads the label in the slot's object, which holds the shortened form of the number in
// slot.value: 1200 reads as 1.2K.
std::string SlotText(const MultiCraftButton::Slot& slot) { return TextAndIcon::Text(*slot.key)->Text(); }

}  // namespace

TEST_F(CraftMenu, RowsGrowFromTheirTemplateAndHideWhatIsNotNeeded) {
  MultiCraftButton* b = Button();
  b->Init({{Wood(), 3}, {Stone(), 1200}, {Wood(), 7}}, {{Stone(), 1}});
  ASSERT_EQ(b->Inputs().size(), 3u);
  EXPECT_EQ(b->InputValue(), (std::vector<int>{3, 1200, 7}));
  EXPECT_EQ(SlotText(b->Inputs()[1]), "1.2K");
  EXPECT_EQ(TextAndIcon::Icon(*b->Inputs()[1].key)->GetSprite(), Stone());
  // Copies sit beside the template, under the same parent.
  EXPECT_EQ(b->Inputs()[2].key->GetTransform().Parent(), b->input->GetTransform().Parent());

  // Going from three inputs to one hides two slots and keeps them for reuse. The slot count
  // therefore says how many were once needed, while InputValue() tells how many are shown.
  b->Init({{Stone(), 4}}, {{Wood(), 2}});
  EXPECT_EQ(b->Inputs().size(), 3u);  // never destroyed
  EXPECT_EQ(b->InputValue(), (std::vector<int>{4}));
  EXPECT_FALSE(b->Inputs()[1].key->ActiveSelf());

  // Writing more amounts than shown also updates the hidden slot; reading still shows one.
  b->SetInputValue({6, 9});
  EXPECT_EQ(b->InputValue(), (std::vector<int>{6}));
  EXPECT_EQ(b->Inputs()[1].value, 9);
  EXPECT_EQ(SlotText(b->Inputs()[1]), "9");
  EXPECT_FALSE(b->Inputs()[1].key->ActiveSelf());
  b->SetOutputValue({1500});
  EXPECT_EQ(b->OutputValue(), (std::vector<int>{1500}));
  EXPECT_EQ(SlotText(b->Outputs()[0]), "1.5K");
}

TEST_F(CraftMenu, ClicksReachEveryListenerOnceWithTheButtonItself) {
  MultiCraftButton* b = Button();
  std::vector<std::string> calls;
  MultiCraftButton* seen = nullptr;
  // Named callbacks are kept because subscribing again and unsubscribing both recognise a listener
  // by the callback object passed in.
  engine::Callback<MultiCraftButton*> first([&](MultiCraftButton* who) {
    calls.push_back("first");
    seen = who;
  });
  engine::Callback<MultiCraftButton*> second([&](MultiCraftButton*) { calls.push_back("second"); });
  b->SubscribeOnClick(first);
  b->SubscribeOnClick(second);
  b->SubscribeOnClick(first);  // moves to the end, still once
  b->button->Click();
  EXPECT_EQ(calls, (std::vector<std::string>{"second", "first"}));
  EXPECT_EQ(seen, b);

  calls.clear();
  // A disabled button drops the click; it is not delivered later, as the single call after
  // enabling shows.
  b->SetInteractable(false);
  b->button->Click();
  EXPECT_TRUE(calls.empty());
  b->SetInteractable(true);
  b->UnsubscribeOnClick(second);
  b->button->Click();
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
}

TEST_F(CraftMenu, StationViewAddsIconCopiesAndProgressShowsWhatItIsGiven) {
  engine::SceneObject* root = scene->Instantiate(ViewTemplate());
  auto* view = root->GetComponent<CraftStationView>();
  engine::Transform& parent = root->GetTransform();
  const int children = parent.ChildCount();
  // An empty list clears the icon and adds no child.
  view->SetOutputResourceIcon({});
  EXPECT_EQ(parent.ChildCount(), children);
  EXPECT_EQ(view->resourceIcon->GetSprite(), nullptr);

  // The first sprite goes into the existing icon and each further one into a copy, so two sprites
  // add one child, found at the old child count as index.
  view->SetOutputResourceIcon({Wood(), Stone()});
  EXPECT_EQ(view->resourceIcon->GetSprite(), Wood());
  ASSERT_EQ(parent.ChildCount(), children + 1);
  EXPECT_EQ(TextAndIcon::Icon(parent.Child(children)->Object())->GetSprite(), Stone());
  view->SetOutputResourceIcon({Wood(), Stone()});  // earlier copies stay
  EXPECT_EQ(parent.ChildCount(), children + 2);

  Progress* bar = view->GetProgress();
  // The nearest float lies just above 1, a value that summed progress steps can reach. The bar
  // must cap it at exactly 1.
  bar->SetProgressValue(1.0000001f);
  EXPECT_EQ(bar->progressBar->Fill(), 1.0f);
  bar->SetCountTask("12");
  EXPECT_EQ(bar->countTaskText->Text(), "12");
  bar->SetVisibility(false);
  EXPECT_FALSE(bar->Visibility());
  view->SetVisibility(false);
  EXPECT_FALSE(root->ActiveSelf());
}

TEST_F(CraftMenu, SingleSlotButtonsWriteTheirTexts) {
  CraftButton* craft = nullptr;
  CraftByADSButton* ads = nullptr;
  // The references to buttons, slots and labels are set inside the build, ahead of the first
  // frame, in which the components may start using them.
  scene->Build([&] {
    engine::SceneObject* o = scene->CreateObject("Craft");
    craft = o->AddComponent<CraftButton>();
    craft->button = o->AddComponent<engine::Button>();
    craft->input = MakeSlot(*scene, "In", &o->GetTransform());
    craft->output = MakeSlot(*scene, "Out", &o->GetTransform());
    engine::SceneObject* a = scene->CreateObject("Ads");
    ads = a->AddComponent<CraftByADSButton>();
    ads->button = a->AddComponent<engine::Button>();
    ads->valueText = a->AddComponent<engine::TextLabel>();
  });
  scene->Frame(0.0f);
  craft->SetInputValue(1200);
  craft->SetOutputResourceIcon(Stone());
  EXPECT_EQ(craft->InputValue(), 1200);
  EXPECT_EQ(TextAndIcon::Text(*craft->input)->Text(), "1.2K");
  EXPECT_EQ(TextAndIcon::Icon(*craft->output)->GetSprite(), Stone());
  ads->SetOutputRecource(30);
  EXPECT_EQ(ads->valueText->Text(), "30");

  // The callback receives the CraftButton itself and not the engine button that was clicked.
  CraftButton* clicked = nullptr;
  craft->SubscribeOnClick([&](CraftButton* who) { clicked = who; });
  craft->button->Click();
  EXPECT_EQ(clicked, craft);
}
