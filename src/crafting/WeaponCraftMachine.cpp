// Connects a weapon station to the player and the interface, level by level.
#include "crafting/WeaponCraftMachine.h"

#include <string>

#include "core/Haptics.h"
#include "crafting/CraftMenus.h"
#include "engine/events/Registry.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"

namespace {

const char* const kNotAccepted = "Входные ресурсы не приняты в работу";

const char* BoolText(bool value) { return value ? "True" : "False"; }

void PlayCraftHaptic() {
  if (Haptics* haptics = Haptics::Instance()) haptics->Init(0.1f, 1.0f, 0.01f, engine::HapticPreset::Success);
}

}  // namespace

// The record that restores the level may arrive before or after this machine starts, and a running
// record needs the level's configuration in place: the station calls back first thing.
void WeaponCraftMachine::OnCreate() {
  // Passed as a function, so the station can ask for the count when it needs it.
  if (craftStation) craftStation->SetLevelCount([this] { return LevelCount(); });
  if (craftStation)
    craftStation->SetLevelRestoredHandler([this] {
      // Set before applying, so that OnStart does not apply the level a second time when the
      // record came first.
      levelApplied = true;
      ApplyLevel();
    });
}

// Covers the case where no record has arrived by now; one that comes later still goes through the
// restored handler and applies its level over this one.
void WeaponCraftMachine::OnStart() {
  if (levelApplied) return;
  levelApplied = true;
  ApplyLevel();
}

void WeaponCraftMachine::ApplyLevel() {
  if (!craftStation) return;
  // Valid levels are 0 to LevelCount() - 1. With three configurations, levels 0, 1 and 2 are
  // active, while 3 means finished.
  const bool active = craftStation->LevelWeapon() >= 0 && craftStation->LevelWeapon() < LevelCount();
  craftStation->SetIsActive(active);
  if (active) {
    // Once only: a second subscription would move the upgrade behind the player's handler.
    if (!upgradeSubscribed) {
      craftStation->SubscribeOnPikUpResources(engine::Callback<const Outputs&>::Bind(this, &WeaponCraftMachine::HandleUpgrade));
      upgradeSubscribed = true;
    }
    InitConfig(craftStationConfigs[static_cast<std::size_t>(craftStation->LevelWeapon())]);
    return;
  }
  // Finished (possibly after a level was already offered before the record came in).
  craftStation->UnsubscribeOnPikUpResources(engine::Callback<const Outputs&>::Bind(this, &WeaponCraftMachine::HandleUpgrade));
  // Lets a later record with a valid level subscribe the upgrade again.
  upgradeSubscribed = false;
  CloseMenu();
  if (craftStationView) craftStationView->SetVisibility(false);
}

// Needs a station and a non-null configuration, as both are used unchecked; callers check the
// station and the index range first. The configuration is stored before anything else because the
// menu and tariff methods read it from the member.
void WeaponCraftMachine::InitConfig(const std::shared_ptr<const WeaponCraftStationConfig>& config) {
  craftStationConfig = config;
  std::vector<SpritePtr> icons;
  for (const auto& pair : config->OutputExchangeRate()) icons.push_back(ResourcesHelper::GetWeaponSprite(pair.key, pair.value));
  UpdateCraftStationView(icons);
  craftStation->Init(config);
}

void WeaponCraftMachine::UpdateCraftStationView(const std::vector<SpritePtr>& icons) {
  // This runs for every level, but the view and its two subscriptions are made once; later levels
  // only exchange the icons. If creation fails, the next level tries again.
  if (!craftStationView) {
    craftStationView = CraftStationView::CreateFor(*this, interfaceViewPrefab, interfaceViewSpawnPoint.Get(),
                                                   craftStation->GetTransform(), "WeaponCraftMachine");
    if (!craftStationView) return;
    craftStation->SubscribeOnProcessingValueChange(
        engine::Callback<float>::Bind(this, &WeaponCraftMachine::HandleProcessingValueChange));
    craftStation->SubscribeOnCountTasks(engine::Callback<int>::Bind(this, &WeaponCraftMachine::HandleCountTasks));
  }
  craftStationView->ShowIdle(icons);
}

// Joins the same station event that HandleUpgrade listens to, so whether a callback runs before or
// after the upgrade depends on the order of subscription.
void WeaponCraftMachine::SubscribeOnPikUpWeapon(const engine::Callback<const Outputs&>& callback) {
  if (craftStation) craftStation->SubscribeOnPikUpResources(callback);
}

