#pragma once
// Keyboard state of one frame, fed by the backend, plus the pointer events a backend or a test
// queues for the UI event phase.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/math.h"

namespace engine {

enum class Key : std::uint16_t { Escape, Space, Return, Backspace, Left, Right, Up, Down, F1, F2, F3, A };

/// A key's name as scripts and recordings write it ("Escape", "F2", "A"), and back.
std::string_view KeyName(Key key);
std::optional<Key> KeyFromName(std::string_view name);

enum class PointerPhase { Down, Up };

struct PointerEvent {
  PointerPhase phase;
  Vec2 screen;  // pixels of the reference screen, origin top left
  int pointerId = 0;
};

class Input {
 public:
  /// True in the frame in which `key` went down.
  bool GetKeyDown(Key key) const { return down_.count(static_cast<std::uint16_t>(key)) != 0; }
  void PressKey(Key key) { down_.insert(static_cast<std::uint16_t>(key)); }

  void QueuePointer(PointerEvent e) { pointers_.push_back(e); }
  /// Hands the queued pointer events to `dispatch`, in order, and forgets them.
  void DispatchPointers(const std::function<void(const PointerEvent&)>& dispatch);

  /// End of frame: key-downs last one frame.
  void EndFrame() { down_.clear(); }

 private:
  std::unordered_set<std::uint16_t> down_;
  std::vector<PointerEvent> pointers_;
};

}  // namespace engine
