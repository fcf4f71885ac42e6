/*
 * Feeds hand-built SDL events to an InputMapper and checks the pointers, keys and text that come
 * out of engine::Input. In the pointer tests WindowOf fits the portrait viewport into a window,
 * Mouse or Finger builds the event, Handle maps it to viewport pixels, and Drain collects what was
 * queued. The mapper remembers which pointers are held from one call to the next, so the order of
 * events within a test matters. Each test therefore starts with its own mapper and input.
 */
#include "engine/sdl/input_mapper.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/input/input.h"

namespace {

using engine::PointerEvent;
using engine::PointerPhase;
using engine::Vec2;
using engine::sdl::InputMapper;
using engine::sdl::View;

// A window of `points` drawn on `pixels` (a high-density display has more pixels than points).
View WindowOf(Vec2 points, Vec2 pixels) {
  // The viewport is fitted to the pixels, not the points, so its box is in pixels and a window
  // point must be scaled before it is compared with the box. For 600x800 points on 1200x1600
  // pixels the box is 900x1600 with bars of 150 pixels at the sides.
  return {engine::Letterbox::Fit({1080, 1920}, static_cast<int>(pixels.x), static_cast<int>(pixels.y)), points, pixels};
}

SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  // SDL_Event is a union and a motion lays out its fields differently from a button event, so the
  // position must go into the member that matches the type. `button` has no effect on a motion.
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.x = x;
    e.button.y = y;
    e.button.button = button;
  }
  return e;
}

SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = id;
  // SDL gives a finger's position as a fraction of the window, not in points as for the mouse:
  // 0.25 in a window 1200 wide is 300.
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// Dispatching also empties the queue. Tests that drain twice rely on this: the second call returns
// only what was handled after the first.
std::vector<PointerEvent> Drain(engine::Input& input) {
  std::vector<PointerEvent> out;
  input.DispatchPointers([&](const PointerEvent& e) { out.push_back(e); });
  return out;
}

void ExpectPointer(const PointerEvent& e, PointerPhase phase, Vec2 at, int id, const std::string& what) {
  EXPECT_EQ(e.phase, phase) << what;
  // `screen` counts output pixels from the viewport's top left corner, neither from the window's
  // corner nor in the logical 1080x1920. The tolerance absorbs float rounding in the scaling.
  EXPECT_NEAR(e.screen.x, at.x, 0.01) << what;
  EXPECT_NEAR(e.screen.y, at.y, 0.01) << what;
  EXPECT_EQ(e.pointerId, id) << what;
}

