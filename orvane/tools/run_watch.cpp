/*
 * Turns a World's activity into JSON lines by two routes. Gold, level and role-state events and
 * the notes of NotableEvents are written as they come, while Poll compares panels, count-down
 * texts and pending result timers with what State kept from the poll before and writes the
 * differences. Both routes end in Write, which stamps the game time and hands the line to the
 * sink. A panel shown and hidden again between two polls leaves no line, so the polling has to
 * keep pace with the frames.
 */
#include "orvane/tools/run_watch.h"

#include <cmath>
#include <ostream>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/world.h"
#include "orvane/core/notable_events.h"
#include "orvane/core/timer_manager.h"
#include "orvane/game/game_manager.h"
#include "orvane/ui/ui_manager.h"

namespace Orvane {
namespace {

// Asked at every poll: made once.
const std::string kWinTag = GameManager::kShowWinPanel, kReviveTag = GameManager::kShowRevivePanel;

}  // namespace

// Without a timer service nothing can be waiting, so the answer is false.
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

// Delegates the registration to the sink constructor. The lambda holds `out` by reference, so the
// stream must outlive the watch; the indent of -1 keeps each object on one line.
RunWatch::RunWatch(engine::World& world, std::ostream& out)
    : RunWatch(world, [&out](const nlohmann::ordered_json& line) {
        // A failure quotes the script's own words, which need not be UTF-8: those bytes go out as U+FFFD.
        out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
      }) {
  out_ = &out;
}

RunWatch::RunWatch(engine::World& world, Sink sink)
    : world_(world), sink_(std::move(sink)), state_(std::make_unique<State>()) {
  // Both the bus and the notes now point at this object, which is why the destructor has to undo
  // the two of them.
  EventBus::Instance().Register(*this);
  world_.System<NotableEvents>().SetListener([this](std::string_view kind, const NotableEvents::Fields& fields) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const auto& field : fields) std::visit([&](const auto& v) { j[field.first] = v; }, field.second);
    Write(kind, j);
  });
}

RunWatch::~RunWatch() {
  EventBus::Instance().UnRegister(*this);
  // Replaces the lambda that captured `this`, so a later note cannot call into a destroyed watch.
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
  // For example 3.51678 becomes 3516.78, rounds to 3517 and is written as 3.517.
  line["t"] = std::round(world_.time().time * 1000) / 1000;  // milliseconds are plenty to read
  line["event"] = event;
  // The ordered object keeps insertion order, so "t" and "event" lead the line and the fields
  // follow.
  for (const auto& [key, value] : fields.items()) line[key] = value;
  sink_(line);
}

void RunWatch::Poll() {
  PollPanels();
  PollCountdowns();
  PollResults();
  if (out_) out_->flush();
}

void RunWatch::PollPanels() {
  // Compared in place with the last poll, so that a frame in which nothing changed allocates nothing.
  UIManager* ui = UIManager::Existing();
  std::map<std::string, bool>& seen = state_->panels;
  if (ui)
    for (const auto& [name, panel] : ui->CurScenePanel()) {
      const bool shown = ui->IsPanelShow(name);
      // A panel met for the first time counts as hidden before: found shown it gives a line, found
      // hidden it gives none.
      bool& was = seen.try_emplace(name, false).first->second;
      if (shown != was) Write("panel", {{"panel", name}, {"shown", shown}});
      was = shown;
    }
  // Second pass, for panels that have left the scene. With no UI manager every remembered panel is
  // dropped, and those last seen shown are reported hidden.
  for (auto it = seen.begin(); it != seen.end();) {
    if (ui && ui->CurScenePanel().count(it->first)) {
      ++it;
      continue;
    }
    if (it->second) Write("panel", {{"panel", it->first}, {"shown", false}});  // destroyed
    it = seen.erase(it);
  }
}

void RunWatch::PollCountdowns() {
  TimerManager* timers = TimerManager::Existing();
  std::map<TimerManager::TaskRef, std::string> now;
  if (timers)
    for (const TimerManager::TaskRef& task : timers->m_TaskList) {
      // A task without a current text is skipped: it has no count-down to report.
      auto text = timers->m_TaskCurTime.find(task);
      if (text != timers->m_TaskCurTime.end()) now[task] = text->second;
    }
  for (const auto& [task, text] : now) {
    // Writes a count-down's first text and then each change: "5", "5", "4" over three polls gives
    // two lines.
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
  const bool death = TimerTagPending(kReviveTag);
  const bool win = TimerTagPending(kWinTag);
  // Only the step from not pending to pending counts, so a timer that waits for many frames gives
  // one line, and a later one gives another once a poll has found none waiting.
  if (death && !state_->deathPending) Write("death", nlohmann::ordered_json::object());
  if (win && !state_->winPending) Write("win", nlohmann::ordered_json::object());
  state_->deathPending = death;
  state_->winPending = win;
}

}  // namespace Orvane
