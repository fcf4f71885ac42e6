#include "orvane/tools/simulate.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <ostream>

#include "engine/scene/cached.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/gestures.h"
#include "orvane/core/event_bus.h"
#include "orvane/core/nrbf.h"
#include "orvane/data/user_manager.h"
#include "orvane/game/barrier_layer.h"
#include "orvane/game/game_layer.h"
#include "orvane/game/game_manager.h"
#include "orvane/game/player.h"
#include "orvane/register.h"
#include "orvane/tools/fingers.h"
#include "orvane/tools/run_watch.h"
#include "orvane/ui/panel_name.h"
#include "orvane/ui/panels/main_panel.h"
#include "orvane/ui/ui_manager.h"

namespace Orvane {
namespace {

// Game seconds the start scene may take to show a start button that can be pressed.
constexpr double kStartWaitSeconds = 5;

// Names asked for every frame, made once.
const std::string kWinTag = GameManager::kShowWinPanel, kReviveTag = GameManager::kShowRevivePanel;
const std::string kGuidePanel = PanelName::Guide;

/// Watches the boss on the bus: a threat runs from the boss showing up until its attack ends.
class BossWatch : public Subscriber {
 public:
  BossWatch() { EventBus::Instance().Register(*this); }
  ~BossWatch() override { EventBus::Instance().UnRegister(*this); }
  int threats = 0;       // cycles shown and not yet over (two cycles may overlap)
  int shows = 0;
  int attacksBegun = 0;

  void BossShow(bool) {
    ++threats;
    ++shows;
  }
  void BossAttack(bool isATK) {
    if (isATK) ++attacksBegun;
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
    world_.input().QueuePointer({press ? engine::PointerPhase::Down : engine::PointerPhase::Up, at_, kGameFinger});
    down_ = press;
  }
  engine::World& world_;
  std::optional<engine::Vec2> free_;
  engine::Vec2 at_{};
  bool down_ = false;
};

// The play field's character and level track, through its layers; the first of the World's
// otherwise. (A search of the whole World would walk every barrier of a long level.)
Player* ThePlayer(engine::World& world) {
  if (GameManager* game = GameManager::Existing(); GameLayer* field = game ? game->GameLayer() : nullptr)
    if (RoleLayer* role = field->RoleLayer())
      if (Player* p = role->CurPlayer()) return p;
  std::vector<Player*> players = world.FindAll<Player>();
  return players.empty() ? nullptr : players.front();
}

BarrierLayer* TheTrack(engine::World& world) {
  if (GameManager* game = GameManager::Existing(); GameLayer* field = game ? game->GameLayer() : nullptr)
    if (BarrierLayer* track = field->BarrierLayer()) return track;
  std::vector<BarrierLayer*> layers = world.FindAll<BarrierLayer>();
  return layers.empty() ? nullptr : layers.front();
}

}  // namespace

engine::SceneObject* PressableStartButton(engine::World& world, std::string& problem) {
  MainPanel* main = nullptr;
  if (UIManager* ui = UIManager::Existing()) {
    auto it = ui->CurScenePanel().find(PanelName::Main);
    if (it != ui->CurScenePanel().end()) main = dynamic_cast<MainPanel*>(it->second.live());
  }
  if (!main) {
    problem = "no main screen came up";
    return nullptr;
  }
  engine::ui::Button* start = main->StartBtn();
  if (!start) {
    problem = "the main screen has no start button";
    return nullptr;
  }
  const engine::ui::ClickCheck check = engine::ui::CheckClick(world, start->object());
  if (!check.ok) {
    problem = "its start button " + check.problem;
    return nullptr;
  }
  return &start->object();
}

struct ReferencePlayer::State {
  State(engine::World& world, int passAt) : world(world), finger(world), passAt(passAt) {}