TEST(InputMapping, TheMouseIsOneFingerAtEveryWindowSize) {
  struct Case {
    const char* name;
    Vec2 points, pixels;
    Vec2 press, pressAt;  // window point and the screen pixel it means
    Vec2 bar;             // a window point on a bar (none: a point off the window)
    Vec2 screen;          // the viewport's size in pixels
  };
  const Case cases[] = {
      {"exact 540x960", {540, 960}, {540, 960}, {270, 480}, {270, 480}, {-5, 480}, {540, 960}},
      {"wide: bars left and right", {1200, 1600}, {1200, 1600}, {600, 800}, {450, 800}, {100, 800}, {900, 1600}},
      {"tall: bars above and below", {500, 1000}, {500, 1000}, {250, 100}, {250, 45}, {250, 20}, {500, 889}},
      {"high-density: 600x800 points on 1200x1600 pixels",
       {600, 800},
       {1200, 1600},
       {300, 400},
       {450, 800},
       {50, 400},
       {900, 1600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const View view = WindowOf(c.points, c.pixels);
    EXPECT_EQ(view.box.size(), c.screen);
    // New for each case, so that no held button or queued event carries over from the window size
    // before.
    InputMapper m;
    engine::Input input;
    m.Handle(Mouse(SDL_MOUSEBUTTONDOWN, int(c.press.x), int(c.press.y)), view, input);
    m.Handle(Mouse(SDL_MOUSEMOTION, int(c.press.x) + 10, int(c.press.y)), view, input);
    m.Handle(Mouse(SDL_MOUSEBUTTONUP, int(c.press.x) + 10, int(c.press.y)), view, input);
    const auto events = Drain(input);
    // Stops the test on a wrong count, since the lines below index the events.
    ASSERT_EQ(events.size(), 3u);
    ExpectPointer(events[0], PointerPhase::Down, c.pressAt, 0, "down");
    // Pixels per point, the same on both axes in every case. On the high-density window it is 2,
    // so the press at 300 becomes 600 - 150 = 450 and a drag of 10 points moves 20 pixels.
    const float k = c.pixels.x / c.points.x;
    ExpectPointer(events[1], PointerPhase::Move, c.pressAt + Vec2{10 * k, 0}, 0, "drag");
    ExpectPointer(events[2], PointerPhase::Up, c.pressAt + Vec2{10 * k, 0}, 0, "up");

    // A press on the bar is no press, and its release is no release.
    m.Handle(Mouse(SDL_MOUSEBUTTONDOWN, int(c.bar.x), int(c.bar.y)), view, input);
    // The move and the release are well inside the viewport, so only the memory of where the press
    // began can silence them. Judging each event by its own position would deliver a stray drag
    // and up.
    m.Handle(Mouse(SDL_MOUSEMOTION, int(c.press.x), int(c.press.y)), view, input);
    m.Handle(Mouse(SDL_MOUSEBUTTONUP, int(c.press.x), int(c.press.y)), view, input);
    EXPECT_TRUE(Drain(input).empty());
  }
}

TEST(InputMapping, AHeldPointerLeavingTheViewportStaysOnItsEdge) {
  const View view = WindowOf({1200, 1600}, {1200, 1600});
  InputMapper m;
  engine::Input input;
  m.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 600, 800), view, input);
  m.Handle(Mouse(SDL_MOUSEMOTION, 20, -50), view, input);  // onto the left bar and off the top
  // The release is far outside the window. It must still arrive, or the game would keep a pointer
  // that is never lifted.
  m.Handle(Mouse(SDL_MOUSEBUTTONUP, 2000, 3000), view, input);
  const auto events = Drain(input);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[1].screen.x, 0);
  EXPECT_EQ(events[1].screen.y, 0);
  // The viewport's far edges are exclusive: the clamped x lies between 899 and 900, so it still
  // falls in the last pixel column of a screen 900 wide.
  EXPECT_LT(events[2].screen.x, 900);
  EXPECT_GT(events[2].screen.x, 899);
  EXPECT_LT(events[2].screen.y, 1600) << "the up is delivered, inside the screen";
  EXPECT_FALSE(m.mouseDown());
}

TEST(InputMapping, OtherButtonsAndSyntheticEventsAreNotFingers) {
  // This window has no bars, so every position below is on the screen and an event can be dropped
  // only for its button or its source.
  const View view = WindowOf({540, 960}, {540, 960});
  InputMapper m;
  engine::Input input;
  m.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_BUTTON_RIGHT), view, input);
  SDL_Event fromTouch = Mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
  // SDL marks a mouse event it made from a touch with this id, and a touch event it made from the
  // mouse with SDL_MOUSE_TOUCHID. If both the real event and its copy were taken, one press would
  // count as two pointers.
  fromTouch.button.which = SDL_TOUCH_MOUSEID;
  m.Handle(fromTouch, view, input);
  SDL_Event fromMouse = Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
  fromMouse.tfinger.touchId = SDL_MOUSE_TOUCHID;
  m.Handle(fromMouse, view, input);
  m.Handle(Mouse(SDL_MOUSEMOTION, 120, 100), view, input);  // no button held: not a drag
  EXPECT_TRUE(Drain(input).empty());
}