void WeaponCraftMachine::UnsubscribeOnPikUpWeapon(const engine::Callback<const Outputs&>& callback) {
  if (craftStation) craftStation->UnsubscribeOnPikUpResources(callback);
}

// Picking up the finished weapon moves the machine on by one level. With three configurations, a
// pick-up at level 1 sets up level 2; at level 2 the next would be 3, which has no configuration,
// so the machine closes down.
void WeaponCraftMachine::HandleUpgrade(const Outputs&) {
  const int next = craftStation->LevelWeapon() + 1;
  if (next < LevelCount()) {
    engine::Log::Info("Upgrade weaponCraftMachine " + Name() + " to level " + std::to_string(next));
    craftStation->SetLevelWeapon(next);
    InitConfig(craftStationConfigs[static_cast<std::size_t>(next)]);
    // While the player is at the machine, reopening rebuilds the slots from the new level's
    // configuration.
    if (isUserControl) {
      CloseMenu();
      OpenMenu();
    }
    return;
  }
  CloseMenu();
  if (craftStationView) craftStationView->SetVisibility(false);
  // The level count itself is stored as the finished mark: ApplyLevel finds it out of range and
  // keeps the station inactive after a restore.
  craftStation->SetLevelWeapon(LevelCount());
  craftStation->SetIsActive(false);
}

void WeaponCraftMachine::OpenMenu() {
  WeaponCraftStationMenuView* menu = CraftMenus::WeaponMenu();
  // The configuration is in place only after InitConfig, so before a level is applied no menu
  // opens.
  if (!menu || !craftStationConfig) return;
  // The borrower can have this machine let go of the shared menu through CloseMenu, which works
  // only while menuView is set.
  menu->borrower.Borrow(this, [this] { CloseMenu(); });
  menuView = menu;
  MultiCraftButton::SlotData input, output;
  for (const auto& pair : craftStationConfig->InputExchangeRate())
    input.emplace_back(ResourcesHelper::GetResourceSprite(pair.key), pair.value);
  for (const auto& pair : craftStationConfig->OutputExchangeRate())
    output.emplace_back(ResourcesHelper::GetWeaponSprite(pair.key, pair.value), pair.value);
  menu->Init(input, output);
  if (MultiCraftButton* b = menu->GetMultiCraftButton())
    b->SubscribeOnClick(engine::Callback<MultiCraftButton*>::Bind(this, &WeaponCraftMachine::HandleOnClickCraftButton));
  menu->SetVisibility(true);
}

void WeaponCraftMachine::CloseMenu() {
  WeaponCraftStationMenuView* menu = menuView.Get();
  if (!menu) return;
  if (MultiCraftButton* b = menu->GetMultiCraftButton())
    b->UnsubscribeOnClick(engine::Callback<MultiCraftButton*>::Bind(this, &WeaponCraftMachine::HandleOnClickCraftButton));
  menuView.Reset();
  // GiveBack decides whether the menu is hidden; on false its visibility is not touched.
  if (menu->borrower.GiveBack(this)) menu->SetVisibility(false);
}

void WeaponCraftMachine::ShowMenuProducer(const ResourceCounts& counts) {
  // Set before the early returns: even when no menu opens now, HandleUpgrade must know that the
  // player is here and open one for the next level.
  isUserControl = true;
  if (!craftStation) return;
  engine::Log::Info(std::string("ShowMenuProducer craftStation.IsActive ") + BoolText(craftStation->IsActive()) +
                    " craftStation.IsRun " + BoolText(craftStation->IsRun()));
  // Unlike the resource machine, this one offers no menu while a task runs.
  if (!craftStation->IsActive() || craftStation->IsRun()) return;
  OpenMenu();
  // The station is not running at this point, so the bar has no progress to show.
  if (craftStationView)
    if (Progress* bar = craftStationView->GetProgress()) bar->SetVisibility(false);
  SetInteractable(counts);
}

