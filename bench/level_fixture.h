#pragma once
// The bench levels (bench/bench_levels.h) running in a World, for the benchmarks and for
// counting instructions per step under callgrind (bench/level_steps.cpp).
//
//   benchfixture::Track track(2000);        // the 2,000-zone track scrolling past a bare body
//   for (int i = 0; i < 100; ++i) track.Step();
//
// Both kinds step exactly one fixed step (0.02 s) per frame, and put the track back to its
// start before it reaches its end marker, so that a long measurement keeps scrolling. Floor is
// their baseline.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene/world.h"
#include "tests/support/temp_assets.h"

namespace Orvane {
class BarrierLayer;
class ReferencePlayer;
}  // namespace Orvane

namespace benchfixture {

/// The level's track as the game builds and scrolls it (BarrierLayer: the barrier templates,
/// the scrolling step and its progress post on the event bus) past a character-sized dynamic
/// collider that nothing listens to: what the engine alone does for a running level. Created
/// with every gold item placed.
class Track {
 public:
  explicit Track(int zones);
  ~Track();
  void Step();
  engine::World& world() { return *world_; }

 private:
  testsupport::TempAssets data_;
  std::unique_ptr<engine::World> world_;
  Orvane::BarrierLayer* layer_ = nullptr;
  int zones_;
};

/// The whole play field with the real character on the level, prepared and started as
/// simulate does it and played by the reference player, which decides before every frame.
/// Created with every gold item placed. The character switches off each boss cue it passes;
/// back at the start, the cues are on again, so every lap has its boss attacks.
class PlayedLevel {
 public:
  explicit PlayedLevel(int zones);
  ~PlayedLevel();
  void Step();
  engine::World& world() { return *world_; }
  /// Boss attacks begun since the level started.
  int attacksBegun() const;

 private:
  testsupport::TempAssets data_;
  std::unique_ptr<engine::World> world_;
  std::unique_ptr<Orvane::ReferencePlayer> bot_;
  Orvane::BarrierLayer* layer_ = nullptr;
  std::vector<engine::Ref<engine::SceneObject>> cues_;  // every barrier's "BossShow" zone
  int zones_;
};

/// The least a step of Track must do, without a World: the track's offset moved by the same
/// distance per step, the character's box mapped into the track's space, the zones (the boxes
/// of the level's colliders in the track's space, sorted by their left edge) searched for those
/// it overlaps, and the begins and ends counted against the last step's. It counts the same
/// events as the Track of the same level.
class Floor {
 public:
  explicit Floor(int zones);
  void Step();
  /// Begins and ends so far.
  long events() const { return events_; }

 private:
  struct Box {
    float lo, hi, minY, maxY;
    float reach;  // the furthest right edge of this zone and those sorted before it
  };

  int zones_;
  float x_ = 0, perStep_ = 0;
  std::vector<Box> zonesBoxes_, character_;
  std::vector<float> lows_;  // zonesBoxes_' left edges, for the search
  std::vector<std::uint32_t> now_, last_;
  long events_ = 0;
};

/// The World options of a bench level run: the bench levels in front of the game fixtures.
engine::WorldOptions LevelOptions(const testsupport::TempAssets& data);

}  // namespace benchfixture
