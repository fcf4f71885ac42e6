#include "orvane/ui/panels/pause_panel.h"

#include "engine/scene/types.h"
#include "engine/ui/button.h"
#include "orvane/game/game_manager.h"
#include "orvane/ui/panel_name.h"
#include "orvane/ui/panels/main_panel.h"
#include "orvane/ui/panels/panel_calls.h"
#include "orvane/ui/ui_manager.h"

namespace Orvane {

void PausePanel::PauseRun() {
  if (GameManager::CanPause()) UIManager::Instance().ShowPanel(PanelName::Pause, 0);
}

engine::ui::Button* PausePanel::ResumeBtn() { return Child(resumeBtn, "ResumeBtn"); }

engine::ui::Button* PausePanel::RestartBtn() { return Child(restartBtn, "RestartBtn"); }

engine::ui::Button* PausePanel::HomeBtn() { return Child(homeBtn, "HomeBtn"); }

void PausePanel::OnStart() {
  OnClick(ResumeBtn(), *this, &PausePanel::ResumeBtnClick);
  OnClick(RestartBtn(), *this, &PausePanel::RestartBtnClick);
  OnClick(HomeBtn(), *this, &PausePanel::HomeBtnClick);
}

void PausePanel::OnEnable() {
  GameManager::Instance().Pause();
  // A decided run (a death or the end, its panel still to come) can only be resumed.
  const bool leavable = GameManager::IsStart();
  if (engine::ui::Button* restart = RestartBtn()) restart->object().SetActive(leavable);
  if (engine::ui::Button* home = HomeBtn()) home->object().SetActive(leavable);
  if (engine::SceneObject* note = GetChildTransform("Note")) note->SetActive(!leavable);
}

void PausePanel::OnDisable() {
  // Every way out of the panel (its buttons, the back key, a panel torn down) lets time run.
  if (GameManager* game = GameManager::Existing()) game->Resume();
}

void PausePanel::ResumeBtnClick() { UIManager::Instance().HidePanel(PanelName::Pause, true, 0); }

void PausePanel::RestartBtnClick() { LeaveRun(true); }

void PausePanel::HomeBtnClick() { LeaveRun(false); }

void PausePanel::LeaveRun(bool again) {
  if (!GameManager::IsStart()) return;  // decided: only Resume is offered
  UIManager& ui = UIManager::Instance();
  ui.HidePanel(PanelName::Pause, true, 0);
  ui.HidePanel(PanelName::Guide, true, 0);  // the first level's hint was the left run's
  GameManager::Instance().LeaveRun();
  MainPanel* main = ui.GetPanelByName<MainPanel>(PanelName::Main);
  if (!main) return;
  main->GameOver();
  if (again) main->StartRun();
}

void PausePanel::Register(engine::ComponentTypes& types) { types.Register<PausePanel>("PausePanel"); }

}  // namespace Orvane
