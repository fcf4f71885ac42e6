/*
 * Reports a lost run and readies the same level once, then takes the panel down. The timer, a tap
 * and the retry button all hide it through HideSelf, which goes through Prepare first; the retry
 * button then also starts the run.
 */
#include "orvane/ui/panels/game_failed_panel.h"

#include "engine/scene/types.h"
#include "engine/ui/button.h"
#include "orvane/game/game_manager.h"
#include "orvane/ui/panel_name.h"
#include "orvane/ui/panels/level_event.h"
#include "orvane/ui/panels/main_panel.h"
#include "orvane/ui/panels/panel_calls.h"
#include "orvane/ui/ui_manager.h"

namespace Orvane {

Orvane::MainPanel* GameFailedPanel::MainPanel() {
  return mainPanel.Get([] { return UIManager::Instance().GetPanelByName<Orvane::MainPanel>(PanelName::Main); });
}

engine::ui::Button* GameFailedPanel::RetryBtn() { return Child(retryBtn, "RetryBtn"); }

void GameFailedPanel::HideSelf() {
  Prepare();
  UIManager::Instance().HidePanel(PanelName::GameFailed, true, 0);
}

void GameFailedPanel::RetryBtnClick() {
  HideSelf();
  if (Orvane::MainPanel* main = MainPanel()) main->StartRun();
}

void GameFailedPanel::OnPointerClick(const engine::PointerEventData&) { HideSelf(); }

// The flag is set before the calls, so whichever comes first, OnStart or an early HideSelf, does
// the work and the event goes out once.
void GameFailedPanel::Prepare() {
  if (prepared) return;
  prepared = true;
  SendLevelEvent("FailedLevel_");
  GameManager::Instance().GameStart();
  if (Orvane::MainPanel* main = MainPanel()) main->GameOver();
}

void GameFailedPanel::OnStart() {
  OnClick(RetryBtn(), *this, &GameFailedPanel::RetryBtnClick);
  Prepare();
  // Must match the name given in Register.
  Invoke("HideSelf", 3);
}

void GameFailedPanel::Register(engine::ComponentTypes& types) {
  types.Register<GameFailedPanel>("GameFailedPanel").Method("HideSelf", &GameFailedPanel::HideSelf);
}

}  // namespace Orvane
