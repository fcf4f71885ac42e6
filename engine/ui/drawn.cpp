/*
 * Turns an object's visible graphics into boxes and text runs in canvas units and hands them to a
 * sink. ForEachDrawn selects the graphics and calls their Drawn: Image emits one box, Text its
 * runs and then the caret if its field is focused. Both map local points through the object's
 * Transform, so its rotation and scale reach the output.
 */
#include "engine/ui/drawn.h"

#include <cmath>

#include "engine/scene/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace engine::ui {
namespace {

constexpr double kCaretBlink = 0.53;  // seconds on, then off

Vec2 InCanvas(const SceneObject& o, Vec2 local) {
  const Vec3 p = o.transform().TransformPoint({local.x, local.y, 0});
  return {p.x, p.y};
}

/// The tint a Selectable on the label's object gives it (white without one).
Color SelectableTint(const SceneObject& o) {
  const Selectable* s = o.GetComponent<Selectable>();
  return s ? s->tint() : Color{};
}

Color Tint(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

DrawnBox BoxOf(const SceneObject& o, const Rect& r) {
  DrawnBox b;
  b.bottomLeft = InCanvas(o, r.min());
  b.topLeft = InCanvas(o, {r.x, r.y + r.height});
  b.topRight = InCanvas(o, r.max());
  return b;
}

void Image::Drawn(DrawnSink& sink, double) const {
  const RectTransform* rt = rectTransform();
  const Color color = drawColor();
  if (!rt || color.a <= 0) return;
  // Reading the rectangle also places the transform, so it must come before BoxOf maps the
  // corners.
  const Rect r = rt->rect();
  DrawnBox b = BoxOf(object(), r);
  b.color = color;
  b.sprite = sprite();
  if (b.sprite.empty()) {
    const Vec2 top = b.topRight - b.topLeft;
    // A 100-wide rectangle whose top edge spans 200 canvas units turns radius 8 into 16; the lower
    // bound avoids dividing by zero width.
    b.radius = cornerRadius() * std::hypot(top.x, top.y) / std::max(r.width, 1e-6f);  // canvas units per local
  }
  sink.Box(b);
}

void Text::Drawn(DrawnSink& sink, double unscaledTime) const {
  const Text& text = *this;
  const SceneObject& o = object();
  const Vec2 x0 = InCanvas(o, {0, 0}), y1 = InCanvas(o, {0, 1});
  const float unit = std::hypot(y1.x - x0.x, y1.y - x0.y);  // canvas units per font unit
  const Color tint = SelectableTint(o);
  for (const TextRun& run : text.layout().runs) {
    const Color color = Tint(run.color, tint);
    if (run.text.empty() || color.a <= 0) continue;
    sink.Run({InCanvas(o, run.origin), static_cast<float>(run.size) * unit, color, run.text});
  }
  const InputField* field = o.GetComponentInParent<InputField>();
  // A field may have other texts below it; only its textComponent draws the caret.
  if (!field || field->textComponent() != &text || !field->isFocused()) return;
  // The period is 1.06 s: at 0.6 s the caret is hidden, at 1.2 s the remainder 0.14 shows it.
  if (std::fmod(unscaledTime, 2 * kCaretBlink) >= kCaretBlink) return;
  if (const std::optional<Rect> caret = field->CaretRect()) {
    DrawnBox b = BoxOf(o, *caret);
    b.color = text.color();
    sink.Box(b);
  }
}

void ForEachDrawn(const SceneObject& object, double unscaledTime, DrawnSink& sink) {
  for (std::size_t i = 0; i < object.componentCount(); ++i) {
    const Component* c = object.component(i);
    if (const Graphic* g = c->As<Graphic>(); g && g->visible() && !g->destroyPending()) g->Drawn(sink, unscaledTime);
  }
}

}  // namespace engine::ui
