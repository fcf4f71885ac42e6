#pragma once
// RandomPlayer: the monkey's hands, an impatient player of the game in a World. Each frame it
// chooses, with seeded chances, what a finger and the keyboard do, and queues it on the
// World's input as the window would (the real pointer path):
//
//   Dice dice(seed);
//   RandomPlayer hands(world, dice, std::nullopt);      // nullopt: each advertisement's answer at random
//   if (hands.Act(dt, watch.SinceInPlay()) == RandomPlayer::Move::Quit) ...;  world.Frame(dt);
//
// - the game screen: presses and lifts a finger where no UI element is; for about two runs in
//   three it plays as the reference player does (simulate's "bot": holds in a shelter while the
//   boss threatens), otherwise it holds and lifts at random;
// - any element a click would reach (a button, a toggle: CheckClick) is clicked now and then,
//   also during a run (the pause button, more rarely; on the pause panel it mostly resumes),
//   and one click in five is tapped again a few frames later (before the game has answered the
//   first); scroll views and sliders are dragged;
// - Esc: closes the top pop-up, pauses a run, and on the idle main screen asks whether to quit:
//   the question's Yes, clicked as any button, ends the launch (Move::Quit); now and then the
//   player closes the game wherever it is (Move::Quit too);
// - a rewarded advertisement of the simulated host: while it plays the game gets nothing (the
//   window's overlay takes the pointer and lifts what was held); Esc or the skip button ends it
//   early; its answer is picked at random unless the outcome is fixed.
// When the game has been out of play for kWayOutSeconds (InvariantWatch::SinceInPlay), it stops
// playing at random and tries each way on in turn (a touch, Esc, every element a click
// reaches), so that only a real dead end lasts.
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "engine/input/input_record.h"
#include "engine/scene/cached.h"
#include "orvane/sdk/host_setup.h"

namespace engine {
class World;
class SceneObject;
}  // namespace engine

namespace Orvane {

class ReferencePlayer;
class SimulatedHostSDK;

/// Seeded chances: the same seed gives the same throws on every machine.
class Dice {
 public:
  explicit Dice(std::uint64_t seed) : gen_(seed) {}
  /// Uniform in [0, 1).
  double Uniform() { return static_cast<double>(gen_() >> 11) * 0x1.0p-53; }
  /// Uniform in [0, n); 0 when n <= 0.
  int Below(int n) { return n > 0 ? static_cast<int>(Uniform() * n) : 0; }
  /// True with the chance of an event of `perSecond` in `seconds`.
  bool Chance(double perSecond, double seconds) { return Uniform() < perSecond * seconds; }

 private:
  std::mt19937_64 gen_;
};

/// The elements a click would reach now (CheckClick holds), in tree order.
std::vector<engine::SceneObject*> ReachableClickTargets(engine::World& world);

class RandomPlayer {
 public:
  enum class Move { Play, Quit };
  static constexpr double kWayOutSeconds = 15;

  RandomPlayer(engine::World& world, Dice& dice, std::optional<AdOutcome> adOutcome);
  ~RandomPlayer();
  RandomPlayer(const RandomPlayer&) = delete;
  RandomPlayer& operator=(const RandomPlayer&) = delete;

  /// Chooses the coming frame's input and queues it; Quit when the player closes the game
  /// instead (nothing queued then). `sinceInPlay`: seconds of play the game has been away from
  /// play (InvariantWatch::SinceInPlay).
  Move Act(double frameSeconds, double sinceInPlay);
  /// What the coming frame gets from the player: the queued pointers and the keys pressed.
  std::vector<engine::InputRecord> FrameInput() const;
  int advertisements() const { return advertisements_; }

 private:
  struct Drag;
  void WhileAdPlays(double frameSeconds);
  void AtRunStart();
  void PlayGame(double frameSeconds);
  void PlayUi(double frameSeconds);
  void TryWayOut();
  bool PressEscape();  // false: the key would quit the game
  void PressGame();
  void LiftGame();
  void LiftAll();
  void ContinueDrag();
  void StartDrag(engine::SceneObject& target);

  engine::World& world_;
  Dice& dice_;
  std::optional<AdOutcome> adOutcome_;
  std::unique_ptr<ReferencePlayer> reference_;  // simulate's, for the careful runs
  engine::Cached<SimulatedHostSDK> host_;
  bool careful_ = false;
  bool wasStarted_ = false;
  bool adPlaying_ = false;
  bool gameFingerDown_ = false;
  bool escape_ = false;  // pressed for the coming frame
  std::unique_ptr<Drag> drag_;
  engine::Ref<engine::SceneObject> again_;  // a click to tap again
  int againIn_ = 0;                         // frames until then
  double nextWayOut_ = 0;  // game time of the next attempt at a way on
  int wayOutTurn_ = 0;
  int advertisements_ = 0;
};

}  // namespace Orvane
