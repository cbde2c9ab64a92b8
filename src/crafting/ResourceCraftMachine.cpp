// Connects a resource station to the player and the interface.
#include "crafting/ResourceCraftMachine.h"

#include <algorithm>
#include <climits>

#include "core/Haptics.h"
#include "crafting/CraftMenus.h"
#include "engine/events/Registry.h"
#include "engine/log/Log.h"
#include "engine/math/MathUtil.h"
#include "engine/scene/Scene.h"

namespace {

const char* const kNotAccepted = "Входные ресурсы не приняты в работу";

// Does nothing when there is no Haptics instance.
void PlayCraftHaptic() {
  if (Haptics* haptics = Haptics::Instance()) haptics->Init(0.1f, 1.0f, 0.01f, engine::HapticPreset::Success);
}

}  // namespace

void ResourceCraftMachine::OnCreate() {
  // Either one missing leaves the machine without a view and the station without Init; the other
  // methods cope by checking the references themselves.
  if (!craftStation || !craftStationConfig) {
    engine::Log::Error("ResourceCraftMachine " + Name() + " needs a station and a configuration");
    return;
  }
  std::vector<SpritePtr> icons;
  for (const auto& pair : craftStationConfig->OutputExchangeRate()) icons.push_back(ResourcesHelper::GetResourceSprite(pair.key));
  // The view and its handlers come first, so that values the station reports from Init onwards
  // already have a view to show them.
  CreateCraftStationView(icons);
  craftStation->Init(craftStationConfig);
}

void ResourceCraftMachine::CreateCraftStationView(const std::vector<SpritePtr>& icons) {
  craftStationView = CraftStationView::CreateFor(*this, interfaceViewPrefab, interfaceViewSpawnPoint.Get(),
                                                 craftStation->GetTransform(), "ResourceCraftMachine");
  if (!craftStationView) return;
  craftStation->SubscribeOnProcessingValueChange(
      engine::Callback<float>::Bind(this, &ResourceCraftMachine::HandleProcessingValueChange));
  craftStation->SubscribeOnCountTasks(engine::Callback<int>::Bind(this, &ResourceCraftMachine::HandleCountTasks));
  craftStationView->ShowIdle(icons);
}

void ResourceCraftMachine::SubscribeOnPikUpResources(const engine::Callback<const Outputs&>& callback) {
  if (craftStation) craftStation->SubscribeOnPikUpResources(callback);
}

void ResourceCraftMachine::UnsubscribeOnPikUpResources(const engine::Callback<const Outputs&>& callback) {
  if (craftStation) craftStation->UnsubscribeOnPikUpResources(callback);
}

void ResourceCraftMachine::AddToWork(const Tariff& resources) {
  if (!craftStation || !craftStation->AddToWork(resources)) engine::Log::Warning(kNotAccepted);
}

void ResourceCraftMachine::OpenMenu() {
  ResourceCraftStationMenuView* menu = CraftMenus::ResourceMenu();
  if (!menu || !craftStationConfig) return;
  // Several machines share the menu, so the borrower is given this machine's way of letting go:
  // CloseMenu drops the click handlers and menuView.
  menu->borrower.Borrow(this, [this] { CloseMenu(); });
  menuView = menu;
  MultiCraftButton::SlotData input, output;
  for (const auto& pair : craftStationConfig->InputExchangeRate())
    input.emplace_back(ResourcesHelper::GetResourceSprite(pair.key), pair.value);
  for (const auto& pair : craftStationConfig->OutputExchangeRate())
    output.emplace_back(ResourcesHelper::GetResourceSprite(pair.key), pair.value);
  // Both buttons start with the amounts of one task; SetInteractable then puts in the multiplied
  // ones.
  menu->InitMinimalCraftButton(input, output);
  menu->InitMaximalCraftButton(input, output);
  // CloseMenu builds this binding a second time to unsubscribe, so the two must keep naming the
  // same object and method.
  const auto click = engine::Callback<MultiCraftButton*>::Bind(this, &ResourceCraftMachine::HandleOnClickCraftButton);
  if (MultiCraftButton* b = menu->MinimalCraftButton()) b->SubscribeOnClick(click);
  if (MultiCraftButton* b = menu->MaximalCraftButton()) b->SubscribeOnClick(click);
  menu->SetVisibility(true);
}

void ResourceCraftMachine::CloseMenu() {
  ResourceCraftStationMenuView* menu = menuView.Get();
  if (!menu) return;
  const auto click = engine::Callback<MultiCraftButton*>::Bind(this, &ResourceCraftMachine::HandleOnClickCraftButton);
  if (MultiCraftButton* b = menu->MinimalCraftButton()) b->UnsubscribeOnClick(click);
  if (MultiCraftButton* b = menu->MaximalCraftButton()) b->UnsubscribeOnClick(click);
  // Cleared before the menu is given back, so that a CloseMenu call arriving meanwhile stops at
  // the null check.
  menuView.Reset();
  if (menu->borrower.GiveBack(this)) menu->SetVisibility(false);
}

void ResourceCraftMachine::UpdateProgressVisibility() {
  if (!craftStationView || !craftStation) return;
  if (Progress* bar = craftStationView->GetProgress()) bar->SetVisibility(craftStation->IsRun());
}