// SDL's finger ids are arbitrary, so the mapper hands out small ones of its own: fingers start at
// 1, as 0 is the mouse, and a lifted finger's id is used again. Finger 77 gets 1 and 88 gets 2;
// once 77 lifts, 99 gets 1. A finger at (0.75, 0.5) is at 900 - 150 = 750 across and 800 down.
TEST(InputMapping, EachTouchIsAFingerOfItsOwn) {
  const View view = WindowOf({1200, 1600}, {1200, 1600});  // 150-pixel bars left and right
  InputMapper m;
  engine::Input input;
  m.Handle(Finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f), view, input);
  m.Handle(Finger(SDL_FINGERDOWN, 88, 0.25f, 0.25f), view, input);
  m.Handle(Finger(SDL_FINGERMOTION, 77, 0.5f, 0.75f), view, input);
  m.Handle(Finger(SDL_FINGERUP, 77, 0.5f, 0.75f), view, input);
  m.Handle(Finger(SDL_FINGERDOWN, 99, 0.75f, 0.5f), view, input);  // takes the freed id
  m.Handle(Finger(SDL_FINGERDOWN, 5, 0.05f, 0.5f), view, input);   // on the bar: ignored
  // Finger 5 lifts inside the viewport, but its press was never taken, so this must give no up and
  // free no id.
  m.Handle(Finger(SDL_FINGERUP, 5, 0.5f, 0.5f), view, input);
  const auto events = Drain(input);
  ASSERT_EQ(events.size(), 5u);
  ExpectPointer(events[0], PointerPhase::Down, {450, 800}, 1, "first finger");
  ExpectPointer(events[1], PointerPhase::Down, {150, 400}, 2, "second finger");
  ExpectPointer(events[2], PointerPhase::Move, {450, 1200}, 1, "first finger moves");
  ExpectPointer(events[3], PointerPhase::Up, {450, 1200}, 1, "first finger lifts");
  ExpectPointer(events[4], PointerPhase::Down, {750, 800}, 1, "a new finger");
  EXPECT_EQ(m.fingersDown(), 2u);

  // Fingers 88 and 99 are still held and no SDL event will lift them here, so the mapper has to
  // send an up for each and forget them.
  m.ReleaseAll(input);  // the app goes to the background
  const auto lifted = Drain(input);
  ASSERT_EQ(lifted.size(), 2u);
  for (const auto& e : lifted) EXPECT_EQ(e.phase, PointerPhase::Up);
  EXPECT_EQ(m.fingersDown(), 0u);
}

TEST(InputMapping, KeysAndTypedText) {
  const View view = WindowOf({540, 960}, {540, 960});
  InputMapper m;
  engine::Input input;
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_a;  // the main screen's slow-motion key
  m.Handle(key, view, input);
  EXPECT_TRUE(input.GetKeyDown(engine::Key::A));
  // Ends the frame in which the key counts as newly pressed; without it the check after the repeat
  // would still see the first press.
  input.EndFrame();
  key.key.repeat = 1;
  m.Handle(key, view, input);
  EXPECT_FALSE(input.GetKeyDown(engine::Key::A)) << "a held key's repeats are not presses";
  key.key.repeat = 0;
  key.key.keysym.sym = SDLK_KP_ENTER;
  m.Handle(key, view, input);
  EXPECT_TRUE(input.GetKeyDown(engine::Key::Return));
  input.EndFrame();
  for (const auto& [sdl, want] : {std::pair{SDLK_ESCAPE, engine::Key::Escape},
                                  {SDLK_AC_BACK, engine::Key::Escape},
                                  {SDLK_PAUSE, engine::Key::Pause}}) {
    key.key.keysym.sym = sdl;  // a phone's back key is Esc; the keyboard's Pause is the pause
    m.Handle(key, view, input);
    EXPECT_TRUE(input.GetKeyDown(want)) << SDL_GetKeyName(sdl);
    input.EndFrame();
  }
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // Copies within the event's fixed-size buffer and ends it with a zero. The second character
  // takes more than one byte in UTF-8, so the text must pass through as a string, not byte by byte
  // as keys.
  SDL_strlcpy(text.text.text, "7ü", sizeof text.text.text);
  m.Handle(text, view, input);
  EXPECT_EQ(input.TakeText(), "7ü");
}

}  // namespace
