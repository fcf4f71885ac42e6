/*
 * Finds the data folder from the environment, maps keys to names and back through one table, and
 * hands over queued input and messages. Inbox::Take, DispatchPointers and TakeText share one
 * pattern: the queue is swapped with an empty local, so later arrivals wait for the next call.
 */
#include "engine/platform.h"

#include <cstdlib>
#include <utility>

#include "engine/inbox.h"
#include "engine/input.h"

namespace engine {

std::filesystem::path DefaultDataDir() {
  // A relative or empty XDG_DATA_HOME is passed over and HOME is tried next.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && std::filesystem::path(xdg).is_absolute()) return std::filesystem::path(xdg) / "orvane";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "orvane";
  return std::filesystem::path("orvane-data");
}

void Inbox::Post(InboxMessage m) {
  std::lock_guard lock(mutex_);
  waiting_.push_back(std::move(m));
}

std::vector<InboxMessage> Inbox::Take() {
  std::lock_guard lock(mutex_);
  std::vector<InboxMessage> out;
  out.swap(waiting_);
  return out;
}

namespace {
// Searched in both directions; a key without an entry gets an empty name, and names match by exact
// case.
constexpr std::pair<Key, std::string_view> kKeyNames[] = {
    {Key::Escape, "Escape"}, {Key::Space, "Space"}, {Key::Return, "Return"}, {Key::Backspace, "Backspace"},
    {Key::Left, "Left"},     {Key::Right, "Right"}, {Key::Up, "Up"},         {Key::Down, "Down"},
    {Key::F1, "F1"},         {Key::F2, "F2"},       {Key::F3, "F3"},         {Key::A, "A"},
};
}  // namespace

std::string_view KeyName(Key key) {
  for (const auto& [k, name] : kKeyNames)
    if (k == key) return name;
  return {};
}

std::optional<Key> KeyFromName(std::string_view name) {
  for (const auto& [k, n] : kKeyNames)
    if (n == name) return k;
  return std::nullopt;
}

void Input::DispatchPointers(const std::function<void(const PointerEvent&)>& dispatch) {
  std::vector<PointerEvent> events;
  // Emptied before the loop, so an event queued by dispatch cannot disturb the iteration.
  events.swap(pointers_);
  for (const PointerEvent& e : events) dispatch(e);
}

std::string Input::TakeText() {
  std::string out;
  out.swap(text_);
  return out;
}

}  // namespace engine
