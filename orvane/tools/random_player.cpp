#include "orvane/tools/random_player.h"

#include "engine/input/pointer.h"
#include "engine/scene/cached.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/gestures.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "orvane/game/game_manager.h"
#include "orvane/sdk/sdk_manager.h"
#include "orvane/sdk/simulated_host_sdk.h"
#include "orvane/tools/fingers.h"
#include "orvane/tools/script_run.h"
#include "orvane/tools/simulate.h"
#include "orvane/ui/panel_name.h"
#include "orvane/ui/panels/main_panel.h"
#include "orvane/ui/ui_manager.h"

namespace Orvane {
namespace {

constexpr int kDragSteps = 10;  // frames a drag takes, as a script's drag

// How often, per game second, the impatient player does each thing.
constexpr double kPressPerSecond = 1.0;  // a finger down on the game screen (random runs)
constexpr double kLiftPerSecond = 2.0;   // ... and up again
constexpr double kClickPerSecond = 0.8;
constexpr double kDragPerSecond = 0.2;
constexpr double kEscapePerSecond = 0.06;
constexpr double kSkipPerSecond = 0.25;  // the skip button of a playing advertisement
constexpr double kClosePerSecond = 0.005;  // the game closed, wherever the player is
constexpr double kCarefulShare = 0.65;   // runs played as the reference player
constexpr double kDoubleTapShare = 0.2;  // clicks tapped again a few frames later, impatiently
constexpr int kDoubleTapFrames = 12;     // ... within this many frames
constexpr double kWayOutEvery = 1.0;     // seconds of play between attempts at a way on
constexpr double kPausePerSecond = 0.03;  // the pause button during a run (its only button)
constexpr double kResumeShare = 0.9;      // on the pause panel: Resume, else any of its buttons

constexpr AdOutcome kOutcomes[] = {AdOutcome::Success, AdOutcome::Failure, AdOutcome::Never};

bool HasClickHandler(const engine::SceneObject& o) {
  for (std::size_t i = 0; i < o.componentCount(); ++i) {
    const engine::Component* c = o.component(i);
    if (c->enabled() && dynamic_cast<const engine::PointerClickHandler*>(c)) return true;
  }
  return false;
}

template <class Visit>
void WalkActive(engine::SceneObject& o, const Visit& visit) {
  visit(o);
  for (std::size_t i = 0; i < o.childCount(); ++i)
    if (engine::SceneObject* child = o.child(i); child->activeSelf() && !child->destroyPending())
      WalkActive(*child, visit);
}

template <class Visit>
void WalkCanvases(engine::World& world, const Visit& visit) {
  for (engine::ui::Canvas* canvas : engine::ui::EventSystem::Of(world).canvases())
    if (canvas->isRoot()) WalkActive(canvas->object(), visit);
}

/// The scroll views and sliders a pointer down at their centre would reach.
std::vector<engine::SceneObject*> ReachableDragTargets(engine::World& world) {
  std::vector<engine::SceneObject*> targets;
  const engine::ui::EventSystem& events = engine::ui::EventSystem::Of(world);
  WalkCanvases(world, [&](engine::SceneObject& o) {
    if (!o.GetComponent<engine::ui::ScrollRect>() && !o.GetComponent<engine::ui::Slider>()) return;
    const std::optional<engine::Vec2> centre = engine::ui::ScreenCenter(o);
    const engine::SceneObject* hit = centre ? events.Raycast(*centre) : nullptr;
    if (hit && (hit == &o || hit->IsChildOf(o))) targets.push_back(&o);
  });
  return targets;
}

engine::Vec2 ScreenSize(engine::World& world) {
  const engine::ScreenSize s = world.platform().screen;
  if (s.empty()) return engine::ui::Canvas::kDefaultReferenceResolution;  // headless
  return {static_cast<float>(s.width), static_cast<float>(s.height)};
}

}  // namespace

std::vector<engine::SceneObject*> ReachableClickTargets(engine::World& world) {
  std::vector<engine::SceneObject*> targets;
  WalkCanvases(world, [&](engine::SceneObject& o) {
    if (HasClickHandler(o) && engine::ui::CheckClick(world, o).ok) targets.push_back(&o);
  });
  return targets;
}

struct RandomPlayer::Drag {
  engine::Vec2 start, delta;
  int step = 0;
};

RandomPlayer::RandomPlayer(engine::World& world, Dice& dice, std::optional<AdOutcome> adOutcome)
    : world_(world), dice_(dice), adOutcome_(adOutcome), reference_(std::make_unique<ReferencePlayer>(world)) {}

RandomPlayer::~RandomPlayer() = default;

RandomPlayer::Move RandomPlayer::Act(double frameSeconds, double sinceInPlay) {
  escape_ = false;
  if (world_.time().frameCount == 0) return Move::Play;  // nothing is shown before the first frame
  if (world_.platform().quitRequested) return Move::Quit;  // the quit question answered yes
  // The window closed at any moment (also during an advertisement), unless the player is
  // looking for a way on.
  if (sinceInPlay < kWayOutSeconds && dice_.Chance(kClosePerSecond, frameSeconds)) return Move::Quit;
  WhileAdPlays(frameSeconds);
  if (adPlaying_) return Move::Play;
  if (GameManager::IsStart() && !wasStarted_) AtRunStart();
  wasStarted_ = GameManager::IsStart();

  if (sinceInPlay >= kWayOutSeconds) {
    if (ScriptTime(world_) >= nextWayOut_) {
      nextWayOut_ = ScriptTime(world_) + kWayOutEvery;
      TryWayOut();
    }
    if (escape_ && !PressEscape()) return Move::Quit;
    return Move::Play;
  }
  PlayGame(frameSeconds);
  PlayUi(frameSeconds);
  if (dice_.Chance(kEscapePerSecond, frameSeconds)) {
    escape_ = true;
    if (!PressEscape()) return Move::Quit;
  }
  return Move::Play;
}

void RandomPlayer::WhileAdPlays(double frameSeconds) {
  SimulatedHostSDK* host = host_.Get([&]() -> SimulatedHostSDK* {
    engine::SceneObject* o = world_.Find(SDKManager::kObjectName);
    return o ? o->GetComponent<SimulatedHostSDK>() : nullptr;
  });
  const bool playing = host && host->AdSecondsLeft();
  if (playing && !adPlaying_) {
    // The advertisement comes up over the game: what the player held is lifted, and the host
    // is told how this one will end.
    ++advertisements_;
    LiftAll();
    const AdOutcome outcome = adOutcome_ ? *adOutcome_ : kOutcomes[dice_.Below(3)];
    world_.System<HostSetup>().adOutcome = outcome;
  }
  adPlaying_ = playing;
  // Esc is the overlay's skip button; the game hears neither.
  if (playing && dice_.Chance(kSkipPerSecond, frameSeconds)) host->SkipAd();
}

void RandomPlayer::AtRunStart() {
  LiftGame();
  careful_ = dice_.Uniform() < kCarefulShare;
}

void RandomPlayer::PlayGame(double frameSeconds) {
  if (careful_ && GameManager::IsStart()) {
    reference_->Act();
    return;
  }
  reference_->Release();  // a careful run over: its finger too
  if (!gameFingerDown_ && dice_.Chance(kPressPerSecond, frameSeconds))
    PressGame();
  else if (gameFingerDown_ && dice_.Chance(kLiftPerSecond, frameSeconds))
    LiftGame();
}

void RandomPlayer::PlayUi(double frameSeconds) {
  if (drag_) {
    ContinueDrag();
    return;
  }
  if (again_ && --againIn_ <= 0) {
    // The same element again, if a click still reaches it.
    if (engine::SceneObject* target = again_.live()) engine::ui::QueueClick(world_, *target, kUiFinger);
    again_.reset();
  } else if (dice_.Chance(GameManager::IsStart() && !GameManager::IsPaused() ? kPausePerSecond : kClickPerSecond,
                          frameSeconds)) {
    // A player pauses now and then, not at every click (in a run the pause button is the one to
    // press), and mostly goes on after a pause.
    const std::vector<engine::SceneObject*> targets = ReachableClickTargets(world_);
    if (targets.empty()) return;
    engine::SceneObject* pick = targets[dice_.Below(static_cast<int>(targets.size()))];
    if (UIManager::Instance().IsPanelShow(PanelName::Pause) && dice_.Uniform() < kResumeShare)
      for (engine::SceneObject* t : targets)
        if (t->name() == "ResumeBtn") pick = t;
    engine::SceneObject& target = *pick;
    engine::ui::QueueClick(world_, target, kUiFinger);
    if (dice_.Uniform() < kDoubleTapShare) {
      again_ = target.ref();
      againIn_ = 1 + dice_.Below(kDoubleTapFrames);
    }
  } else if (dice_.Chance(kDragPerSecond, frameSeconds)) {
    const std::vector<engine::SceneObject*> targets = ReachableDragTargets(world_);
    if (!targets.empty()) StartDrag(*targets[dice_.Below(static_cast<int>(targets.size()))]);
  }
}

void RandomPlayer::TryWayOut() {
  // In turn: the game's finger (down, then up), Esc, then every element a click reaches.
  if (drag_) return ContinueDrag();
  const std::vector<engine::SceneObject*> targets = ReachableClickTargets(world_);
  const int turn = wayOutTurn_++ % static_cast<int>(targets.size() + 2);
  if (turn == 0) {
    reference_->Release();
    gameFingerDown_ ? LiftGame() : PressGame();
  } else if (turn == 1) {
    escape_ = true;
  } else {
    engine::ui::QueueClick(world_, *targets[static_cast<std::size_t>(turn - 2)], kUiFinger);
  }
}

bool RandomPlayer::PressEscape() {
  // As in the window: on the idle main screen the key closes the game.
  if (MainPanel::BackKeyQuits()) {
    escape_ = false;
    return false;
  }
  world_.input().PressKey(engine::Key::Escape);
  return true;
}

void RandomPlayer::PressGame() {
  // Anywhere on the screen that the UI leaves free: a few places at random, else the first free
  // one from the centre out.
  const engine::ui::EventSystem& events = engine::ui::EventSystem::Of(world_);
  const engine::Vec2 screen = ScreenSize(world_);
  std::optional<engine::Vec2> at;
  for (int i = 0; i < 4 && !at; ++i) {
    const engine::Vec2 p{static_cast<float>(dice_.Uniform()) * screen.x,
                         static_cast<float>(dice_.Uniform()) * screen.y};
    if (!events.Raycast(p)) at = p;
  }
  if (!at) at = events.FindUncoveredPoint();
  if (!at) return;  // the UI covers the whole screen
  world_.input().QueuePointer({engine::PointerPhase::Down, *at, kGameFinger});
  gameFingerDown_ = true;
}

void RandomPlayer::LiftGame() {
  if (!gameFingerDown_) return;
  world_.input().QueuePointer({engine::PointerPhase::Up, engine::Vec2{0, 0}, kGameFinger});
  gameFingerDown_ = false;
}

void RandomPlayer::LiftAll() {
  LiftGame();
  reference_->Release();
  if (drag_) {
    world_.input().QueuePointer({engine::PointerPhase::Up, drag_->start + drag_->delta, kUiFinger});
    drag_.reset();
  }
}

void RandomPlayer::StartDrag(engine::SceneObject& target) {
  const engine::Vec2 screen = ScreenSize(world_);
  drag_ = std::make_unique<Drag>();
  drag_->start = *engine::ui::ScreenCenter(target);
  drag_->delta = {static_cast<float>(dice_.Uniform() - 0.5) * 0.4f * screen.x,
                  static_cast<float>(dice_.Uniform() - 0.5) * 1.2f * screen.y};
  world_.input().QueuePointer({engine::PointerPhase::Down, drag_->start, kUiFinger});
}

void RandomPlayer::ContinueDrag() {
  Drag& d = *drag_;
  ++d.step;
  const engine::Vec2 at = d.start + d.delta * (static_cast<float>(d.step) / kDragSteps);
  world_.input().QueuePointer({engine::PointerPhase::Move, at, kUiFinger});
  if (d.step < kDragSteps) return;
  world_.input().QueuePointer({engine::PointerPhase::Up, at, kUiFinger});
  drag_.reset();
}

std::vector<engine::InputRecord> RandomPlayer::FrameInput() const {
  std::vector<engine::InputRecord> input;
  for (const engine::PointerEvent& p : world_.input().queuedPointers()) input.emplace_back(p);
  if (escape_) input.emplace_back(engine::Key::Escape);
  return input;
}

}  // namespace Orvane
