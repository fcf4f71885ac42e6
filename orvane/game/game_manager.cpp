/*
 * Holds the state of a run and prepares, pauses and leaves it, reaching the track and the boss
 * through the cached play field. Preparing a run clears its counters and flags, cancels result
 * panels still to come and resets the layers. A pause sets the world's time scale to 0, and
 * resuming puts the saved scale back.
 */
#include "orvane/game/game_manager.h"

#include "engine/scene/world.h"
#include "orvane/core/timer_manager.h"
#include "orvane/data/user_manager.h"
#include "orvane/game/barrier_layer.h"
#include "orvane/game/boss_layer.h"
#include "orvane/game/game_layer.h"
#include "orvane/ui/ui_manager.h"

namespace Orvane {

Orvane::GameLayer* GameManager::GameLayer() {
  // The qualified type is needed because inside this class the plain name GameLayer means the
  // method.
  return gameLayer.Get([&]() -> Orvane::GameLayer* {
    // A field still being destroyed is skipped, so a replacement made in the same frame is found.
    engine::SceneObject* root =
        world().FindIf([](const engine::SceneObject& o) { return o.name() == "LayerList" && !o.destroyPending(); });
    return root ? root->GetComponent<Orvane::GameLayer>() : nullptr;
  });
}

// Only prepares: isStart is left false, so touches are ignored until the run is started elsewhere.
void GameManager::GameStart() {
  isMove = false;
  isStart = false;
  reviveCount = false;
  moveSpeed = 1;
  levelGetGoleNum = 0;
  // A result panel still pending from the run that just ended would land on this new run.
  TimerManager::Instance().CancelCountdown(kShowWinPanel);
  TimerManager::Instance().CancelCountdown(kShowRevivePanel);
  GameLayerReset();
}

int GameManager::LevelGoldPlaced() {
  Orvane::GameLayer* field = GameLayer();
  const Orvane::BarrierLayer* track = field ? field->BarrierLayer() : nullptr;
  return track ? track->GoldPlaced() : 0;
}

void GameManager::LeaveRun() {
  // Must come before GameStart, whose layer reset lets a running boss cycle go on into the next
  // run.
  if (Orvane::GameLayer* field = GameLayer())
    if (Orvane::BossLayer* boss = field->BossLayer()) boss->StopCycle();
  GameStart();
}

bool GameManager::ResultPending() {
  // Existing creates no manager; without one, no panel can be pending.
  const TimerManager* timers = TimerManager::Existing();
  return timers && (timers->IsPending(kShowWinPanel) || timers->IsPending(kShowRevivePanel));
}

bool GameManager::CanPause() {
  // A pause is also allowed between the end of a run and its result panel, while that panel's
  // countdown is pending.
  if (IsPaused() || !(isStart || ResultPending())) return false;
  const UIManager* ui = UIManager::Existing();
  return !ui || ui->PopList().empty();
}

void GameManager::Pause() {
  // A second pause would save the scale 0 over the real one, and Resume would then leave the game
  // frozen.
  if (paused) return;
  paused = true;
  float& scale = world().time().timeScale;
  scaleBeforePause = scale;
  scale = 0;
}

void GameManager::Resume() {
  // Without a pause the saved scale may be stale and must not replace the current one.
  if (!paused) return;
  paused = false;
  world().time().timeScale = scaleBeforePause;
}

bool GameManager::IsPaused() {
  const GameManager* game = Existing();
  return game && game->paused;
}

std::string GameManager::WhyRunCannotStart() {
  Orvane::GameLayer* field = GameLayer();
  const Orvane::BarrierLayer* track = field ? field->BarrierLayer() : nullptr;
  // An empty answer means no known obstacle; it is also given when there is no field or track to
  // ask.
  if (!track || track->NoTrackReason().empty()) return {};
  return "Level " + std::to_string(UserManager::Instance().CurLevel()) + " cannot be played: " + track->NoTrackReason();
}

void GameManager::GameLayerReset() {
  if (Orvane::GameLayer* field = GameLayer()) field->ResetAllLayer();
}

// If no play field has been found yet, nothing moves and the callback is not called.
void GameManager::MoveLayerList(bool isUp, std::function<void()> callback) {
  // Uses the play field found by the last reset, without a new lookup.
  if (Orvane::GameLayer* field = gameLayer.Peek()) field->MoveByShowCapsulePanel(isUp, std::move(callback));
}

}  // namespace Orvane
