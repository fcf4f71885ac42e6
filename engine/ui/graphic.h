#pragma once
// Graphic: the base of everything a UI element draws (Image, Text). It has a colour and a
// hit-test flag; only graphics are hit by pointers, so an element without one is never the
// target of a down (its children may be).
//
//   image.SetRaycastTarget(false);  // drawn, but pointers go through it
//
// A graphic on a canvas needs a RectTransform on its object (RectTransform::Ensure when made by
// code); a Text without one is a label in the world, laid out around its object's origin.
//
// Drawing: a graphic is drawn while visible(); its colour on screen is drawColor() (the colour
// tinted by the look of a Selectable on the same object: a pressed or non-interactable button).
// What it draws is its own Drawn() (engine/ui/drawn.h): a new kind of widget derives from
// Graphic, overrides Drawn, and the canvas pass and the transitions draw it like the others.
#include "engine/base/math.h"
#include "engine/scene/object.h"

namespace engine::ui {

class DrawnSink;
class RectTransform;

class Graphic : public Component {
 public:
  Color color() const { return color_; }
  void SetColor(Color c);
  /// Whether pointers hit this graphic. A fully transparent graphic is still hit while this is on.
  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool on) { raycastTarget_ = on; }

  /// Active and enabled, and not the hidden graphic of a Mask (Mask::showMaskGraphic false).
  bool visible() const;
  /// color() times the tint of a Selectable on the same object (white when there is none).
  Color drawColor() const;
  RectTransform* rectTransform() const;
  /// Hands what it draws, in canvas units, to `sink` (called only while visible()).
  virtual void Drawn(DrawnSink& sink, double unscaledTime) const = 0;

 protected:
  explicit Graphic(bool raycastTarget, Color color = {}) : color_(color), raycastTarget_(raycastTarget) {}
  /// Called after the colour changed (a label re-colours its runs).
  virtual void OnColorChanged() {}

 private:
  Color color_;
  bool raycastTarget_;
};

}  // namespace engine::ui
