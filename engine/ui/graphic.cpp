/*
 * Works out whether and in what colour a graphic is drawn, from the Mask and Selectable beside it
 * on the same object.
 */
#include "engine/ui/graphic.h"

#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace engine::ui {

void Graphic::SetColor(Color c) {
  // An unchanged colour returns early, so OnColorChanged runs only on a real change.
  if (c == color_) return;
  color_ = c;
  OnColorChanged();
}

bool Graphic::visible() const {
  if (!isActiveAndEnabled()) return false;
  const Mask* mask = GetComponent<Mask>();
  return !mask || !mask->isActiveAndEnabled() || mask->showMaskGraphic();
}

Color Graphic::drawColor() const {
  const Selectable* s = GetComponent<Selectable>();
  if (!s) return color_;
  const Color t = s->tint();
  return {color_.r * t.r, color_.g * t.g, color_.b * t.b, color_.a * t.a};
}

RectTransform* Graphic::rectTransform() const { return RectTransform::Of(object()); }

}  // namespace engine::ui
