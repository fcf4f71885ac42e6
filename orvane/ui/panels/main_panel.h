#pragma once
// MainPanel: the home screen between runs and the heads-up display during one. It shows the
// gold (BaseByGold), the current and next level and the level's progress; between runs it
// offers the start button, the level button and the button list (settings, the wardrobe), and a run's start
// plays the title effect once.
//
// Children (looked up on first use, again once gone): "StartBtn", "Level" with "LevelNumTXT",
// "ButtonList" with "SettingBtn" and "ClothesBtn" (the wardrobe), "Title/titleEffect" (an Animator with the trigger
// "IsTrigger"), "LevelProgress" (a Slider) with "CurLevelNum" and "NextLevelNum", "Notice" with
// "NoticeTXT" (why the start button did not start a run; hidden until then); from BaseByGold
// "Gold" with "GoldNumTXT".
//
// It also ends runs for the result screens: GameOver() stops the run and brings back the idle
// look. While a run is started the panel takes no touches (its hit-tested graphics are off), so
// a finger on the gold or the level box holds the run like one anywhere else on the screen. While enabled it follows LEVEL_CHANGE and LEVEL_PROGRESS on the bus. The key A switches
// the time scale between 1 and 0.1 (a slow-motion look at a run).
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
}

namespace Orvane {

class MainPanel : public BaseByGold {
 public:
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

  /// Whether the back key ends the game: only on the idle main screen (its start button shown)
  /// with no pop-up up, or where there is no main screen at all. Over a pop-up the panel
  /// manager closes it; during a run (also while the guide holds it, or a death waits for its
  /// panel) the key does nothing.
  static bool BackKeyQuits();

 protected:
  void DeclareHandlers(HandlerTable& table) const override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  /// The start button: the run starts moving, unless it cannot start (no track for the level):
  /// then the reason goes to the notice and the error log, and nothing else happens. A pop-up
  /// waiting to come back (hidden under one that just closed) is dropped: nothing may come back
  /// over the run.
  void StartBtnClick();
  /// Shows `text` in the notice; an empty text hides it.
  void ShowNotice(const std::string& text);
  /// Turns the panel's hit-tested graphics off while a run is started, back on when it is not.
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
  std::vector<engine::Ref<engine::ui::Graphic>> touchAreasOff;  // turned off while a run is started
  bool takesTouches = true;
};

}  // namespace Orvane
