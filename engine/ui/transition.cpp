#include "engine/ui/transition.h"

#include <algorithm>

#include "engine/time/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/draw_order.h"
#include "engine/ui/drawn.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {
namespace {

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Copies what the visited objects draw into a picture.
class Recorder : public DrawnSink {
 public:
  explicit Recorder(Picture& picture) : picture_(picture) {}
  void SetClip(const std::optional<Rect>& clip) { clip_ = clip; }
  void Box(const DrawnBox& box) override {
    picture_.items.push_back(
        {false, box.bottomLeft, box.topLeft, box.topRight, box.radius, box.color, std::string(box.sprite), clip_});
  }
  void Run(const DrawnRun& run) override {
    picture_.items.push_back({true, run.origin, {}, {}, run.size, run.color, std::string(run.text), clip_});
  }

 private:
  Picture& picture_;
  std::optional<Rect> clip_;
};

Vec2 CentreOf(const SceneObject& element) {
  const RectTransform* rt = RectTransform::Of(element);
  if (!rt) {
    const Vec3 p = element.transform().position();
    return {p.x, p.y};
  }
  const Rect r = rt->worldRect();
  return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

}  // namespace

TransitionLook TransitionCurve::At(double elapsed) const {
  const float t = seconds > 0 ? static_cast<float>(std::clamp(elapsed / seconds, 0.0, 1.0)) : 1.0f;
  const float e = Evaluate(Ease::OutQuad, t);
  return {Lerp(fromScale, toScale, e), Lerp(fromAlpha, toAlpha, e)};
}

void Transitions::In(SceneObject& element, const TransitionCurve& curve) {
  std::erase_if(running_, [&](const Running& r) { return r.element.get() == &element; });
  running_.push_back({element.ref(), world_.time().unscaledTime, curve});
}

void Transitions::Out(const SceneObject& element, const TransitionCurve& curve) {
  Canvas* canvas = Canvas::Of(element);
  if (!canvas || !element.activeInHierarchy()) return;
  Fading f{canvas->refAs<Canvas>(), {}, CentreOf(element), world_.time().unscaledTime, curve};
  Recorder recorder(f.picture);
  const double unscaled = world_.time().unscaledTime;
  VisitInDrawOrder(element, [&](const SceneObject& o, const std::optional<Rect>& clip) {
    recorder.SetClip(clip);
    ForEachDrawn(o, unscaled, recorder);
  });
  if (!f.picture.items.empty()) fading_.push_back(std::move(f));
}

void Transitions::Late(float) {
  const double now = world_.time().unscaledTime;
  std::erase_if(running_, [&](const Running& r) { return !r.element.get() || now - r.start >= r.curve.seconds; });
  std::erase_if(fading_, [&](const Fading& f) { return !f.canvas.get() || now - f.start >= f.curve.seconds; });
}

}  // namespace engine::ui
