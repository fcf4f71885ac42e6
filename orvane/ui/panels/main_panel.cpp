/*
 * Runs the home screen from three sides: button listeners added in OnStart(), level events from
 * the bus, and OnUpdate() once a frame. A start press goes to StartRun(), which checks that a run
 * can start, raises GameManager's run flags and only then switches the look with
 * IsGameStart(true); GameOver() goes the other way, again flags first. The flags belong to
 * GameManager, so FollowRunForTouches() compares them with takesTouches, and TakeTouches() keeps
 * in touchAreasOff what it must switch on again. A widget getter may return null, and the code
 * then goes on without that widget.
 */
#include "orvane/ui/panels/main_panel.h"

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/scene/types.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "orvane/core/event_bus.h"
#include "orvane/core/saturating.h"
#include "orvane/core/timer_manager.h"
#include "orvane/data/user_manager.h"
#include "orvane/fx/audio_manager.h"
#include "orvane/fx/effect_manager.h"
#include "orvane/game/game_manager.h"
#include "orvane/ui/panel_name.h"
#include "orvane/ui/panels/level_event.h"
#include "orvane/ui/panels/number_label.h"
#include "orvane/ui/panels/pause_panel.h"
#include "orvane/ui/ui_manager.h"

namespace Orvane {
namespace {

void SetActive(engine::Component* c, bool active) {
  if (c) c->object().SetActive(active);
}

/// The hit-tested graphics of `o` and below it, inactive objects included, but none of `keep`'s
/// subtree.
void TouchAreas(engine::SceneObject& o, const engine::SceneObject* keep, std::vector<engine::ui::Graphic*>& out) {
  // Returning here also ends the recursion, so the kept object's children are spared along with
  // it.
  if (&o == keep) return;
  // Graphics that are already off are not collected, so restoring the list later cannot switch on
  // one that was off before the run.
  for (engine::ui::Graphic* g : o.GetComponents<engine::ui::Graphic>())
    if (g->raycastTarget()) out.push_back(g);
  for (std::size_t i = 0; i < o.childCount(); ++i) TouchAreas(*o.child(i), keep, out);
}

}  // namespace

// An open pop-up answers false before the main panel is looked at. After that, a panel that is
// missing from the map, gone or inactive all count as no main screen.
bool MainPanel::BackKeyQuits() {
  UIManager* ui = UIManager::Existing();
  if (!ui) return true;
  if (!ui->PopList().empty()) return false;
  const auto& panels = ui->CurScenePanel();
  const auto main = panels.find(PanelName::Main);
  return main == panels.end() || !main->second.live() || !main->second->object().activeInHierarchy();
}

void MainPanel::OnBackKey() {
  if (GameManager::CanPause()) {
    PausePanel::PauseRun();
    return;
  }
  // The visible start button alone is not enough: a started run or a result still pending also
  // rules out the quit question.
  engine::ui::Button* start = StartBtn();
  if (start && start->object().activeInHierarchy() && !GameManager::IsStart() && !GameManager::ResultPending())
    UIManager::Instance().ShowPanel(PanelName::Quit, 0);
}

engine::ui::Button* MainPanel::StartBtn() { return Child(_StartBtn, "StartBtn"); }

engine::ui::Button* MainPanel::LevelBtn() { return Child(_LevelBtn, "Level"); }

engine::ui::Text* MainPanel::LevelNumTXT() {
  // Goes through LevelBtn() so that the search starts at the button; without the button there is
  // no label either.
  return levelNumTXT.Get([this]() -> engine::ui::Text* {
    engine::ui::Button* level = LevelBtn();
    return level ? GetChildComponent<engine::ui::Text>("LevelNumTXT", &level->object()) : nullptr;
  });
}

engine::ui::Button* MainPanel::SettingBtn() {
  return _SettingBtn.Get([this]() -> engine::ui::Button* {
    engine::SceneObject* list = ButtonList();
    return list ? GetChildComponent<engine::ui::Button>("SettingBtn", list) : nullptr;
  });
}

engine::ui::Button* MainPanel::ClothesBtn() {
  return _ClothesBtn.Get([this]() -> engine::ui::Button* {
    engine::SceneObject* list = ButtonList();
    return list ? GetChildComponent<engine::ui::Button>("ClothesBtn", list) : nullptr;
  });
}

engine::Animator* MainPanel::TitleEffectAni() { return Child(_TitleEffectAni, "Title/titleEffect"); }

engine::SceneObject* MainPanel::ButtonList() {
  return _ButtonList.Get([this] { return GetChildTransform("ButtonList"); });
}

engine::ui::Text* MainPanel::CurLevelTXT() {
  return _CurLevelTXT.Get([this]() -> engine::ui::Text* {
    engine::ui::Slider* progress = LevelProgress();
    return progress ? GetChildComponent<engine::ui::Text>("CurLevelNum", &progress->object()) : nullptr;
  });
}

engine::ui::Text* MainPanel::NextLevelTXT() {
  return _NextLevelTXT.Get([this]() -> engine::ui::Text* {
    engine::ui::Slider* progress = LevelProgress();
    return progress ? GetChildComponent<engine::ui::Text>("NextLevelNum", &progress->object()) : nullptr;
  });
}

engine::ui::Slider* MainPanel::LevelProgress() { return Child(_LevelProgress, "LevelProgress"); }

engine::SceneObject* MainPanel::Notice() {
  return notice.Get([this] { return GetChildTransform("Notice"); });
}

engine::ui::Text* MainPanel::NoticeTXT() {
  return noticeTXT.Get([this]() -> engine::ui::Text* {
    engine::SceneObject* holder = Notice();
    return holder ? GetChildComponent<engine::ui::Text>("NoticeTXT", holder) : nullptr;
  });
}

engine::ui::Button* MainPanel::PauseBtn() { return Child(pauseBtn, "PauseBtn"); }

void MainPanel::ShowNotice(const std::string& text) {
  engine::SceneObject* holder = Notice();
  if (!holder) return;
  // With an empty text the label is not even looked up: it keeps its old words and only the holder
  // is hidden.
  if (engine::ui::Text* label = text.empty() ? nullptr : NoticeTXT()) label->SetText(text);
  holder->SetActive(!text.empty());
}

void MainPanel::UpdateUserInfo() {
  LevelChange(UserManager::Instance().CurLevel());
  UpdateGoldTXT();
}

// The flags drop before the look changes, because IsGameStart() reads IsStart() again to decide
// about touches.
void MainPanel::GameOver() {
  GameManager::SetIsStart(false);
  GameManager::SetIsMove(false);
  IsGameStart(false);
}

void MainPanel::IsGameStart(bool isStart) {
  // Follows GameManager's flag and not `isStart`, so callers must set the flag first; otherwise
  // the touch areas would keep the previous state until a later frame.
  FollowRunForTouches();
  SetActive(StartBtn(), !isStart);
  SetActive(PauseBtn(), isStart);
  if (engine::SceneObject* list = ButtonList()) list->SetActive(!isStart);
  if (!isStart) {
    ShowTitleEffect(true);
    return;
  }
  EffectManager::Instance().SetRain2DIntensity(0.13f, 0.5f);
  if (engine::Animator* title = TitleEffectAni()) title->SetTrigger("IsTrigger");
  SendLevelEvent("StarGame_");
  // The panel may be gone when the timer fires, hence the weak handle: the callback then does
  // nothing.
  TimerManager::Instance().VPInvoke(1, "TitleEffectHide", [self = refAs<MainPanel>()] {
    if (MainPanel* panel = self.live()) panel->ShowTitleEffect(false);
  });
}

void MainPanel::ShowTitleEffect(bool isShow) { SetActive(TitleEffectAni(), isShow); }

void MainPanel::LevelChange(int num) {
  ShowNotice("");  // it spoke of the level before
  SetNumber(LevelNumTXT(), num);
  SetNumber(CurLevelTXT(), num);
  // Level 4 reads 4 on the button and as current, and 5 here. A plain num + 1 would be undefined
  // at the largest int.
  SetNumber(NextLevelTXT(), SaturatingAdd(num, 1));
}

void MainPanel::LevelProgressChange(float progress) {
  if (engine::ui::Slider* slider = LevelProgress()) slider->SetValue(progress);
}

void MainPanel::DeclareHandlers(HandlerTable& table) const {
  // This override replaces the base's version, so without this call the base's own handlers would
  // be missing from the table.
  BaseByGold::DeclareHandlers(table);
  table.On<&MainPanel::LevelChange>(EventCMD::LEVEL_CHANGE);
  table.On<&MainPanel::LevelProgressChange>(EventCMD::LEVEL_PROGRESS);
}

void MainPanel::OnStart() {
  EffectManager& effects = EffectManager::Instance();
  effects.SetVignetteByTween(true, 1);
  effects.SetVignetteByTween(true, 1, 0.1f);
  // The listeners reach the panel through a weak handle: a button may outlive it in a frame.
  if (engine::ui::Button* start = StartBtn())
    start->onClick.AddListener([self = refAs<MainPanel>()] {
      if (MainPanel* panel = self.live()) panel->StartRun();
    });
  if (engine::ui::Button* setting = SettingBtn())
    setting->onClick.AddListener([] { UIManager::Instance().ShowPanel(PanelName::Setting, 0); });
  if (engine::ui::Button* pause = PauseBtn()) pause->onClick.AddListener([] { PausePanel::PauseRun(); });
  // The level select and the wardrobe only between runs, and not while a result panel is to
  // come: a level chosen then threw the win (or the revive) away, a panel opened then came back
  // over the next run.
  auto betweenRuns = [](const char* panel) {
    // Captures only the pointer, so the name must outlive the listener. The run state is tested at
    // each press, not when the listener is added.
    return [panel] {
      if (!GameManager::IsStart() && !GameManager::IsMove() && !GameManager::ResultPending())
        UIManager::Instance().ShowPanel(panel, 0);
    };
  };
  if (engine::ui::Button* level = LevelBtn()) level->onClick.AddListener(betweenRuns(PanelName::Level));
  if (engine::ui::Button* clothes = ClothesBtn()) clothes->onClick.AddListener(betweenRuns(PanelName::Clothes));
  // The order matters: the run is set up first, then the labels are filled, and GameOver() comes
  // after both so that the screen opens with the run flags down and the idle look on.
  GameManager::Instance().GameStart();
  UIManager::Instance().HidePanel(PanelName::Loading, true, 0);
  UpdateUserInfo();
  GameOver();
  AudioManager::Instance().PlayBGM();
}

// The two values are opposites while in step, so equality means a change was missed. When a run
// starts, true == true calls TakeTouches(false); the next frame compares true with false and does
// nothing.
void MainPanel::FollowRunForTouches() {
  // The run flags change in many places (a death, the end, a revive): followed every frame too.
  if (GameManager::IsStart() == takesTouches) TakeTouches(!GameManager::IsStart());
}

void MainPanel::TakeTouches(bool take) {
  takesTouches = take;
  if (take) {
    // The handles may have lost their graphics during the run, so each is checked before use.
    for (const engine::Ref<engine::ui::Graphic>& g : touchAreasOff)
      if (engine::ui::Graphic* graphic = g.get()) graphic->SetRaycastTarget(true);
    // Emptied so that the next run's list starts fresh and holds only what that run switched off.
    touchAreasOff.clear();
    return;
  }
  std::vector<engine::ui::Graphic*> areas;
  // The pause button is the one element of the heads-up display a run's finger can press.
  engine::ui::Button* pause = PauseBtn();
  // Without a pause button nothing is spared, and every hit-tested graphic of the panel goes off.
  TouchAreas(object(), pause ? &pause->object() : nullptr, areas);
  for (engine::ui::Graphic* g : areas) {
    g->SetRaycastTarget(false);
    // Kept as a handle and not as a raw pointer, since the list is held for the whole run and a
    // graphic may be destroyed meanwhile.
    touchAreasOff.push_back(g->refAs<engine::ui::Graphic>());
  }
}

void MainPanel::OnUpdate() {
  FollowRunForTouches();
  const engine::Input& input = world().input();
  // No check is needed here: PauseRun() itself asks CanPause().
  if (input.GetKeyDown(engine::Key::Pause)) PausePanel::PauseRun();
  if (!input.GetKeyDown(engine::Key::A) || GameManager::IsPaused()) return;  // paused: time is the pause's
  float& scale = world().time().timeScale;
  // Any scale other than exactly 1 goes back to 1, so 1 becomes 0.1 and the next press gives 1
  // again.
  scale = scale == 1 ? 0.1f : 1;
}

void MainPanel::StartRun() {
  // Tested before anything is changed, so a refused start leaves flags, pop-ups and look as they
  // were.
  if (const std::string why = GameManager::Instance().WhyRunCannotStart(); !why.empty()) {
    engine::LogError(why);
    ShowNotice(why);
    return;
  }
  ShowNotice("");
  // A pop-up still to come back (the wardrobe, 0.6 s after the shop opened from it closed) would
  // come back over the moving run.
  UIManager::Instance().DropPopupsBut("");
  // Both flags are up before the event is posted and the look changes: a handler that reads them
  // finds the run started, and IsGameStart() switches the touch areas off at once.
  GameManager::SetIsStart(true);
  GameManager::SetIsMove(true);
  EventBus::Instance().Post(EventCMD::IS_GAME_PAUSH, RoleState::Normal);
  IsGameStart(true);
}

void MainPanel::Register(engine::ComponentTypes& types) {
  // Builds on BaseByGold's registration, which RegisterPanelTypes() therefore makes earlier.
  types.Register<MainPanel>("MainPanel").Inherits<BaseByGold>(types);
}

}  // namespace Orvane
