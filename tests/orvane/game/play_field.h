#pragma once
// The play-field scene of tests/fixtures/game (Scenes/Game) in a headless World, with helpers
// to run it: the run flags, the character and the boss, panels that came up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/scene/world.h"
#include "engine/ui/event_system.h"
#include "orvane/core/event_bus.h"
#include "orvane/data/user_manager.h"
#include "orvane/game/boss_layer.h"
#include "orvane/game/game_layer.h"
#include "orvane/game/game_manager.h"
#include "orvane/game/player.h"
#include "orvane/register.h"
#include "tests/orvane/temp_data_dir.h"
#include "tests/support/temp_assets.h"

namespace playfield {

constexpr float kFrame = 1.0f / 60.0f;

/// Every IS_BOSS_ATK post while alive, with the game time it was posted at.
class AttackLog : public Orvane::Subscriber {
 public:
  struct Post {
    bool isATK;
    double time;
  };
  explicit AttackLog(const engine::World& world) : world_(world) { Orvane::EventBus::Instance().Register(*this); }
  ~AttackLog() override { Orvane::EventBus::Instance().UnRegister(*this); }
  AttackLog(const AttackLog&) = delete;
  AttackLog& operator=(const AttackLog&) = delete;

  void OnAttack(bool isATK) { posts.push_back({isATK, world_.time().time}); }
  std::vector<Post> posts;

 protected:
  void DeclareHandlers(Orvane::HandlerTable& table) const override {
    table.On<&AttackLog::OnAttack>(Orvane::EventCMD::IS_BOSS_ATK);
  }

 private:
  const engine::World& world_;
};

/// Error lines of `log`, leaving out the plain numbers the level track writes for each
/// speed-change barrier it builds.
inline std::size_t Errors(const engine::LogCapture& log) {
  std::size_t n = 0;
  for (const engine::LogLine& l : log.Lines())
    if (l.level == engine::LogLevel::Error && l.text.find_first_not_of("0123456789.-") != std::string::npos) ++n;
  return n;
}

inline void ResetRunFlags() {
  Orvane::GameManager::isStart = false;
  Orvane::GameManager::isMove = false;
}

class PlayFieldTest : public ::testing::Test {
 public:  // the helpers are used by table rows too
  PlayFieldTest() : world(Options()) {
    ResetRunFlags();
    Orvane::RegisterTypes(world.types());
  }
  ~PlayFieldTest() override { ResetRunFlags(); }

  /// Loads the play field and runs its first frame (the layers load the character and the
  /// boss). `unlocked` is the profile's unlocked level index; 1 is the guided first level.
  void Load(int unlocked = 2) {
    Orvane::UserManager::Instance().SetUnlockLevelIndex(unlocked);
    ASSERT_TRUE(world.LoadScene("Scenes/Game"));
    world.Frame(kFrame);
    ASSERT_NE(CurPlayer(), nullptr);
  }

  Orvane::GameManager& manager() { return Orvane::GameManager::Instance(); }
  Orvane::GameLayer& field() { return *world.Find("LayerList")->GetComponent<Orvane::GameLayer>(); }
  Orvane::RoleLayer& roleLayer() { return *field().RoleLayer(); }
  Orvane::BossLayer& bossLayer() { return *field().BossLayer(); }
  Orvane::Player* CurPlayer() {
    engine::SceneObject* list = world.Find("LayerList");
    Orvane::GameLayer* f = list ? list->GetComponent<Orvane::GameLayer>() : nullptr;
    return f && f->RoleLayer() ? f->RoleLayer()->CurPlayer() : nullptr;
  }
  Orvane::Player& player() { return *CurPlayer(); }
  engine::Animator& roleAnimator() { return *player().RoleAnimator(); }

  /// The main screen's start button: the run starts moving.
  void StartRun() {
    Orvane::GameManager::isStart = true;
    Orvane::GameManager::isMove = true;
    Orvane::EventBus::Instance().Post(Orvane::EventCMD::IS_GAME_PAUSH, Orvane::RoleState::Normal);
  }
  /// The revive panel's reply: the run moves again and the character revives.
  void Revive() {
    Orvane::GameManager::isStart = true;
    Orvane::GameManager::isMove = true;
    Orvane::EventBus::Instance().Post(Orvane::EventCMD::IS_GAME_PAUSH, Orvane::RoleState::Resurgence);
  }
  void Attack(bool on) { Orvane::EventBus::Instance().Post(Orvane::EventCMD::IS_BOSS_ATK, on); }
  /// A finger down or up on the game screen (where no UI element is), queued on the real
  /// pointer path: the next frame's UI phase delivers it.
  void QueueTouch(bool down) {
    const auto at = engine::ui::EventSystem::Of(world).FindUncoveredPoint();
    ASSERT_TRUE(at.has_value()) << "the UI covers the whole screen";
    world.input().QueuePointer({down ? engine::PointerPhase::Down : engine::PointerPhase::Up, *at});
  }

  /// A zone named `name` with a trigger collider, as a barrier's child when `barrier` is
  /// given; placed far from the character so that only direct calls reach it.
  engine::BoxCollider2D& Zone(const std::string& name, engine::SceneObject* barrier = nullptr) {
    engine::SceneObject& zone = world.CreateObject(name, barrier);
    if (!barrier) zone.transform().SetLocalPosition({100, 0, 0});
    return zone.AddComponent<engine::BoxCollider2D>();
  }
  /// A zone named `name` whose trigger collider covers the character: the next fixed step
  /// begins a real contact with it.
  engine::SceneObject& ZoneOnCharacter(const std::string& name) {
    engine::SceneObject& zone = world.CreateObject(name);
    zone.transform().SetPosition(player().transform().position());
    zone.AddComponent<engine::BoxCollider2D>().SetSize({4, 4});
    return zone;
  }
  /// A barrier root far from the character.
  engine::SceneObject& Barrier(const std::string& name) {
    engine::SceneObject& root = world.CreateObject(name);
    root.transform().SetLocalPosition({100, 0, 0});
    return root;
  }
  void Begin(engine::BoxCollider2D& zone) { player().OnTriggerBegin(zone); }
  void End(engine::BoxCollider2D& zone) { player().OnTriggerEnd(zone); }
  /// Touches an "Enter" zone and passes it: the character is safe afterwards (from unsafe).
  void PassEnter() { End(Zone("Enter")); }

  bool Shown(const char* panel) const { return world.Find(panel) != nullptr; }
  void Run(double seconds) { world.RunFor(seconds, kFrame); }
  /// Runs frames until `offset` game seconds after `start` have passed.
  void RunUntil(double start, double offset) {
    while (world.time().time < start + offset - 1e-9) world.Frame(kFrame);
  }
  double now() const { return world.time().time; }

  Orvane::testing::TempDataDir data;
  testsupport::TempAssets overlay;  // in front of the fixtures: a test's own variants of content
  engine::World world;

 private:
  engine::WorldOptions Options() const {
    return engine::WorldOptions{.assetRoots = {overlay.root(), ORVANE_FIXTURES "/game", ORVANE_FIXTURES "/stub-panels"},
                                .dataDir = data.path()};
  }
};

}  // namespace playfield
