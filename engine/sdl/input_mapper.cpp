/*
 * Translates SDL events into engine input and, when asked, appends the same input to a record
 * list. Handle sorts events by type; mouse and touch share one path, where Pointer maps and clamps
 * the position and Queue delivers it. A press becomes held only if it starts inside the viewport,
 * and moves and ups count only for held pointers. ReleaseAll ends whatever is still held, so a
 * later up from SDL finds nothing to lift.
 */
#include "engine/sdl/input_mapper.h"

#include <optional>

#include "engine/sdl/video.h"

namespace engine::sdl {
namespace {

std::optional<Key> KeyOf(SDL_Keycode k) {
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return Key::Escape;  // a phone's back key
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_F1: return Key::F1;
    case SDLK_F2: return Key::F2;
    case SDLK_F3: return Key::F3;
    case SDLK_a: return Key::A;
    case SDLK_PAUSE: return Key::Pause;
    default: return std::nullopt;
  }
}

}  // namespace

View View::Of(const Video& video) { return {video.letterbox(), video.windowPoints(), video.outputPixels()}; }

void InputMapper::Queue(PointerEvent e, Input& input) {
  input.QueuePointer(e);
  if (queued_) queued_->push_back(e);
}

// Storing the clamped position in held.last gives ReleaseAll a point to lift at, as it has no
// event to take one from.
void InputMapper::Pointer(PointerPhase phase, Held& held, Vec2 windowPoint, const View& view, Input& input) {
  const Vec2 screen = view.box.Clamp(view.ToScreen(windowPoint));
  held.last = screen;
  Queue({phase, screen, held.id}, input);
}

// Picks the lowest number not in use, from 1 because the mouse has 0. With 1 and 2 held, lifting 1
// lets the next touch take 1 again. The loop ends because finitely many fingers are held.
int InputMapper::FreeFingerId() const {
  for (int id = 1;; ++id) {
    bool taken = false;
    for (const auto& [finger, held] : fingers_) taken |= held.id == id;
    if (!taken) return id;
  }
}

bool InputMapper::Handle(const SDL_Event& e, const View& view, Input& input, std::vector<InputRecord>* queued) {
  queued_ = queued;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN: {
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
      const Vec2 p{float(e.button.x), float(e.button.y)};
      // A press on a bar counts as used but leaves mouse_.down false, which is what makes its
      // later moves and up do nothing.
      if (mouse_.down || !view.InViewport(p)) return true;
      mouse_.down = true;
      mouse_.id = 0;
      Pointer(PointerPhase::Down, mouse_, p, view, input);
      return true;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
      if (mouse_.down) Pointer(PointerPhase::Move, mouse_, {float(e.motion.x), float(e.motion.y)}, view, input);
      return true;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
      if (mouse_.down) {
        Pointer(PointerPhase::Up, mouse_, {float(e.button.x), float(e.button.y)}, view, input);
        mouse_.down = false;
      }
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
      // Touch positions are fractions of the window.
      const Vec2 p{e.tfinger.x * view.windowPoints.x, e.tfinger.y * view.windowPoints.y};
      auto it = fingers_.find(e.tfinger.fingerId);
      if (e.type == SDL_FINGERDOWN) {
        if (it != fingers_.end() || !view.InViewport(p)) return true;
        Held& held = fingers_[e.tfinger.fingerId];
        held.down = true;
        // The new entry is already in the map with id 0, but the search starts at 1, so it cannot
        // block a number.
        held.id = FreeFingerId();
        Pointer(PointerPhase::Down, held, p, view, input);
      } else if (it != fingers_.end()) {
        Pointer(e.type == SDL_FINGERUP ? PointerPhase::Up : PointerPhase::Move, it->second, p, view, input);
        // Erased after the Up is queued, because Pointer works on the entry itself.
        if (e.type == SDL_FINGERUP) fingers_.erase(it);
      }
      return true;
    }
    case SDL_KEYDOWN:
      // Auto-repeat is swallowed, so holding a key down gives one press.
      if (e.key.repeat) return true;
      if (auto k = KeyOf(e.key.keysym.sym)) {
        input.PressKey(*k);
        if (queued) queued->push_back(*k);
      }
      return true;
    case SDL_TEXTINPUT:
      input.QueueText(e.text.text);
      // The record gets its own copy of the text, since the event's buffer lasts no longer than
      // the event.
      if (queued) queued->push_back(std::string(e.text.text));
      return true;
    default: return false;
  }
}

// Queues an Up for each held pointer before forgetting it; otherwise the game would go on seeing
// it pressed.
void InputMapper::ReleaseAll(Input& input, std::vector<InputRecord>* queued) {
  queued_ = queued;
  if (mouse_.down) Queue({PointerPhase::Up, mouse_.last, mouse_.id}, input);
  mouse_.down = false;
  for (const auto& [finger, held] : fingers_) Queue({PointerPhase::Up, held.last, held.id}, input);
  fingers_.clear();
}

}  // namespace engine::sdl