// Every input must be held in full, and a kind absent from the counts is a shortage. With costs 5
// and 3, holdings of 5 and 2 disable the button. An empty input list leaves it enabled.
void WeaponCraftMachine::SetInteractable(const ResourceCounts& counts) {
  WeaponCraftStationMenuView* menu = menuView.Get();
  if (!menu || !craftStationConfig) return;
  bool enough = true;
  for (const auto& pair : craftStationConfig->InputExchangeRate()) {
    auto it = counts.find(pair.key);
    if (it == counts.end() || it->second < pair.value) {
      enough = false;
      break;
    }
  }
  engine::Log::Info(std::string("SetValueCraftButton ") + BoolText(enough));
  if (MultiCraftButton* b = menu->GetMultiCraftButton()) b->SetInteractable(enough);
}

void WeaponCraftMachine::HandleOnClickCraftButton(MultiCraftButton*) {
  if (!craftStation) return;
  engine::Log::Info(std::string("HandleOnClickCraftButton ") + BoolText(craftStation->IsRun()) + " " +
                    BoolText(!OnSelectCraftTariff.Empty()));
  // Checked again at the click, since the station may have started after the menu was opened.
  if (craftStation->IsRun() || !craftStationConfig) return;
  // Closed before the event goes out: a handler that finishes the level can make HandleUpgrade
  // open a new menu, and closing afterwards would take that one away.
  CloseMenu();
  // A copy: a handler may pay at once, finish the level and swap the configuration.
  const Tariff tariff = craftStationConfig->InputExchangeRate();
  if (!OnSelectCraftTariff.Empty()) OnSelectCraftTariff.Raise(*this, tariff);
  PlayCraftHaptic();
}

// A delivery to an inactive station is dropped without a message; only a refusal by an active one
// is logged.
void WeaponCraftMachine::AddToWork(const Tariff& resources) {
  if (!craftStation || !craftStation->IsActive()) return;
  if (!craftStation->AddToWork(resources)) engine::Log::Warning(kNotAccepted);
}

void WeaponCraftMachine::HiddenMenuProducer() {
  // Cleared first, so that an upgrade from here on does not open a menu for a player who has left.
  isUserControl = false;
  CloseMenu();
  // ShowMenuProducer may have hidden the bar, so it is brought back here if a task is running.
  if (craftStationView && craftStation)
    if (Progress* bar = craftStationView->GetProgress()) bar->SetVisibility(craftStation->IsRun());
}

// Empty for an inactive station, so a finished machine asks for no resources even though its last
// configuration is still stored.
std::vector<ResourceType> WeaponCraftMachine::GetInputResourceTypes() const {
  std::vector<ResourceType> kinds;
  if (!craftStation || !craftStation->IsActive() || !craftStationConfig) return kinds;
  for (const auto& pair : craftStationConfig->InputExchangeRate()) kinds.push_back(pair.key);
  return kinds;
}

void WeaponCraftMachine::HandleProcessingValueChange(float value) {
  if (craftStationView) craftStationView->ShowProcessing(value);
}

void WeaponCraftMachine::HandleCountTasks(int count) {
  if (craftStationView) craftStationView->ShowCountTasks(count);
}

void WeaponCraftMachine::OnFrame() {
  WeaponCraftStationMenuView* menu = menuView.Get();
  // Placed anew each frame while visible, so the menu follows the spawn point.
  if (menu && menu->Visibility() && interfaceViewSpawnPoint)
    CraftStationView::PlaceMenuAbove(menu->GetTransform(), *interfaceViewSpawnPoint);
}

void WeaponCraftMachine::OnDestroyed() {
  // Comes before the station check, so that the shared menu is released even when the station is
  // already gone.
  CloseMenu();
  if (!craftStation) return;
  // The handler captures this machine, so it is replaced by an empty one.
  craftStation->SetLevelRestoredHandler({});
  craftStation->UnsubscribeOnPikUpResources(engine::Callback<const Outputs&>::Bind(this, &WeaponCraftMachine::HandleUpgrade));
  craftStation->UnsubscribeOnProcessingValueChange(
      engine::Callback<float>::Bind(this, &WeaponCraftMachine::HandleProcessingValueChange));
  craftStation->UnsubscribeOnCountTasks(engine::Callback<int>::Bind(this, &WeaponCraftMachine::HandleCountTasks));
}

// Joining and leaving use the same addOrder_ and follow activation, so a deactivated machine is
// not in its scene's registry.
void WeaponCraftMachine::OnActivated() { engine::Registry<WeaponCraftMachine>::Of(GetScene()).Join(this, addOrder_); }

void WeaponCraftMachine::OnDeactivated() {
  engine::Registry<WeaponCraftMachine>::Of(GetScene()).Leave(this, addOrder_);
}
