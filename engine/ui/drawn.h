#pragma once
// What a UI element draws, in canvas units, in its drawing order: the box of its Image (with
// the sprite, if any), the runs of its Text, and a focused input field's caret. The draw list's
// canvas pass maps these to the screen, and a Transition's picture keeps them (transition.h), so
// both draw an element the same way.
//
//   struct Sink : engine::ui::DrawnSink { ... };
//   engine::ui::ForEachDrawn(object, world.time().unscaledTime, sink);
#include <string_view>

#include "engine/base/math.h"
#include "engine/scene/object.h"
#include "engine/ui/rect.h"

namespace engine::ui {

/// A filled rectangle given by three of its corners (its turn and size follow from them).
struct DrawnBox {
  Vec2 bottomLeft, topLeft, topRight;
  float radius = 0;  // the rounded corners, canvas units
  Color color;
  std::string_view sprite;  // stretched over the box, tinted by `color`; empty: a plain fill
};

/// One run of text: the left end of its baseline and its height (the font's em).
struct DrawnRun {
  Vec2 origin;
  float size = 0;  // canvas units
  Color color;
  std::string_view text;
};

class DrawnSink {
 public:
  virtual void Box(const DrawnBox& box) = 0;
  virtual void Run(const DrawnRun& run) = 0;

 protected:
  ~DrawnSink() = default;
};

/// Hands what `object` itself draws to `sink` (its children are not visited): the Drawn() of its
/// visible graphics (Image, Text, any other Graphic) in component order, skipping what is fully
/// transparent or empty; a focused caret blinks by `unscaledTime` (on for 0.53 s, off for 0.53 s).
void ForEachDrawn(const SceneObject& object, double unscaledTime, DrawnSink& sink);

/// The box of the rectangle `r` in `o`'s local units, in canvas units (a Drawn() helper).
DrawnBox BoxOf(const SceneObject& o, const Rect& r);

}  // namespace engine::ui
