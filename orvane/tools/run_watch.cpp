#include "orvane/tools/run_watch.h"

#include <cmath>
#include <ostream>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/world.h"
#include "orvane/core/notable_events.h"
#include "orvane/core/timer_manager.h"
#include "orvane/ui/ui_manager.h"

namespace Orvane {

bool TimerTagPending(const std::string& tag) {
  const TimerManager* timers = TimerManager::Existing();
  return timers && timers->IsPending(tag);
}

struct RunWatch::State {
  std::map<std::string, bool> panels;                         // shown at the last poll
  std::map<TimerManager::TaskRef, std::string> countdowns;    // last text seen per count-down
  bool deathPending = false;
  bool winPending = false;
};

RunWatch::RunWatch(engine::World& world, std::ostream& out)
    : world_(world), out_(out), state_(std::make_unique<State>()) {
  EventBus::Instance().Register(*this);
  world_.System<NotableEvents>().SetListener([this](std::string_view kind, const NotableEvents::Fields& fields) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const auto& [name, value] : fields) std::visit([&](const auto& v) { j[name] = v; }, value);
    Write(kind, j);
  });
}

RunWatch::~RunWatch() {
  EventBus::Instance().UnRegister(*this);
  if (NotableEvents* notes = world_.FindSystem<NotableEvents>()) notes->SetListener({});
}

void RunWatch::DeclareHandlers(HandlerTable& table) const {
  table.On<&RunWatch::GoldNumChange>(EventCMD::GOLD_NUM_CHANGE);
  table.On<&RunWatch::LevelChange>(EventCMD::LEVEL_CHANGE);
  table.On<&RunWatch::Paush>(EventCMD::IS_GAME_PAUSH);
}

void RunWatch::GoldNumChange(int gold) { Write("gold", {{"gold", gold}}); }
void RunWatch::LevelChange(int level) { Write("level", {{"level", level}}); }
void RunWatch::Paush(RoleState state) {
  if (state == RoleState::Resurgence) Write("revive", nlohmann::ordered_json::object());
}

void RunWatch::Write(std::string_view event, const nlohmann::ordered_json& fields) {
  nlohmann::ordered_json line;
  line["t"] = std::round(world_.time().time * 1000) / 1000;  // milliseconds are plenty to read
  line["event"] = event;
  for (const auto& [key, value] : fields.items()) line[key] = value;
  // A failure quotes the script's own words, which need not be UTF-8: those bytes go out as U+FFFD.
  out_ << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

void RunWatch::Poll() {
  PollPanels();
  PollCountdowns();
  PollResults();
  out_.flush();
}

void RunWatch::PollPanels() {
  UIManager* ui = UIManager::Existing();
  std::map<std::string, bool> now;
  if (ui)
    for (const auto& [name, panel] : ui->CurScenePanel()) now[name] = ui->IsPanelShow(name);
  for (const auto& [name, shown] : now) {
    auto before = state_->panels.find(name);
    const bool was = before != state_->panels.end() && before->second;
    if (shown != was) Write("panel", {{"panel", name}, {"shown", shown}});
  }
  for (const auto& [name, shown] : state_->panels)
    if (shown && !now.count(name)) Write("panel", {{"panel", name}, {"shown", false}});  // destroyed
  state_->panels = std::move(now);
}

void RunWatch::PollCountdowns() {
  TimerManager* timers = TimerManager::Existing();
  std::map<TimerManager::TaskRef, std::string> now;
  if (timers)
    for (const TimerManager::TaskRef& task : timers->m_TaskList) {
      auto text = timers->m_TaskCurTime.find(task);
      if (text != timers->m_TaskCurTime.end()) now[task] = text->second;
    }
  for (const auto& [task, text] : now) {
    auto before = state_->countdowns.find(task);
    if (before == state_->countdowns.end() || before->second != text)
      Write("countdown", {{"tag", task->tag}, {"text", text}});
  }
  // A count-down leaves the list in the pass that gives its last text, which is always "0".
  for (const auto& [task, text] : state_->countdowns)
    if (!now.count(task) && text != "0") Write("countdown", {{"tag", task->tag}, {"text", "0"}});
  state_->countdowns = std::move(now);
}

void RunWatch::PollResults() {
  // The character schedules the result panel at the deciding moment.
  const bool death = TimerTagPending("ShowRevivePanel");
  const bool win = TimerTagPending("ShowWinPanel");
  if (death && !state_->deathPending) Write("death", nlohmann::ordered_json::object());
  if (win && !state_->winPending) Write("win", nlohmann::ordered_json::object());
  state_->deathPending = death;
  state_->winPending = win;
}

}  // namespace Orvane
