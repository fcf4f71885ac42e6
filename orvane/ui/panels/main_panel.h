#pragma once
// MainPanel: the home screen between runs and the heads-up display during one. It shows the
// gold (BaseByGold), the current and next level and the level's progress; between runs it
// offers the start button, the level button and the button list (settings, the wardrobe), and a run's start
// plays the title effect once and shows the pause button.
//
// Children (looked up on first use, again once gone): "StartBtn", "Level" with "LevelNumTXT",
// "ButtonList" with "SettingBtn" and "ClothesBtn" (the wardrobe), "Title/titleEffect" (an Animator with the trigger
// "IsTrigger"), "LevelProgress" (a Slider) with "CurLevelNum" and "NextLevelNum", "Notice" with
// "NoticeTXT" (why the start button did not start a run; hidden until then), "PauseBtn" (shown
// in the running look); from BaseByGold "Gold" with "GoldNumTXT".
//
// It also ends runs for the result screens: GameOver() stops the run and brings back the idle
// look. While a run is started the panel takes no touches but the pause button's (its other
// hit-tested graphics are off), so a finger on the gold or the level box holds the run like one
// anywhere else on the screen. While enabled it follows LEVEL_CHANGE and LEVEL_PROGRESS on the
// bus. With no pop-up up the back key is the main screen's: during a run (and until its result
// panel comes) it pauses, on the idle screen it asks whether to quit (QuitPanel). The host's
// pause request (Key::Pause: the window lost its focus) pauses a run too. The key A switches
// the time scale between 1 and 0.1 (a slow-motion look at a run), except while paused.
#include <string>
#include <vector>

#include "engine/scene/cached.h"
#include "orvane/ui/panels/base_by_gold.h"

namespace engine {
class Animator;
}
namespace engine::ui {
class Graphic;
class Slider;
}  // namespace engine::ui

namespace engine {
class ComponentTypes;
}

namespace Orvane {

class MainPanel : public BaseByGold {
 public:
  /// Registers the type by its name, with what templates and calls by name reach of it.
  static void Register(engine::ComponentTypes& types);
  engine::ui::Button* StartBtn();
  engine::ui::Button* LevelBtn();
  engine::ui::Text* LevelNumTXT();  // under the level button
  engine::ui::Button* SettingBtn();  // under the button list
  engine::ui::Button* ClothesBtn();  // under the button list
  engine::Animator* TitleEffectAni();
  engine::SceneObject* ButtonList();
  engine::ui::Text* CurLevelTXT();   // under the progress slider
  engine::ui::Text* NextLevelTXT();  // under the progress slider
  engine::ui::Slider* LevelProgress();
  engine::SceneObject* Notice();
  engine::ui::Text* NoticeTXT();  // under the notice
  engine::ui::Button* PauseBtn();

  /// The profile's current level into the labels, then the gold.
  void UpdateUserInfo();
  /// Stops the run (both run flags off) and shows the idle look.
  void GameOver();
  /// The idle look (false: start button, button list and title shown) or the running look
  /// (true: those hidden, the title effect played and hidden 1 s later, "StarGame_" sent).
  void IsGameStart(bool isStart);
  void ShowTitleEffect(bool isShow);
  /// LEVEL_CHANGE: `num` into the level button and as the current level, `num` + 1 as the next.
  void LevelChange(int num);
  /// LEVEL_PROGRESS: the progress slider's value.
  void LevelProgressChange(float progress);

  /// The start button's press: the prepared run starts moving, unless it cannot start (no
  /// track for the level): then the reason goes to the notice and the error log, and nothing
  /// else happens. The failed panel's retry and the pause panel's restart start a run so too.
  /// A pop-up waiting to come back (hidden under one that just closed) is dropped: nothing may
  /// come back over the run.
  void StartRun();

  /// Whether the back key ends the game at once: only where there is no main screen at all
  /// (the level test scene). With one, the key is the game's (UIManager::Back): the top pop-up,
  /// else this panel's OnBackKey.
  static bool BackKeyQuits();
  /// The back key with no pop-up up: pauses a run in play, asks about quitting on the idle
  /// screen; nothing else.
  void OnBackKey() override;

 protected:
  void DeclareHandlers(HandlerTable& table) const override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  /// Shows `text` in the notice; an empty text hides it.
  void ShowNotice(const std::string& text);
  /// Turns the panel's hit-tested graphics but the pause button's off while a run is started,
  /// back on when it is not.
  void FollowRunForTouches();
  void TakeTouches(bool take);

  engine::Cached<engine::ui::Button> _StartBtn;
  engine::Cached<engine::ui::Button> _LevelBtn;
  engine::Cached<engine::ui::Text> levelNumTXT;
  engine::Cached<engine::ui::Button> _SettingBtn;
  engine::Cached<engine::ui::Button> _ClothesBtn;
  engine::Cached<engine::Animator> _TitleEffectAni;
  engine::Cached<engine::SceneObject> _ButtonList;
  engine::Cached<engine::ui::Text> _CurLevelTXT;
  engine::Cached<engine::ui::Text> _NextLevelTXT;
  engine::Cached<engine::ui::Slider> _LevelProgress;
  engine::Cached<engine::SceneObject> notice;
  engine::Cached<engine::ui::Text> noticeTXT;
  engine::Cached<engine::ui::Button> pauseBtn;
  std::vector<engine::Ref<engine::ui::Graphic>> touchAreasOff;  // turned off while a run is started
  bool takesTouches = true;
};

}  // namespace Orvane
