#include "orvane/ui/panels/revive_panel.h"

#include "engine/scene/types.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "orvane/core/event_bus.h"
#include "orvane/core/timer_manager.h"
#include "orvane/game/game_manager.h"
#include "orvane/sdk/sdk_manager.h"
#include "orvane/ui/panel_name.h"
#include "orvane/ui/panels/level_event.h"
#include "orvane/ui/ui_manager.h"

namespace Orvane {
namespace {
constexpr const char* kCountdownTag = "CancelShowDownTime";
}  // namespace

engine::ui::Text* RevivePanel::DowmTimeTXT() { return Child(dowmTimeTXT, "DownTime/DownTimeTXT"); }

engine::ui::Button* RevivePanel::AdsBtn() { return Child(_AdsBtn, "AdsBtn"); }

void RevivePanel::OnCreate() {
  // The ring holds the count-down's first number from the panel's first frame on; the count-down
  // itself starts before the panel's first update and reads that number a frame later.
  if (engine::ui::Text* label = DowmTimeTXT()) label->SetText(std::to_string(kCountdownSeconds - 1));
}

void RevivePanel::OnStart() {
  if (engine::ui::Button* ads = AdsBtn()) {
    ads->onClick.AddListener([self = refAs<RevivePanel>()] {
      if (RevivePanel* panel = self.live()) panel->AdsBtnClick();
    });
    ads->object().SetActive(true);
  }
  SendLevelEvent("ReviveLevel_");
  CloseBtnInit(2, true);
  StartCountdown(kCountdownSeconds);
}

void RevivePanel::StartCountdown(double seconds) {
  countdownEnds_ = world().time().time + seconds;
  const int run = ++countdownRun_;
  TimerManager::Instance().CountdownTimer(
      static_cast<float>(seconds), kCountdownTag, [self = refAs<RevivePanel>(), run](std::string s) {
        RevivePanel* panel = self.live();
                                            // A stopped count-down's last "0" must not close the panel.
        if (panel && panel->countdownRun_ == run && !panel->adRequested_ && panel->object().activeInHierarchy())
          panel->CountDown(s);
      });
}

void RevivePanel::CountDown(const std::string& secondsLeft) {
  // A count-down started earlier in the frame than the timer pass reads its full time once,
  // before any time has run: the label starts at 5.
  if (secondsLeft == std::to_string(kCountdownSeconds)) return;
  if (engine::ui::Text* label = DowmTimeTXT()) label->SetText(secondsLeft);
  if (secondsLeft == "0" && !GameManager::IsStart()) CloseBtnClick();
}

void RevivePanel::AdsBtnClick() {
  if (adRequested_) return;
  adRequested_ = true;
  if (engine::ui::Button* ads = AdsBtn()) ads->SetInteractable(false);
  countdownLeft_ = countdownEnds_ - world().time().time;
  TimerManager::Instance().CancelCountdown(kCountdownTag);
  SDKManager::Instance().ShowRewardedAd([self = refAs<RevivePanel>()](bool isOK) {
    if (RevivePanel* panel = self.live()) panel->AdOutcome(isOK);
  });
}

void RevivePanel::AdOutcome(bool isOK) {
  if (!isOK) {
    // As on the win panel, the player may try again; or leave at once, not waiting for the
    // close button; or let the count-down, going on from where it stood, run out.
    if (engine::ui::Button* close = CloseBtn()) close->object().SetActive(true);
    adRequested_ = false;
    if (engine::ui::Button* ads = AdsBtn()) ads->SetInteractable(true);
    StartCountdown(countdownLeft_);
    return;
  }
  revived_ = true;
  // Whatever this panel covered would come back over the moving run when it goes.
  UIManager::Instance().DropPopupsBut(PanelName::Revive);
  GameManager::SetIsStart(true);
  GameManager::SetIsMove(true);
  EventBus::Instance().Post(EventCMD::IS_GAME_PAUSH, RoleState::Resurgence);
  if (engine::ui::Button* ads = AdsBtn()) ads->SetEnabled(false);
  Invoke("HideSelf", 0.5f);
}

void RevivePanel::CloseBtnClick() {
  if (revived_) return;
  TimerManager::Instance().CancelCountdown(kCountdownTag);
  GameManager::SetIsStart(false);
  GameManager::SetIsMove(false);
  UIManager& ui = UIManager::Instance();
  ui.HidePanel(PanelName::Revive, true, 0);
  ui.ShowPanel(PanelName::GameFailed, 0);
}

void RevivePanel::HideSelf() { UIManager::Instance().HidePanel(PanelName::Revive, true, 0); }

void RevivePanel::OnDisable() {
  BaseByClose::OnDisable();
  // Existing(): a panel torn down with its World must not make new managers.
  if (GameManager* game = GameManager::Existing()) game->SetReviveCount(true);
  if (TimerManager* timers = TimerManager::Existing()) timers->CancelCountdown(kCountdownTag);
}

void RevivePanel::Register(engine::ComponentTypes& types) {
  types.Register<RevivePanel>("RevivePanel").Inherits<BaseByClose>(types).Method("HideSelf", &RevivePanel::HideSelf);
}

}  // namespace Orvane
