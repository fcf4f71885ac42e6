#pragma once
// Keyboard state of one frame, fed by the backend, plus the pointer events and typed text a
// backend, a script or a test queues for the UI event phase.
//
//   world.input().QueuePointer({engine::PointerPhase::Down, {540, 960}});
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/base/math.h"

namespace engine {

/// Pause is the host's request that the game pause: the keyboard's Pause key, or the window
/// losing its focus, or the app or page going to the background (a front end presses it).
enum class Key : std::uint16_t { Escape, Space, Return, Backspace, Left, Right, Up, Down, F1, F2, F3, A, Pause };

/// The key's name as scripts and recordings write it: the enumerator ("Escape", "F2", "A").
std::optional<Key> KeyFromName(std::string_view name);
std::string_view KeyName(Key key);

/// Down and Up bracket one press of a finger (or the left mouse button); Move reports where a
/// pressed pointer is now (moves of an unpressed pointer are ignored).
enum class PointerPhase { Down, Move, Up };

struct PointerEvent {
  PointerPhase phase;
  Vec2 screen;  // screen pixels, origin top left, y down (headless: the UI's reference size)
  int pointerId = 0;
};

class Input {
 public:
  /// True in the frame in which `key` went down.
  bool GetKeyDown(Key key) const { return down_.count(static_cast<std::uint16_t>(key)) != 0; }
  void PressKey(Key key) { down_.insert(static_cast<std::uint16_t>(key)); }

  void QueuePointer(PointerEvent e) { pointers_.push_back(e); }
  /// The pointer events queued for the next UI phase, in order (a recorder reads what a frame gets).
  const std::vector<PointerEvent>& queuedPointers() const { return pointers_; }
  /// Hands the queued pointer events to `dispatch`, in order, and forgets them.
  void DispatchPointers(const std::function<void(const PointerEvent&)>& dispatch);

  /// Text typed since the last UI phase (UTF-8), for the focused input field.
  void QueueText(std::string_view utf8) { text_ += utf8; }
  /// Takes the typed text (main thread, UI phase).
  std::string TakeText();

  /// End of frame: key-downs last one frame.
  void EndFrame() { down_.clear(); }

 private:
  std::unordered_set<std::uint16_t> down_;
  std::vector<PointerEvent> pointers_;
  std::vector<PointerEvent> spare_;  // the storage of the last dispatched queue, for the next one
  std::string text_;
};

}  // namespace engine
