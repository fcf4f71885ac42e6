#pragma once
// Transitions: a UI element's short scale-and-fade as it appears or goes away. They are drawn
// only: the element's layout, its hit areas and its active state are what they would be
// without one, so code and scripts see it shown (or gone) from the moment its transition starts.
//
//   auto& transitions = engine::ui::Transitions::Of(world);
//   transitions.In(panel, engine::ui::kPopIn);    // just shown: it grows from 0.9 and fades in
//   transitions.Out(panel, engine::ui::kPopOut);  // about to go: a picture of it shrinks and fades
//
// In: while it runs, the element and everything below it are drawn scaled by the curve about
// the centre of the element's rectangle, their alpha multiplied by the curve's (the nearest
// element above an object with a running In is the one that counts).
// Out: a picture of the element as it draws at that moment (drawn.h: its boxes and text runs
// in canvas units, clipped as they were) is drawn over everything else on its canvas for the
// curve's time, scaled and faded about the centre it had, whatever becomes of the element.
// The curves run on the World's unscaled clock (World::time().unscaledTime: the frames' own times,
// not the wall clock), so a scripted or replayed session draws the same frames, and a pop-up
// still comes and goes while game time stands still (a pause sets the time scale to 0).
// Finished transitions are dropped in the frame's late phase.
#include <optional>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/scene/handle.h"
#include "engine/scene/object.h"
#include "engine/scene/world.h"
#include "engine/ui/rect.h"

namespace engine::ui {

class Canvas;

/// Scale and alpha at one moment of a transition.
struct TransitionLook {
  float scale = 1, alpha = 1;
};

/// From (fromScale, fromAlpha) to (toScale, toAlpha) over `seconds`, easing out (fast, then
/// slowing: 1 - (1 - t)^2).
struct TransitionCurve {
  float seconds = 0.2f;
  float fromScale = 1, toScale = 1;
  float fromAlpha = 1, toAlpha = 1;
  /// The look `elapsed` seconds after the start; the end look from `seconds` on.
  TransitionLook At(double elapsed) const;
};

/// A pop-up's way in and out.
inline constexpr TransitionCurve kPopIn{0.2f, 0.9f, 1, 0, 1};
inline constexpr TransitionCurve kPopOut{0.2f, 1, 0.92f, 1, 0};

/// What an element drew at one moment, in canvas units, in drawing order.
struct Picture {
  struct Item {
    bool run = false;        // a text run (else a box)
    Vec2 a, b, c;            // a box's bottom-left, top-left and top-right corners; a run's origin in a
    float size = 0;          // a box's corner radius, a run's height
    Color color;
    std::string text;        // a box's sprite (empty: a plain fill), a run's text
    std::optional<Rect> clip;
  };
  std::vector<Item> items;
};

class Transitions : public WorldSystem {
 public:
  struct Running {
    Ref<SceneObject> element;
    double start;
    TransitionCurve curve;
  };
  struct Fading {
    Ref<Canvas> canvas;
    Picture picture;
    Vec2 pivot;  // canvas units
    double start;
    TransitionCurve curve;
  };

  explicit Transitions(World& world) : world_(world) {}
  static Transitions& Of(World& world) { return world.System<Transitions>(); }

  /// `element` has just been shown: it is drawn along `curve` from now, replacing an In still
  /// running on it.
  void In(SceneObject& element, const TransitionCurve& curve);
  /// `element` is about to be hidden or destroyed: a picture of it as drawn now plays `curve`.
  /// Nothing when it is not drawn now (inactive in the hierarchy, on no canvas).
  void Out(const SceneObject& element, const TransitionCurve& curve);

  // For the renderer.
  const std::vector<Running>& running() const { return running_; }
  const std::vector<Fading>& fading() const { return fading_; }
  /// The element's look at unscaled time `now`.
  static TransitionLook LookOf(const Running& r, double now) { return r.curve.At(now - r.start); }
  static TransitionLook LookOf(const Fading& f, double now) { return f.curve.At(now - f.start); }

  void Late(float dt) override;

 private:
  World& world_;
  std::vector<Running> running_;
  std::vector<Fading> fading_;
};

}  // namespace engine::ui
