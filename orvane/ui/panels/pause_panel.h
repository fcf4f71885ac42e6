#pragma once
// PausePanel: a run paused. While it is shown game time stands still (GameManager::Pause), so
// the run, the boss's attack and a result still to come wait for the player exactly where they
// were; it offers to go on, to play the level again from its start, or to go back to the main
// screen with the level prepared.
//
//   PausePanel::PauseRun();  // the HUD's pause button, Esc during a run, the host's pause request
//
// Children (looked up on first use, again once gone): "ResumeBtn", "RestartBtn", "HomeBtn",
// and optionally "Note" (shown in their place when they are not offered).
// Restart and Home leave a run still being played; once a death or the end has decided the run
// (its revive offer or its win still to come) the panel offers only Resume, so a pause can
// neither lose what the run earned nor turn a death into a fresh start. The back key is
// Resume.
#include "engine/scene/cached.h"
#include "orvane/ui/base_panel.h"

namespace engine::ui {
class Button;
}

namespace engine {
class ComponentTypes;
}

namespace Orvane {

class PausePanel : public BasePanel {
 public:
  /// Registers the type by its name, with what templates and calls by name reach of it.
  static void Register(engine::ComponentTypes& types);
  /// Shows the pause panel when a pause is possible (GameManager::CanPause); else nothing.
  static void PauseRun();

  engine::ui::Button* ResumeBtn();
  engine::ui::Button* RestartBtn();
  engine::ui::Button* HomeBtn();

  /// Closes the panel: game time runs on from where it stood.
  void ResumeBtnClick();
  /// The level again from its start, moving at once.
  void RestartBtnClick();
  /// The run left: the main screen in its idle look, the same level prepared.
  void HomeBtnClick();
  void OnBackKey() override { ResumeBtnClick(); }

 protected:
  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  /// Restart (`again`) or Home: ends the paused run and prepares a new one of its level.
  void LeaveRun(bool again);

  engine::Cached<engine::ui::Button> resumeBtn;
  engine::Cached<engine::ui::Button> restartBtn;
  engine::Cached<engine::ui::Button> homeBtn;
};

}  // namespace Orvane
