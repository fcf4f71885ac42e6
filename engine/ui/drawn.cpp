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

DrawnBox BoxOf(const SceneObject& o, const Rect& r) {
  DrawnBox b;
  b.bottomLeft = InCanvas(o, r.min());
  b.topLeft = InCanvas(o, {r.x, r.y + r.height});
  b.topRight = InCanvas(o, r.max());
  return b;
}

/// The tint a Selectable on the label's object gives it (white without one).
Color SelectableTint(const SceneObject& o) {
  const Selectable* s = o.GetComponent<Selectable>();
  return s ? s->tint() : Color{};
}

Color Tint(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

void DrawImage(const Image& img, DrawnSink& sink) {
  const RectTransform* rt = img.rectTransform();
  const Color color = img.drawColor();
  if (!rt || color.a <= 0) return;
  const Rect r = rt->rect();
  DrawnBox b = BoxOf(img.object(), r);
  b.color = color;
  b.sprite = img.sprite();
  if (b.sprite.empty()) {
    const Vec2 top = b.topRight - b.topLeft;
    b.radius = img.cornerRadius() * std::hypot(top.x, top.y) / std::max(r.width, 1e-6f);  // canvas units per local
  }
  sink.Box(b);
}

void DrawText(const Text& text, double unscaledTime, DrawnSink& sink) {
  const SceneObject& o = text.object();
  const Vec2 x0 = InCanvas(o, {0, 0}), y1 = InCanvas(o, {0, 1});
  const float unit = std::hypot(y1.x - x0.x, y1.y - x0.y);  // canvas units per font unit
  const Color tint = SelectableTint(o);
  for (const TextRun& run : text.layout().runs) {
    const Color color = Tint(run.color, tint);
    if (run.text.empty() || color.a <= 0) continue;
    sink.Run({InCanvas(o, run.origin), static_cast<float>(run.size) * unit, color, run.text});
  }
  const InputField* field = o.GetComponentInParent<InputField>();
  if (!field || field->textComponent() != &text || !field->isFocused()) return;
  if (std::fmod(unscaledTime, 2 * kCaretBlink) >= kCaretBlink) return;
  if (const std::optional<Rect> caret = field->CaretRect()) {
    DrawnBox b = BoxOf(o, *caret);
    b.color = text.color();
    sink.Box(b);
  }
}

}  // namespace

void ForEachDrawn(const SceneObject& object, double unscaledTime, DrawnSink& sink) {
  for (std::size_t i = 0; i < object.componentCount(); ++i) {
    const Component* c = object.component(i);
    if (const auto* img = dynamic_cast<const Image*>(c); img && img->visible() && !img->destroyPending())
      DrawImage(*img, sink);
    else if (const auto* text = dynamic_cast<const Text*>(c); text && text->visible() && !text->destroyPending())
      DrawText(*text, unscaledTime, sink);
  }
}

}  // namespace engine::ui