  engine::World& world;
  BossWatch boss;
  Finger finger;
  engine::Cached<Player> player;  // the character stays for the whole run
  // Running through a safe zone after cue `passAt`: waiting for that cue, then passing (until
  // a safe zone has been left), then done.
  enum class Pass { Waiting, Passing, Done };
  int passAt;
  Pass pass = Pass::Waiting;
  bool passedSafe = false;
};

ReferencePlayer::ReferencePlayer(engine::World& world, int passShelterAtCue)
    : state_(std::make_unique<State>(world, passShelterAtCue)) {}

ReferencePlayer::~ReferencePlayer() = default;

int ReferencePlayer::attacksBegun() const { return state_->boss.attacksBegun; }

int ReferencePlayer::cuesShown() const { return state_->boss.shows; }

bool ReferencePlayer::CharacterSafe() {
  const Player* p = state_->player.Get([&] { return ThePlayer(state_->world); });
  return p && p->IsSafety();
}

void ReferencePlayer::Act() {
  State& s = *state_;
  const bool safe = CharacterSafe();
  if (s.pass == State::Pass::Waiting && s.passAt > 0 && s.boss.shows >= s.passAt) s.pass = State::Pass::Passing;
  if (s.pass == State::Pass::Passing) {
    if (safe) s.passedSafe = true;
    if (s.passedSafe && !safe) s.pass = State::Pass::Done;
  }
  const bool hold = s.boss.threats > 0 && safe && s.pass != State::Pass::Passing;
  if (UIManager::Instance().IsPanelShow(kGuidePanel)) {
    s.finger.Press();  // any touch closes the guide; lift again next frame unless holding
  } else if (hold != s.finger.down()) {
    hold ? s.finger.Press() : s.finger.Lift();
  }
}

void ReferencePlayer::Release() {
  if (state_->finger.down()) state_->finger.Lift();
}

bool StartLevel(engine::World& world, const SimulateOptions& options, double& begin, std::string& problem) {
  // A player who has reached level N opens the game: it is unlocked and current, so the main
  // screen prepares a run of it when it comes up.
  UserManager& user = UserManager::Instance();
  if (user.UnlockLevelIndex() < options.level) user.SetUnlockLevelIndex(options.level);
  user.SetCurLevel(options.level);
  engine::SceneObject* start = nullptr;
  std::string why;
  for (const double until = world.time().time + kStartWaitSeconds; !start;) {
    if (world.time().time >= until) {
      problem = "The level cannot be started: " + why;
      return false;
    }
    world.Frame(options.frameSeconds);
    start = PressableStartButton(world, why);
  }

  if (!GameManager::Instance().GameLayer()) {
    problem = "The level cannot be played: the start scene has no play field (\"LayerList\")";
    return false;
  }

  engine::ui::QueueClick(world, *start, kUiFinger);
  begin = world.time().time;
  world.Frame(options.frameSeconds);  // the press lands
  if (!GameManager::IsStart()) {
    const std::string why = GameManager::Instance().WhyRunCannotStart();
    problem = why.empty() ? "The level cannot be started: its start button started no run" : why;
    return false;
  }
  return true;
}

SimulateResult Simulate(engine::World& world, const SimulateOptions& options) {
  SimulateResult r;
  ReferencePlayer player(world, options.passShelterAtCue);  // watches whatever the policy; acts for "bot"
  const bool bot = options.policy == "bot";
  double begin = 0;
  if (!StartLevel(world, options, begin, r.problem)) return r;
  // How far the track has moved: the character's place along the level.
  engine::Cached<BarrierLayer> track;
  const auto distance = [&]() -> double {
    const BarrierLayer* layer = track.Get([&] { return TheTrack(world); });
    return layer ? -layer->transform().localPosition().x : 0.0;
  };
  bool wasSafe = false;
  double safeSince = 0;
  double at = distance();
  while (true) {
    if (TimerTagPending(kWinTag)) {
      r.result = "win";
      break;
    }
    if (TimerTagPending(kReviveTag)) {
      r.result = "dead";
      r.deaths = 1;
      break;
    }
    if (world.time().time - begin >= options.maxSeconds) {
      r.result = "timeout";
      break;
    }
    if (bot) player.Act();
    const int attacksBefore = player.attacksBegun(), cuesBefore = player.cuesShown();
    // The speed of the steps to come (a speed zone's contact changes it for the steps after it).
    const double speed = GameManager::Instance().MoveSpeed() * (track.Peek() ? track.Peek()->moveSpeed : 0.0f);
    world.Frame(options.frameSeconds);
    const double before = at;
    at = distance();
    for (int i = cuesBefore; i < player.cuesShown(); ++i) r.cues.push_back(at);
    // The margin of every attack that begins with the character safe, to the frame.
    const bool safe = player.CharacterSafe();
    if (safe && !wasSafe) {
      safeSince = world.time().time;
      r.stretches.push_back({.from = at, .to = at});
    }
    if (!safe && wasSafe) {
      r.stretches.back().to = at;
      r.stretches.back().left = true;
    }
    if (safe && at > before && speed > 0) r.stretches.back().movingSeconds += (at - before) / speed;
    wasSafe = safe;
    for (int i = attacksBefore; i < player.attacksBegun(); ++i) {
      AttackSeen seen{.at = at};
      if (safe) {
        seen.stretch = static_cast<int>(r.stretches.size()) - 1;
        seen.margin = world.time().time - safeSince;
        r.minMargin = r.minMargin ? std::min(*r.minMargin, seen.margin) : seen.margin;
      }
      r.attacksSeen.push_back(seen);
    }
  }
  if (wasSafe) r.stretches.back().to = at;
  r.attacks = player.attacksBegun();
  player.Release();
  r.gold = GameManager::Instance().LevelGetGoleNum();
  r.seconds = world.time().time - begin;
  return r;
}

std::string FormatResult(const SimulateOptions& o, const SimulateResult& r, bool json) {
  if (json) {
    // Keys in this order; texts escaped by the library; seconds to hundredths, as in the plain line.
    const nlohmann::ordered_json line = {{"level", o.level},   {"policy", o.policy},
                                         {"result", r.result}, {"gold", r.gold},
                                         {"deaths", r.deaths}, {"seconds", std::round(r.seconds * 100) / 100}};
    return line.dump();
  }
  char line[256];
  std::snprintf(line, sizeof line, "level %d, policy %s: %s after %.2f s, gold %d, deaths %d", o.level,
                o.policy.c_str(), r.result.c_str(), r.seconds, r.gold, r.deaths);
  return line;
}

std::optional<SimulateResult> SimulateLevel(const SimulateOptions& options, engine::WorldOptions wo,
                                            std::string* error) {
  const bool shared = wo.content != nullptr;
  engine::World world(std::move(wo));
  if (!shared) RegisterTypes(world.types());
  if (options.profileInMemory) world.System<StartingProfile>().bytes = Nrbf::Write(ToRecord(UserInfoData{}));
  if (!world.LoadScene(kStartScene)) {
    if (error)
      *error = std::string("No start scene: ") + kStartScene + " is missing or malformed under the asset roots";
    return std::nullopt;
  }
  SimulateResult r = Simulate(world, options);
  if (!r.problem.empty()) {
    if (error) *error = r.problem;
    return std::nullopt;
  }
  return r;
}

std::optional<SimulateResult> SimulateLevel(const SimulateOptions& options,
                                            const std::vector<std::filesystem::path>& assetRoots,
                                            const std::filesystem::path& dataDir, std::string* error) {
  engine::WorldOptions wo;
  wo.assetRoots = assetRoots;
  if (!dataDir.empty()) wo.dataDir = dataDir;
  return SimulateLevel(options, std::move(wo), error);
}

int RunSimulateCommand(const SimulateOptions& options, engine::WorldOptions world, bool json, std::ostream& out,
                       std::ostream& err) {
  std::string error;
  const std::optional<SimulateResult> r = SimulateLevel(options, std::move(world), &error);
  if (!r) {
    err << error << '\n';
    return 1;
  }
  out << FormatResult(options, *r, json) << '\n';
  return 0;
}

}  // namespace Orvane
