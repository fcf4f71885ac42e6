/*
 * Settles a won run. OnStart reads the run's gold once into `getGoldNum`, fills the labels from it
 * and decides which buttons show; the payouts use that same stored number, so they match the
 * labels. Both buttons end in Reward(), which pays into the profile and hands over to
 * GetNextLevel() to advance the level, prepare the run and close the panel.
 */
#include "orvane/ui/panels/win_panel.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/scene/types.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "orvane/core/saturating.h"
#include "orvane/core/timer_manager.h"
#include "orvane/data/user_manager.h"
#include "orvane/game/game_manager.h"
#include "orvane/sdk/sdk_manager.h"
#include "orvane/ui/panel_name.h"
#include "orvane/ui/panels/level_event.h"
#include "orvane/ui/panels/main_panel.h"
#include "orvane/ui/panels/number_label.h"
#include "orvane/ui/ui_manager.h"

namespace Orvane {
namespace {

/// The button on the panel's direct child `name`, as authored (none is added).
engine::ui::Button* ChildButton(const BasePanel& panel, const char* name) {
  engine::SceneObject* child = panel.GetChildTransform(name);
  return child ? child->GetComponent<engine::ui::Button>() : nullptr;
}

int AdsReward(int gold) {
  // The product is formed in 64 bits because six times an int may not fit: 7 gives 42, while
  // 400,000,000 gives 2,400,000,000, which is clamped to 2,147,483,647.
  const std::int64_t r = std::int64_t{gold} * WinPanel::kAdsRewardFactor;
  return static_cast<int>(
      std::clamp<std::int64_t>(r, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

engine::ui::Button* WinPanel::NextAdsBtn() {
  return _NextAdsBtn.Get([this] { return ChildButton(*this, "AdsNextBtn"); });
}

engine::ui::Button* WinPanel::NextBtn() {
  return _NextBtn.Get([this] { return ChildButton(*this, "NextBtn"); });
}

// Both buttons have a child called "GoldNumTXT", so the search starts at the button's own object
// rather than at the panel. Without the button the result is null.
engine::ui::Text* WinPanel::NextGoldNumTXT() {
  return _NextGoldNumTXT.Get([this]() -> engine::ui::Text* {
    engine::ui::Button* next = NextBtn();
    return next ? GetChildComponent<engine::ui::Text>("GoldNumTXT", &next->object()) : nullptr;
  });
}

engine::ui::Text* WinPanel::AdNextGoldNumTXT() {
  return _AdNextGoldNumTXT.Get([this]() -> engine::ui::Text* {
    engine::ui::Button* ads = NextAdsBtn();
    return ads ? GetChildComponent<engine::ui::Text>("GoldNumTXT", &ads->object()) : nullptr;
  });
}

engine::ui::Text* WinPanel::GoldTakenTXT() { return Child(goldTakenTXT, "GoldTakenTXT"); }

std::string WinPanel::GoldTakenText(int taken, int placed) {
  return std::to_string(taken) + " of " + std::to_string(placed);
}

void WinPanel::OnStart() {
  // The callbacks below hold this reference instead of the panel itself, and check it when called,
  // since a timer or a click may outlast the panel.
  const engine::Ref<WinPanel> self = refAs<WinPanel>();
  if (engine::ui::Button* ads = NextAdsBtn())
    ads->onClick.AddListener([self] {
      if (WinPanel* panel = self.live()) panel->NextAdsBtnClick();
    });
  if (engine::ui::Button* next = NextBtn())
    next->onClick.AddListener([self] {
      if (WinPanel* panel = self.live()) panel->NextBtnClick();
    });
  SendLevelEvent("WinLevel_");
  if (Orvane::MainPanel* main = UIManager::Instance().GetPanelByName<Orvane::MainPanel>(PanelName::Main))
    main->GameOver();
  getGoldNum = GameManager::Instance().LevelGetGoleNum();
  if (getGoldNum != 0) {
    if (engine::ui::Button* ads = NextAdsBtn()) ads->object().SetActive(true);
    SetNumber(AdNextGoldNumTXT(), AdsReward(getGoldNum));
    // Only a run with gold makes the player wait for the plain next button. OnStart does not hide
    // that button itself, so the delay is visible only if the button starts inactive. The tag lets
    // OnDisable() stop a wait that is still running.
    TimerManager::Instance().VPInvoke(3, nextButtonShowTag, [self] {
      WinPanel* panel = self.live();
      if (!panel) return;
      if (engine::ui::Button* next = panel->NextBtn()) next->object().SetActive(true);
      TimerManager::Instance().CancelCountdown(panel->nextButtonShowTag);
    });
  } else {
    if (engine::ui::Button* ads = NextAdsBtn()) ads->object().SetActive(false);
    if (engine::ui::Button* next = NextBtn()) next->object().SetActive(true);
  }
  SetNumber(NextGoldNumTXT(), getGoldNum);
  if (engine::ui::Text* taken = GoldTakenTXT())
    taken->SetText(GoldTakenText(getGoldNum, GameManager::Instance().LevelGoldPlaced()));
}

void WinPanel::OnDisable() {
  // Existing(): a panel torn down with its World must not make a new timer service.
  if (TimerManager* timers = TimerManager::Existing()) timers->CancelCountdown(nextButtonShowTag);
}

void WinPanel::NextBtnClick() { Reward(getGoldNum); }

void WinPanel::NextAdsBtnClick() {
  SDKManager::Instance().ShowRewardedAd([self = refAs<WinPanel>()](bool isOK) {
    WinPanel* panel = self.live();
    // The amount is worked out from the panel when the outcome arrives. A failure leaves
    // `rewarded_` unset, so either button can still pay.
    if (panel && isOK) panel->Reward(AdsReward(panel->getGoldNum));
  });
}

void WinPanel::Reward(int gold) {
  if (rewarded_) return;
  // The flag is set before anything is paid, so a second call made while the gold is added or the
  // level changes returns at once. An amount of 0 passes too and still advances the level.
  rewarded_ = true;
  UserManager::Instance().AddGold(gold);
  GetNextLevel();
}

void WinPanel::GetNextLevel() {
  UserManager& user = UserManager::Instance();
  const int cur = user.CurLevel();
  const int next = SaturatingAdd(cur, 1);
  // The unlock mark only moves when the level just won has reached it. Winning level 5 with 5
  // unlocked sets both to 6; replaying 3 with 5 unlocked makes 4 current and leaves the mark at 5.
  if (cur >= user.UnlockLevelIndex()) user.SetUnlockLevelIndex(next);
  user.SetCurLevel(next);
  // GameStart() takes no level, so the new current level must be stored before it prepares the
  // run.
  GameManager::Instance().GameStart();
  UIManager::Instance().HidePanel(PanelName::Win, true, 0);
}

void WinPanel::Register(engine::ComponentTypes& types) { types.Register<WinPanel>("WinPanel"); }

}  // namespace Orvane
