#pragma once
// SDL's mouse, touch and keyboard events as the engine's input: one mapping for every pointer.
//
//   engine::sdl::InputMapper mapper;
//   mapper.Handle(event, engine::sdl::View::Of(video), world.input());
//
// The left mouse button is one finger (pointer 0): down, moves while held, up. Each touch is a
// finger of its own (pointers 1, 2, ... while it is down). Coordinates go window points ->
// output pixels (high-density displays) -> screen pixels of the letterboxed viewport. A press
// that starts on a bar outside the viewport is ignored together with its moves and its up; a
// held pointer that wanders onto a bar reports the nearest point inside. Synthetic events (a
// mouse made from a touch, or a touch from the mouse) are dropped, so no press counts twice.
// Keys: Escape (and a phone's back key), Space, Return, Backspace, the arrows, F1 to F3, A and
// Pause; typed text goes to the focused input field.
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "engine/input/input.h"
#include "engine/input/input_record.h"
#include "engine/render/letterbox.h"

namespace engine::sdl {

class Video;

/// Where the game's screen is in the window, for one event.
struct View {
  Letterbox box;
  Vec2 windowPoints{};
  Vec2 outputPixels{};
  static View Of(const Video& video);
  /// A window point in screen pixels.
  Vec2 ToScreen(Vec2 windowPoint) const {
    return box.ToScreen(WindowToOutput(windowPoint, windowPoints, outputPixels));
  }
  bool InViewport(Vec2 windowPoint) const {
    return box.Contains(WindowToOutput(windowPoint, windowPoints, outputPixels));
  }
};

class InputMapper {
 public:
  /// Turns one event into input; true when it was a pointer, key or text event it used. What it
  /// queued is also appended to `queued` when given.
  bool Handle(const SDL_Event& e, const View& view, Input& input, std::vector<InputRecord>* queued = nullptr);
  /// Lifts every held pointer where it last was (the app went to the background).
  void ReleaseAll(Input& input, std::vector<InputRecord>* queued = nullptr);
  bool mouseDown() const { return mouse_.down; }
  std::size_t fingersDown() const { return fingers_.size(); }

 private:
  struct Held {
    bool down = false;
    int id = 0;
    Vec2 last{};
  };
  void Pointer(PointerPhase phase, Held& held, Vec2 windowPoint, const View& view, Input& input);
  void Queue(PointerEvent e, Input& input);

  std::vector<InputRecord>* queued_ = nullptr;  // during a Handle or ReleaseAll
  int FreeFingerId() const;

  Held mouse_;
  std::unordered_map<SDL_FingerID, Held> fingers_;  // only fingers that went down in the viewport
};

}  // namespace engine::sdl
