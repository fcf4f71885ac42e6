#pragma once
// GameManager: the state of the current run, read by every scrolling and acting object.
//
// Run state (isStart, isMove): Idle (false, false), Running (true, true), Held (true, false),
// Dead (false, as before). moveSpeed scales all scrolling: 1 normally, a speed zone's factor,
// 0 while the first-level guide holds the track.
//
// A pause stops game time (the World's time scale 0): the track, the boss, the timers, the
// result panels to come and every animation stand still, and the game screen hears no touch,
// so the run goes on exactly as the pause found it (a held run stays held until a finger is
// lifted again). The pause panel pauses while it is shown.
#include <functional>
#include <string>

#include "engine/scene/cached.h"
#include "orvane/core/singleton.h"

namespace Orvane {

class GameLayer;

class GameManager : public MonoSingleton<GameManager> {
 public:
  /// The timer tags of the result panels a run's end brings three seconds later.
  static constexpr const char* kShowWinPanel = "ShowWinPanel";
  static constexpr const char* kShowRevivePanel = "ShowRevivePanel";

  static inline bool isMove = false;   // no finger held
  static inline bool isStart = false;  // a run is in progress

  static bool IsMove() { return isMove; }
  static void SetIsMove(bool v) { isMove = v; }
  static bool IsStart() { return isStart; }
  static void SetIsStart(bool v) { isStart = v; }

  float MoveSpeed() const { return moveSpeed; }
  void SetMoveSpeed(float v) { moveSpeed = v; }
  bool ReviveCount() const { return reviveCount; }
  void SetReviveCount(bool v) { reviveCount = v; }
  int LevelGetGoleNum() const { return levelGetGoleNum; }
  void SetLevelGetGoleNum(int v) { levelGetGoleNum = v; }
  /// The gold items the current run's track places (0 without a play field).
  int LevelGoldPlaced();

  /// The play field on the active object "LayerList"; looked up again once destroyed.
  Orvane::GameLayer* GameLayer();

  /// Prepares a new run: flags off, revive unused, speed 1, no gold; drops result panels still
  /// pending from the previous run; resets the play field.
  void GameStart();
  /// A run left before its end (the pause panel's Restart and Home): what it set going that
  /// would reach the next run (the boss's cycle) stops, then GameStart().
  void LeaveRun();
  /// The run has ended and its result panel is still to come: the win panel in the 3 s after
  /// the end, the revive (or failed) panel in the 3 s after a death.
  static bool ResultPending();
  /// Whether a pause is possible now: a run is in play (started, moving or held, also while the
  /// guide holds it; or ended with its result still to come), no pop-up is up (a result screen
  /// covering its own count-down) and the game is not paused already.
  static bool CanPause();
  /// Stops game time, keeping the time scale it had (slow motion too) for Resume. Twice is once.
  void Pause();
  /// Game time runs again at the scale it had before Pause; nothing when not paused.
  void Resume();
  static bool IsPaused();

  /// Why the prepared run cannot start ("Level 0 cannot be played: no usable level
  /// configuration at or below Config/Level/00000"); empty when it can, or when there is no play
  /// field (the run state then works on its own).
  std::string WhyRunCannotStart();
  void GameLayerReset();
  /// Slides the play field up or back; `callback` (may be empty) runs when the slide ends.
  void MoveLayerList(bool isUp, std::function<void()> callback);

  bool reviveCount = false;
  float moveSpeed = 1;
  int levelGetGoleNum = 0;

 private:
  engine::Cached<Orvane::GameLayer> gameLayer;
  bool paused = false;
  float scaleBeforePause = 1;
};

}  // namespace Orvane
