#include "engine/input/input.h"

#include <iterator>

namespace engine {
namespace {

constexpr std::string_view kKeyNames[] = {"Escape", "Space", "Return", "Backspace", "Left", "Right", "Up",
                                          "Down",   "F1",    "F2",     "F3",        "A",    "Pause"};

}  // namespace

std::optional<Key> KeyFromName(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kKeyNames); ++i)
    if (kKeyNames[i] == name) return static_cast<Key>(i);
  return std::nullopt;
}

std::string_view KeyName(Key key) {
  const auto i = static_cast<std::size_t>(key);
  return i < std::size(kKeyNames) ? kKeyNames[i] : std::string_view{};
}

void Input::DispatchPointers(const std::function<void(const PointerEvent&)>& dispatch) {
  if (pointers_.empty()) return;  // most frames: nothing to hand over, the storage stays where it is
  // The queue's storage and a spare one trade places, so queueing stops allocating once warm;
  // pointers queued by the handlers go to the fresh queue, for the next frame.
  std::vector<PointerEvent> events = std::move(spare_);
  events.clear();
  events.swap(pointers_);
  for (const PointerEvent& e : events) dispatch(e);
  events.clear();
  spare_ = std::move(events);
}

std::string Input::TakeText() {
  std::string out;
  out.swap(text_);
  return out;
}

}  // namespace engine
