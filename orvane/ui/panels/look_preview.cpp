/*
 * Draws a still picture of scene templates inside a UI rectangle, using nothing but plain UI
 * images. LookShapes makes the templates for a moment, copies the shapes of their root and of the
 * children the pose shows, and sorts them by drawing order. FillLookPreview empties the area,
 * measures the shapes, picks one scale that fits them all and lets Painter turn each into boxes.
 * The shape list holds copies, so one list can fill several areas.
 */
#include "orvane/ui/panels/look_preview.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/anim/pose.h"
#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace Orvane {
namespace {

constexpr float kBandHeight = 3;  // canvas units of one band of a filled polygon
constexpr int kMaxBands = 48;
constexpr float kBandOverlap = 2;  // canvas units each band reaches into the next
constexpr float kMargin = 0.92f;  // of the rectangle the look may fill
constexpr float kPi = 3.14159265358979f;

// Multiplies channel by channel: white leaves the other colour as it is, and 0.5 with 0.8 gives
// 0.4.
engine::Color Tint(engine::Color a, engine::Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

/// The parts of `mesh` as drawn from its object's origin moved by `at`.
void AddMesh(const engine::MeshRenderer& mesh, engine::Vec2 at, std::vector<engine::ShapePart>& out) {
  if (mesh.parts.empty()) {  // a mesh of no parts is drawn as one rectangle of its size
    engine::ShapePart box;
    box.size = mesh.size;
    box.offset = at;
    box.order = mesh.order;
    box.color = mesh.color;
    out.push_back(std::move(box));
    return;
  }
  for (engine::ShapePart p : mesh.parts) {
    // Boxes are placed by their offset, polygons and lines by their points alone, so both have to
    // move.
    p.offset = p.offset + at;
    for (engine::Vec2& q : p.points) q = q + at;
    // A part's order counts within its mesh; adding the mesh's own makes parts of different meshes
    // comparable when sorted.
    p.order += mesh.order;
    p.color = Tint(p.color, mesh.color);
    out.push_back(std::move(p));
  }
}

struct Bounds {
  // Starts inside out, the least at the largest float and the greatest at its negative, so the
  // first point sets all four and empty() holds until then. The later members are computed from
  // x0, which must stay declared first.
  float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
  void Add(engine::Vec2 p) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  bool empty() const { return x0 > x1; }
};

/// The corners of a box shape, turned.
std::array<engine::Vec2, 4> Corners(const engine::ShapePart& p) {
  // Degrees to radians, then each corner is turned about the box's middle: for a size of 4 by 2
  // turned by 90, the corner (2, 1) goes to (-1, 2) from the offset.
  const float a = p.rotation * kPi / 180, c = std::cos(a), s = std::sin(a);
  const engine::Vec2 h{p.size.x / 2, p.size.y / 2};
  std::array<engine::Vec2, 4> out;
  const engine::Vec2 signs[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int i = 0; i < 4; ++i) {
    const engine::Vec2 q{signs[i].x * h.x, signs[i].y * h.y};
    out[i] = {p.offset.x + q.x * c - q.y * s, p.offset.y + q.x * s + q.y * c};
  }
  return out;
}

bool IsBox(const engine::ShapePart& p) {
  return p.shape != engine::SpriteShape::Polygon && p.shape != engine::SpriteShape::Line;
}

/// Draws into `area` from a template's local units: one unit is `scale` canvas units, the
/// template's point `centre` at the middle of the area.
class Painter {
 public:
  Painter(engine::SceneObject& area, engine::Vec2 centre, float scale) : area_(area), centre_(centre), scale_(scale) {}

  void Box(engine::Vec2 centre, engine::Vec2 size, float rotation, float radius, engine::Color color) {
    engine::SceneObject& o = area_.world().CreateObject("Shape", &area_);
    auto& rt = engine::ui::RectTransform::Ensure(o);
    rt.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    // With both anchors in the middle, the position is the distance from the area's middle: x 12
    // with the centre at 10 and scale 5 lands 10 canvas units to the right.
    rt.SetAnchoredPosition({(centre.x - centre_.x) * scale_, (centre.y - centre_.y) * scale_});
    rt.SetSizeDelta({size.x * scale_, size.y * scale_});
    o.transform().SetLocalRotation(rotation);
    auto& image = o.AddComponent<engine::ui::Image>();
    image.SetColor(color);
    image.SetCornerRadius(radius * scale_);
    // The picture takes no pointer hits, so it does not get in the way of a button it is drawn on.
    image.SetRaycastTarget(false);
  }

  void Part(const engine::ShapePart& p) {
    using engine::SpriteShape;
    switch (p.shape) {
      case SpriteShape::Rect:
      case SpriteShape::Image: return Box(p.offset, p.size, p.rotation, 0, p.color);
      case SpriteShape::RoundedRect: return Box(p.offset, p.size, p.rotation, p.cornerRadius, p.color);
      // Half the shorter side as radius makes a square box a circle; a box of 6 by 4 gets radius 2
      // and straight long sides.
      case SpriteShape::Circle: return Box(p.offset, p.size, p.rotation, std::min(p.size.x, p.size.y) / 2, p.color);
      case SpriteShape::Polygon: return Polygon(p.points, p.color);
      case SpriteShape::Line: return Line(p.points, p.lineWidth, p.color);
    }
  }

 private:
  // Horizontal bands, each spanning what the polygon covers along its middle (even-odd).
  void Polygon(const std::vector<engine::Vec2>& points, engine::Color color) {
    if (points.size() < 3) return;
    Bounds b;
    for (engine::Vec2 q : points) b.Add(q);
    // A polygon 20 units high at scale 5 covers 100 canvas units and gets 34 bands; at 200 canvas
    // units the 67 wanted are cut to 48, which makes the bands taller. At least one band avoids
    // dividing by zero below.
    const int bands = std::clamp(static_cast<int>(std::ceil((b.y1 - b.y0) * scale_ / kBandHeight)), 1, kMaxBands);
    const float h = (b.y1 - b.y0) / static_cast<float>(bands);
    std::vector<float> xs;
    for (int i = 0; i < bands; ++i) {
      const float y = b.y0 + (static_cast<float>(i) + 0.5f) * h;
      xs.clear();
      for (std::size_t k = 0; k < points.size(); ++k) {
        const engine::Vec2 a = points[k], c = points[(k + 1) % points.size()];
        // Only edges with one end above the line and the other on or below it count. A corner
        // lying on the line is thus not counted wrongly, crossings come in pairs, and level edges
        // are skipped, so the division below never has a zero divisor.
        if ((a.y <= y) == (c.y <= y)) continue;
        xs.push_back(a.x + (y - a.y) / (c.y - a.y) * (c.x - a.x));
      }
      std::sort(xs.begin(), xs.end());
      // Sorted crossings are taken two by two: 1, 3, 6 and 8 give the spans 1 to 3 and 6 to 8,
      // with the gap between left open. The overlap is divided by the scale because Box multiplies
      // by it again.
      for (std::size_t k = 0; k + 1 < xs.size(); k += 2)
        // Taller than the band by a little, so that neighbouring bands leave no seam on screen.
        Box({(xs[k] + xs[k + 1]) / 2, y}, {xs[k + 1] - xs[k], h + kBandOverlap / scale_}, 0, 0, color);
    }
  }

  void Line(const std::vector<engine::Vec2>& points, float width, engine::Color color) {
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
      const engine::Vec2 a = points[k], c = points[k + 1], d = c - a;
      const float length = std::sqrt(d.x * d.x + d.y * d.y);
      // Each segment is a box around its midpoint, turned along its direction, with ends rounded
      // by half the width.
      Box({(a.x + c.x) / 2, (a.y + c.y) / 2}, {length, width}, std::atan2(d.y, d.x) * 180 / kPi, width / 2, color);
    }
  }

  engine::SceneObject& area_;
  engine::Vec2 centre_;
  float scale_;
};

}  // namespace

