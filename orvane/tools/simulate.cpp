#include "orvane/tools/simulate.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <optional>
#include <ostream>

#include "engine/cached.h"
#include "engine/ui/event_system.h"
#include "engine/world.h"
#include "orvane/core/event_bus.h"
#include "orvane/data/user_manager.h"
#include "orvane/fx/effect_manager.h"
#include "orvane/game/game_manager.h"
#include "orvane/game/player.h"
#include "orvane/register.h"
#include "orvane/tools/run_watch.h"
#include "orvane/ui/panel_name.h"
#include "orvane/ui/ui_manager.h"

namespace Orvane {
namespace {

/// Watches the boss on the bus: a threat runs from the boss showing up until its attack ends.
class BossWatch : public Subscriber {
 public:
  BossWatch() { EventBus::Instance().Register(*this); }
  ~BossWatch() override { EventBus::Instance().UnRegister(*this); }
  int threats = 0;  // cycles shown and not yet over (two cycles may overlap)

  void BossShow(bool) { ++threats; }
  void BossAttack(bool isATK) {
    if (!isATK && threats > 0) --threats;
  }

 protected:
  void DeclareHandlers(HandlerTable& table) const override {
    table.On<&BossWatch::BossShow>(EventCMD::IS_BOSS_SHOW);
    table.On<&BossWatch::BossAttack>(EventCMD::IS_BOSS_ATK);
  }
};

/// Touches the game screen the way a finger does: a pointer queued where no UI element is, so
/// the UI event system hands it to GameInput in the next frame.
class Finger {
 public:
  explicit Finger(engine::World& world) : world_(world) {}
  bool down() const { return down_; }
  void Press() { Send(true); }
  void Lift() { Send(false); }

 private:
  void Send(bool press) {
    if (press) {
      // The last free place while it stays free, so that a touch does not search the screen.
      const engine::ui::EventSystem& ui = engine::ui::EventSystem::Of(world_);
      if (!free_ || ui.Raycast(*free_)) free_ = ui.FindUncoveredPoint();
      if (!free_) return;  // the UI covers the screen: a finger could not touch the game either
      at_ = *free_;
    }
    world_.input().QueuePointer({press ? engine::PointerPhase::Down : engine::PointerPhase::Up, at_});
    down_ = press;
  }
  engine::World& world_;
  std::optional<engine::Vec2> free_;
  engine::Vec2 at_{};
  bool down_ = false;
};

}  // namespace

struct ReferencePlayer::State {
  explicit State(engine::World& world) : world(world), finger(world) {}

  Player* Character() {
    return player.Get([&]() -> Player* {
      std::vector<Player*> players = world.FindAll<Player>();
      return players.empty() ? nullptr : players.front();
    });
  }

  engine::World& world;
  BossWatch boss;
  Finger finger;
  engine::Cached<Player> player;
};

ReferencePlayer::ReferencePlayer(engine::World& world) : state_(std::make_unique<State>(world)) {}

ReferencePlayer::~ReferencePlayer() = default;

void ReferencePlayer::Act() {
  State& s = *state_;
  const Player* player = s.Character();
  const bool hold = s.boss.threats > 0 && player && player->IsSafety();
  if (UIManager::Instance().IsPanelShow(PanelName::Guide)) {
    s.finger.Press();  // any touch closes the guide; lift again next frame unless holding
  } else if (hold != s.finger.down()) {
    hold ? s.finger.Press() : s.finger.Lift();
  }
}

void ReferencePlayer::Release() {
  if (state_->finger.down()) state_->finger.Lift();
}

void PrepareRun() { GameManager::Instance().GameStart(); }

void StartRun() {
  GameManager::SetIsStart(true);
  GameManager::SetIsMove(true);
  EventBus::Instance().Post(EventCMD::IS_GAME_PAUSH, RoleState::Normal);
  EffectManager::Instance().SetRain2DIntensity(0.13f, 0.5f);
}

SimulateResult Simulate(engine::World& world, const SimulateOptions& options) {
  // Let the scene's first frame run: the layers load the character and the boss.
  world.Frame(options.frameSeconds);
  // As a player who reached level N: it is unlocked (the level list offers unlocked levels only).
  UserManager& user = UserManager::Instance();
  if (user.UnlockLevelIndex() < options.level) user.SetUnlockLevelIndex(options.level);
  user.SetCurLevel(options.level);
  PrepareRun();
  world.Frame(options.frameSeconds);

  std::unique_ptr<ReferencePlayer> bot;
  if (options.policy == "bot") bot = std::make_unique<ReferencePlayer>(world);
  StartRun();
  const double start = world.time().time;
  SimulateResult r;
  while (true) {
    if (TimerTagPending("ShowWinPanel")) {
      r.result = "win";
      break;
    }
    if (TimerTagPending("ShowRevivePanel")) {
      r.result = "dead";
      r.deaths = 1;
      break;
    }
    if (world.time().time - start >= options.maxSeconds) {
      r.result = "timeout";
      break;
    }
    if (bot) bot->Act();
    world.Frame(options.frameSeconds);
  }
  if (bot) bot->Release();
  r.gold = GameManager::Instance().LevelGetGoleNum();
  r.seconds = world.time().time - start;
  return r;
}

std::string FormatResult(const SimulateOptions& o, const SimulateResult& r, bool json) {
  if (json) {
    // Keys in this order; texts escaped by the library; seconds to hundredths, as in the plain line.
    const nlohmann::ordered_json line = {{"level", o.level},   {"policy", o.policy}, {"result", r.result},
                                         {"gold", r.gold},     {"deaths", r.deaths},
                                         {"seconds", std::round(r.seconds * 100) / 100}};
    return line.dump();
  }
  char line[256];
  std::snprintf(line, sizeof line, "level %d, policy %s: %s after %.2f s, gold %d, deaths %d", o.level,
                o.policy.c_str(), r.result.c_str(), r.seconds, r.gold, r.deaths);
  return line;
}

int RunSimulateCommand(const SimulateOptions& options, const std::vector<std::filesystem::path>& assetRoots,
                       const std::filesystem::path& dataDir, bool json, std::ostream& out, std::ostream& err) {
  engine::WorldOptions wo;
  wo.assetRoots = assetRoots;
  if (!dataDir.empty()) wo.dataDir = dataDir;
  engine::World world(wo);
  RegisterTypes(world.types());
  if (!world.LoadScene(kPlayFieldScene)) {
    err << "No play field: the scene " << kPlayFieldScene << " is missing or malformed under the asset roots\n";
    return 1;
  }
  out << FormatResult(options, Simulate(world, options), json) << '\n';
  return 0;
}

}  // namespace Orvane