// The order matters: SetInteractable does nothing until OpenMenu has set menuView.
void ResourceCraftMachine::ShowMenuProducer(const ResourceCounts& counts) {
  OpenMenu();
  UpdateProgressVisibility();
  SetInteractable(counts);
}

void ResourceCraftMachine::HiddenMenuProducer() {
  CloseMenu();
  UpdateProgressVisibility();
}

// Each input allows held / rate whole tasks and the scarcest one decides. With rates 2 and 3 and
// holdings of 40 and 90 that is 20 and 30, so 20 tasks are affordable; at a minimumPercentage of
// 0.1 the minimal button offers 2 tasks (inputs 4 and 6) and the maximal one 20 (40 and 60).
void ResourceCraftMachine::SetInteractable(const ResourceCounts& counts) {
  if (!menuView || !craftStationConfig) return;
  const auto& rates = craftStationConfig->InputExchangeRate();
  // INT_MAX is just a start value for the minimum; with no inputs it would survive the loop and
  // overflow the products in SetButtonTasks, hence 0.
  int affordable = rates.empty() ? 0 : INT_MAX;
  for (const auto& pair : rates) {
    auto it = counts.find(pair.key);
    const int held = it == counts.end() ? 0 : it->second;
    // A rate of zero or less counts as unaffordable, which also keeps the division from hitting
    // zero.
    affordable = std::min(affordable, pair.value > 0 ? held / pair.value : 0);
  }
  // With nothing affordable the buttons still show the price of one task but are not clickable.
  const int maximal = std::max(1, affordable);
  const int minimal = std::max(1, engine::math::RoundToInt(minimumPercentage * static_cast<float>(maximal)));
  SetButtonTasks(menuView->MinimalCraftButton(), *craftStationConfig, minimal, affordable > 0);
  SetButtonTasks(menuView->MaximalCraftButton(), *craftStationConfig, maximal, affordable > 0);
}

// Amounts go in configuration order, which HandleOnClickCraftButton relies on when it pairs them
// with kinds by index.
void ResourceCraftMachine::SetButtonTasks(MultiCraftButton* button, const ResourceCraftStationConfig& config,
                                          int tasks, bool interactable) {
  if (!button) return;
  std::vector<int> input, output;
  for (const auto& pair : config.InputExchangeRate()) input.push_back(pair.value * tasks);
  for (const auto& pair : config.OutputExchangeRate()) output.push_back(pair.value * tasks);
  button->SetInputValue(input);
  button->SetOutputValue(output);
  button->SetInteractable(interactable);
}

// The tariff is read back from the clicked button, so one handler serves both and the request
// matches the input amounts on display. Shown values 4 and 6 become the first input kind with 4
// and the second with 6.
void ResourceCraftMachine::HandleOnClickCraftButton(MultiCraftButton* button) {
  if (!button || !craftStationConfig) return;
  const std::vector<int> shown = button->InputValue();
  const auto& rates = craftStationConfig->InputExchangeRate();
  Tariff tariff;
  for (std::size_t i = 0; i < rates.size() && i < shown.size(); ++i) tariff.emplace_back(rates[i].key, shown[i]);
  // This only sends out a request; the station gets its resources through AddToWork. The menu
  // stays open.
  if (!OnSelectCraftTariff.Empty()) OnSelectCraftTariff.Raise(*this, tariff);
  PlayCraftHaptic();
}

std::vector<ResourceType> ResourceCraftMachine::GetInputResourceTypes() const {
  std::vector<ResourceType> kinds;
  if (craftStationConfig)
    for (const auto& pair : craftStationConfig->InputExchangeRate()) kinds.push_back(pair.key);
  return kinds;
}

void ResourceCraftMachine::HandleProcessingValueChange(float value) {
  if (craftStationView) craftStationView->ShowProcessing(value);
}

void ResourceCraftMachine::HandleCountTasks(int count) {
  if (craftStationView) craftStationView->ShowCountTasks(count);
}

void ResourceCraftMachine::OnFrame() {
  ResourceCraftStationMenuView* menu = menuView.Get();
  if (menu && menu->Visibility() && interfaceViewSpawnPoint)
    CraftStationView::PlaceMenuAbove(menu->GetTransform(), *interfaceViewSpawnPoint);
}

void ResourceCraftMachine::OnDestroyed() {
  // Done first, and even without a station: the shared menu must not keep click handlers bound to
  // a destroyed machine.
  CloseMenu();
  if (!craftStation) return;
  craftStation->UnsubscribeOnProcessingValueChange(
      engine::Callback<float>::Bind(this, &ResourceCraftMachine::HandleProcessingValueChange));
  craftStation->UnsubscribeOnCountTasks(engine::Callback<int>::Bind(this, &ResourceCraftMachine::HandleCountTasks));
}

void ResourceCraftMachine::OnActivated() {
  engine::Registry<ResourceCraftMachine>::Of(GetScene()).Join(this, addOrder_);
}

void ResourceCraftMachine::OnDeactivated() {
  engine::Registry<ResourceCraftMachine>::Of(GetScene()).Leave(this, addOrder_);
}