std::vector<engine::ShapePart> LookShapes(engine::World& world, const std::vector<std::string>& templates,
                                          std::string_view pose) {
  std::vector<engine::ShapePart> shapes;
  // Made under an inactive holder: no hook of the template's components runs.
  engine::SceneObject& holder = world.CreateObject("LookPreview");
  holder.SetActive(false);
  for (const std::string& path : templates) {
    engine::SceneObject* look = world.Instantiate(path, &holder);
    if (!look) {
      engine::LogError("The look of " + path + " cannot be shown: no template");
      continue;
    }
    if (const auto* mesh = look->GetComponent<engine::MeshRenderer>()) AddMesh(*mesh, {}, shapes);
    const auto* poses = look->GetComponent<engine::Poses>();
    // Without Poses, or with a pose they do not have, the root's own mesh is the whole look.
    const engine::Pose* shown = poses ? poses->Find(pose) : nullptr;
    for (const std::string& name : shown ? shown->show : std::vector<std::string>{}) {
      const engine::SceneObject* child = look->Find(name);
      // The child's own switch is asked, since under the inactive holder nothing counts as active
      // in the scene. Of its placement only the local position is used, not its rotation or scale.
      const auto* mesh = child && child->activeSelf() ? child->GetComponent<engine::MeshRenderer>() : nullptr;
      const engine::Vec3 at = child ? child->transform().localPosition() : engine::Vec3{};
      if (mesh) AddMesh(*mesh, {at.x, at.y}, shapes);
    }
  }
  world.Destroy(holder);
  // Stable, so shapes of equal order stay as collected: root before children, earlier templates
  // before later ones.
  std::stable_sort(shapes.begin(), shapes.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
  return shapes;
}

void FillLookPreview(engine::SceneObject& area, const std::vector<engine::ShapePart>& shapes) {
  // From the last child down, so the remaining indexes stay valid even if a child leaves the list
  // at once. It comes before the early return, so a look without shapes leaves the area empty.
  for (std::size_t i = area.childCount(); i-- > 0;) area.world().Destroy(*area.child(i));
  const auto* rt = engine::ui::RectTransform::Of(area);
  Bounds b;
  for (const engine::ShapePart& p : shapes) {
    if (IsBox(p))
      for (engine::Vec2 q : Corners(p)) b.Add(q);
    else
      for (engine::Vec2 q : p.points) b.Add(q);
  }
  if (!rt || b.empty()) return;
  const engine::Vec2 room = rt->size();
  // The small floor keeps a flat look, such as a single level line, from dividing by zero.
  const float w = std::max(b.x1 - b.x0, 1e-3f), h = std::max(b.y1 - b.y0, 1e-3f);
  // The tighter side decides, so proportions are kept: a 4 by 5 look in a room of 100 by 200 gets
  // min(25, 40) * 0.92 = 23.
  const float scale = std::min(room.x / w, room.y / h) * kMargin;
  Painter painter(area, {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2}, scale);
  for (const engine::ShapePart& p : shapes) painter.Part(p);
}

void FillLookPreview(engine::SceneObject& area, const std::vector<std::string>& templates, std::string_view pose) {
  FillLookPreview(area, LookShapes(area.world(), templates, pose));
}

}  // namespace Orvane
