#include "bench/level_fixture.h"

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

const std::filesystem::path kSource = std::filesystem::path(__FILE__).parent_path().parent_path();
// The game's fixture content (barriers, play field) with the shipped screens over it, as the
// simulate tests play it.
const std::filesystem::path kRoots[] = {kSource / "tests" / "fixtures" / "screens",
                                        kSource / "tests" / "fixtures" / "game", kSource / "Assets" / "Resources"};

// The bench levels, written once for the whole process.
const std::filesystem::path& LevelRoot() {
  static const testsupport::TempAssets root;
  static const bool written = [] {
    for (int zones : benchlevels::kSizes) benchlevels::WriteBenchLevel(root.root(), zones);
    return true;
  }();
  (void)written;
  return root.root();
}

/// Puts the track back to its start before it reaches its end marker; true when it did.
bool Wrap(Orvane::BarrierLayer& layer, int zones) {
  if (layer.transform().localPosition().x >= -(benchlevels::EndPosition(zones) - 10)) return false;
  layer.transform().SetLocalPosition({0, 0, 0});
  return true;
}

constexpr int kGoldPlaced = 150;  // frames until every gold item is on the track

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
  for (std::size_t i = 0; i < track.childCount(); ++i)
    if (engine::SceneObject* cue = track.child(i)->Find("BossShow")) cues_.push_back(cue->ref());
  for (int i = 0; i < kGoldPlaced; ++i) Step();
}

PlayedLevel::~PlayedLevel() {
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

int PlayedLevel::attacksBegun() const { return bot_->attacksBegun(); }

}  // namespace benchfixture
