#pragma once
// The frame's draw list (engine/render/draw_list.h), built from a World after its frame:
//
//   engine::DrawList list;
//   engine::BuildDrawList(world, list, {.screen = {540, 960}});
//
// World pass: every active, enabled SpriteRenderer and MeshRenderer outside the canvases,
// through the first active Camera (engine/render/camera.h; without one, the default view; moved
// by the offset of a ScreenShake on the camera's object while it shakes), sorted by sorting
// order with ties in tree order, each animator's pose applied (engine/anim/pose.h); then
// the labels in the world (a UI Text with no Canvas above it), laid out in font units of a tenth
// of a world unit (a label of fontSize 10 is one unit high), upright, over the world's shapes.
//
// Effects pass: a visible ShadeOutside (engine/render/effects.h) darkens the screen outside its
// polygon (a ShadeShape through the polygon on screen); a visible Rain2D of intensity i > 0 falls
// as RainStreakCount(i) slanted lines whose speed grows with i; a visible PostVolume of weight w > 0
// draws its Vignette while that override is active and its intensity in force is above 0
// (strength intensity x w), and its FilmGrain the same way with a seed that changes every frame;
// last, while a ScreenFlash on the camera's object lasts, a rectangle of its colour over the
// whole screen. Sizes, speeds and the shake's offset scale with the screen's height over 1920.
//
// Canvas pass: the root canvases from the lowest sortingOrder up (engine/ui/canvas.h), each in
// its draw order with its masks as clip rectangles: Images (a rounded rectangle, or the sprite
// named by resource path), Texts as one command per styled run, and the focused input field's
// caret (blinking: on for 0.53 s, off for 0.53 s of real time).
//
// Overlay pass, while the debug overlay is on (engine/render/debug_draw.h): the lines of the debug
// drawers (the game's touch-area outlines among them), over everything.
//
// Building reads the scene and changes nothing in it but the poses' blend bookkeeping.
#include "engine/base/math.h"
#include "engine/render/draw_list.h"

namespace engine {

class World;

struct DrawSettings {
  static constexpr Vec2 kReferenceScreen{1080, 1920};
  Vec2 screen = kReferenceScreen;  // screen pixels
};

/// Rain streaks drawn at intensity `intensity` (0..1): none at 0, kMaxRainStreaks at 1.
int RainStreakCount(float intensity);
inline constexpr int kMaxRainStreaks = 360;
/// Fall speed of the rain at `intensity`, pixels per second on a screen 1920 pixels high.
float RainFallSpeed(float intensity);

/// Replaces `out` with what `world` shows now.
void BuildDrawList(World& world, DrawList& out, const DrawSettings& settings = {});

}  // namespace engine
