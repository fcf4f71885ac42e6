/*
 * Sets up the bench levels and steps them three ways: the scrolling track alone, the whole play
 * field under the reference player, and a plain overlap count. Track and PlayedLevel build a World
 * from LevelOptions, run it through the gold placement, then advance one fixed frame per Step and
 * wrap the track after it. Floor borrows a Track in its constructor, copies its boxes and speed,
 * and from then on needs no World. GameManager's flags are static, so destroying one Track or
 * PlayedLevel also clears them for another still alive.
 */
#include "bench/level_fixture.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <string>

#include "bench/bench_levels.h"
#include "engine/base/log.h"
#include "engine/physics/physics.h"
#include "engine/time/time.h"
#include "orvane/data/user_manager.h"
#include "orvane/game/barrier_layer.h"
#include "orvane/game/game_manager.h"
#include "orvane/register.h"
#include "orvane/tools/simulate.h"

namespace benchfixture {
namespace {

// Taken from the compile-time path of this source, so the tree must still be there when the bench
// runs.
const std::filesystem::path kSource = std::filesystem::path(__FILE__).parent_path().parent_path();
// The game's fixture content (barriers, play field) with the shipped screens over it, as the
// simulate tests play it.
const std::filesystem::path kRoots[] = {kSource / "tests" / "fixtures" / "screens",
                                        kSource / "tests" / "fixtures" / "game", kSource / "Assets" / "Resources"};

// The bench levels, written once for the whole process.
const std::filesystem::path& LevelRoot() {
  static const testsupport::TempAssets root;
  // The static's initializer runs once, after root exists, so later fixtures reuse the files
  // already written.
  static const bool written = [] {
    for (int zones : benchlevels::kSizes) benchlevels::WriteBenchLevel(root.root(), zones);
    return true;
  }();
  (void)written;
  return root.root();
}

/// Puts the track back to its start before it reaches its end marker; true when it did.
bool Wrap(Orvane::BarrierLayer& layer, int zones) {
  // The track scrolls towards negative x. With an end position of 100 it goes back once x is below
  // -90, ten units short of the marker.
  if (layer.transform().localPosition().x >= -(benchlevels::EndPosition(zones) - 10)) return false;
  layer.transform().SetLocalPosition({0, 0, 0});
  return true;
}

// At 0.02 s a frame this is 3 s of game time.
constexpr int kGoldPlaced = 150;  // frames until every gold item is on the track

// Every enabled box collider of the World, in no particular order.
std::vector<const engine::Collider2D*> Colliders(engine::World& w) {
  std::vector<const engine::Collider2D*> out;
  std::vector<engine::SceneObject*> open;
  for (std::size_t i = 0; i < w.rootCount(); ++i) open.push_back(w.root(i));
  while (!open.empty()) {
    engine::SceneObject* o = open.back();
    open.pop_back();
    // Skipping an inactive object here also skips everything below it, as its children are never
    // pushed.
    if (!o->activeInHierarchy()) continue;
    for (auto* c : o->GetComponents<engine::BoxCollider2D>())
      if (c->isActiveAndEnabled()) out.push_back(c);
    for (std::size_t i = 0; i < o->childCount(); ++i) open.push_back(o->child(i));
  }
  return out;
}

}  // namespace

engine::WorldOptions LevelOptions(const testsupport::TempAssets& data) {
  engine::WorldOptions o{.assetRoots = {LevelRoot()}, .dataDir = data.root()};
  o.assetRoots.insert(o.assetRoots.end(), std::begin(kRoots), std::end(kRoots));
  return o;
}

Track::Track(int zones) : zones_(zones) {
  engine::SetLogEcho(false);  // every build logs its speed entries
  world_ = std::make_unique<engine::World>(LevelOptions(data_));
  Orvane::RegisterTypes(world_->types());
  Orvane::UserManager::Instance().SetCurLevel(zones);
  layer_ = world_->Instantiate("Prefabs/Field/BarrierLayer")->GetComponent<Orvane::BarrierLayer>();
  layer_->UpdateLayer();
  engine::SceneObject& character = world_->CreateObject("Character");
  auto& box = character.AddComponent<engine::BoxCollider2D>();
  box.SetSize({0.6f, 1.8f});
  box.SetOffset({0, 0.9f});
  character.AddComponent<engine::Rigidbody2D>();
  Orvane::GameManager::isStart = Orvane::GameManager::isMove = true;
  for (int i = 0; i < kGoldPlaced; ++i) Step();
}

Track::~Track() {
  // The World goes while the echo is still off, and the static flags are cleared because they
  // would outlive it.
  world_.reset();
  Orvane::GameManager::isStart = Orvane::GameManager::isMove = false;
  engine::SetLogEcho(true);
}

void Track::Step() {
  world_->Frame(engine::Time::kFixedStep);
  Wrap(*layer_, zones_);
}

PlayedLevel::PlayedLevel(int zones) : zones_(zones) {
  engine::SetLogEcho(false);
  world_ = std::make_unique<engine::World>(LevelOptions(data_));
  Orvane::RegisterTypes(world_->types());
  if (!world_->LoadScene(Orvane::kStartScene)) throw std::runtime_error("no start scene");
  bot_ = std::make_unique<Orvane::ReferencePlayer>(*world_);
  double begin = 0;
  std::string problem;
  if (!Orvane::StartLevel(*world_, {.level = zones, .frameSeconds = engine::Time::kFixedStep}, begin, problem))
    throw std::runtime_error(problem);
  layer_ = world_->Find("BarrierLayer")->GetComponent<Orvane::BarrierLayer>();
  const engine::SceneObject& track = layer_->object();
  // The cues are looked up once and kept as Refs, so Step can switch them on again without
  // searching and pass over any that are gone.
  for (std::size_t i = 0; i < track.childCount(); ++i)
    if (engine::SceneObject* cue = track.child(i)->Find("BossShow")) cues_.push_back(cue->ref());
  for (int i = 0; i < kGoldPlaced; ++i) Step();
}

PlayedLevel::~PlayedLevel() {
  // The player was built on the World, so it goes first.
  bot_.reset();
  world_.reset();
  Orvane::GameManager::isStart = Orvane::GameManager::isMove = false;
  engine::SetLogEcho(true);
}

void PlayedLevel::Step() {
  bot_->Act();
  world_->Frame(engine::Time::kFixedStep);
  if (Wrap(*layer_, zones_))
    for (const engine::Ref<engine::SceneObject>& cue : cues_)
      if (engine::SceneObject* o = cue.live()) o->SetActive(true);
}

Floor::Floor(int zones) : zones_(zones) {
  Track level(zones);
  engine::World& w = level.world();
  const engine::SceneObject& track = *w.Find("BarrierLayer");
  const float x = track.transform().localPosition().x;
  level.Step();
  perStep_ = x - track.transform().localPosition().x;
  x_ = track.transform().localPosition().x;
  // Only a pure shift can be undone by negating tx and ty, as done below; a turned or scaled track
  // would give wrong boxes.
  const engine::Affine2D toWorld = track.transform().worldPlacement();
  if (toWorld.a != 1 || toWorld.b != 0 || toWorld.c != 0 || toWorld.d != 1 || toWorld.tx != x_)
    throw std::logic_error("the floor takes the track's space for the world's, shifted");
  engine::Affine2D toTrack;
  toTrack.tx = -toWorld.tx, toTrack.ty = -toWorld.ty;
  engine::Affine2D up;  // the character stands still: its box moves into the track's space by -x
  up.ty = -toWorld.ty;
  for (const engine::Collider2D* c : Colliders(w)) {
    const bool onTrack = c->object().IsChildOf(track);
    const engine::Affine2D m = (onTrack ? toTrack : up) * c->transform().worldPlacement();
    // Starts inside out, so the first corner sets every bound; the four corners together give the
    // upright box around the collider.
    Box b{1e30f, -1e30f, 1e30f, -1e30f, 0};
    for (float dx : {-0.5f, 0.5f})
      for (float dy : {-0.5f, 0.5f}) {
        const engine::Vec3 p = m.Apply({c->offset().x + dx * c->boxSize().x, c->offset().y + dy * c->boxSize().y, 0});
        b.lo = std::min(b.lo, p.x), b.hi = std::max(b.hi, p.x);
        b.minY = std::min(b.minY, p.y), b.maxY = std::max(b.maxY, p.y);
      }
    (onTrack ? zonesBoxes_ : character_).push_back(b);
  }
  std::sort(zonesBoxes_.begin(), zonesBoxes_.end(), [](const Box& a, const Box& b) { return a.lo < b.lo; });
  // The running maximum never falls from left to right. Zones 0..5, 1..2 and 3..4 all get reach 5,
  // so a search at 4.5 walks back past the two short ones and still finds the first.
  float reach = -1e30f;
  for (Box& b : zonesBoxes_) {
    b.reach = reach = std::max(reach, b.hi);
    lows_.push_back(b.lo);
  }
  now_.reserve(64);
  last_.reserve(64);
}

void Floor::Step() {
  x_ -= perStep_;
  if (x_ < -(benchlevels::EndPosition(zones_) - 10)) x_ = 0;
  now_.clear();
  for (const Box& c : character_) {
    // With x_ at -20, a box from -0.3 to 0.3 becomes 19.7 to 20.3 on the track.
    const float lo = c.lo - x_, hi = c.hi - x_;
    // The zones beginning left of the box's right edge, walked back while one may reach it.
    std::size_t i = static_cast<std::size_t>(std::upper_bound(lows_.begin(), lows_.end(), hi) - lows_.begin());
    for (; i > 0 && zonesBoxes_[i - 1].reach >= lo; --i) {
      const Box& z = zonesBoxes_[i - 1];
      // upper_bound already ensures the zone begins at or before hi, so only its right edge and
      // height are left to test. Touching edges count as overlap.
      if (z.hi >= lo && z.minY <= c.maxY && c.minY <= z.maxY) now_.push_back(static_cast<std::uint32_t>(i - 1));
    }
  }
  // The walk back yields falling indices, while the merge below needs rising ones.
  std::sort(now_.begin(), now_.end());
  // Begins and ends: what is in one of the two sorted lists and not in the other.
  std::size_t i = 0, j = 0;
  // With 3 and 4 last time and 4 and 5 now, 3 ends, 4 stays and 5 begins: two events.
  while (i < now_.size() || j < last_.size()) {
    if (j == last_.size() || (i < now_.size() && now_[i] < last_[j]))
      ++i, ++events_;
    else if (i == now_.size() || last_[j] < now_[i])
      ++j, ++events_;
    else
      ++i, ++j;
  }
  // Swapping keeps both buffers' room, so a step allocates only when a list outgrows it.
  now_.swap(last_);
}

int PlayedLevel::attacksBegun() const { return bot_->attacksBegun(); }

}  // namespace benchfixture
