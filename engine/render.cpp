/*
 * Turns authored names, number lists and JSON into drawing data for sprites and meshes. Sprite
 * fields pair a check, which returns a FieldError, with a setter that applies the value. Mesh
 * parts take one path for both: CheckParts and SetPartsJson call ParseShapeParts, which has
 * ReadPart validate each element, so checking and setting accept the same input.
 */
#include "engine/render.h"

#include <cmath>

#include "engine/authored.h"
#include "engine/log.h"

namespace engine {
using nlohmann::json;

// The new material starts with the stored offset, and from then on the material holds the only
// offset in use. An offset of {0.25, 0} set earlier therefore carries over, and textureOffset_ is
// no longer read.
std::shared_ptr<Material> SpriteRenderer::material() {
  if (!material_) {
    material_ = std::make_shared<Material>();
    material_->mainTextureOffset = textureOffset_;
  }
  return material_;
}

Vec2 SpriteRenderer::textureOffset() const { return material_ ? material_->mainTextureOffset : textureOffset_; }

void SpriteRenderer::SetTextureOffset(const Vec2& offset) {
  // Once a material exists, a value written to textureOffset_ would have no effect, as
  // textureOffset() reads the material.
  if (material_) material_->mainTextureOffset = offset;
  else textureOffset_ = offset;
}

std::optional<SpriteShape> SpriteRenderer::ShapeFromName(const std::string& name) {
  if (name == "rect") return SpriteShape::Rect;
  if (name == "roundedRect") return SpriteShape::RoundedRect;
  if (name == "circle") return SpriteShape::Circle;
  if (name == "polygon") return SpriteShape::Polygon;
  if (name == "line") return SpriteShape::Line;
  if (name == "image") return SpriteShape::Image;
  return std::nullopt;
}

std::optional<FieldError> SpriteRenderer::CheckShapeName(const std::string& name) {
  if (ShapeFromName(name)) return std::nullopt;
  return FieldError{"", "expected \"rect\", \"roundedRect\", \"circle\", \"polygon\", \"line\" or \"image\""};
}

void SpriteRenderer::SetShapeName(const std::string& name) {
  // An unknown name leaves the current shape as it is; matching is exact, including case.
  if (auto s = ShapeFromName(name)) shape = *s;
}

// An empty list passes, since its size is even; the least number of points for a shape is enforced
// in ReadPart, for mesh parts.
std::optional<FieldError> SpriteRenderer::CheckPointList(const std::vector<float>& xy) {
  if (xy.size() % 2 != 0) return FieldError{"", "expected pairs of numbers [x0, y0, x1, y1, ...]"};
  for (float f : xy)
    if (!std::isfinite(f)) return FieldError{"", "expected finite numbers"};
  return std::nullopt;
}

void SpriteRenderer::SetPointList(const std::vector<float>& xy) {
  points.clear();
  // Testing i + 1 keeps the second read in range: {0, 0, 1, 0, 7} gives (0, 0) and (1, 0), and the
  // unpaired 7 is dropped.
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) points.push_back({xy[i], xy[i + 1]});
}

// ---- mesh parts ------------------------------------------------------------------------

namespace {

float NonNegative(const json& v, const std::string& at) {
  const float f = ReadAuthored<float>(FieldKind::Float, v, at);
  // NaN compares false with 0, so the sign test alone would let it through.
  if (!std::isfinite(f) || f < 0) FailAuthored(at, "expected a number, 0 or more");
  return f;
}

ShapePart ReadPart(const json& j, const std::string& at) {
  if (!j.is_object()) FailAuthored(at, "expected an object");
  ShapePart p;
  for (auto& [key, v] : j.items()) {
    // The path leads to the faulty value: the color of the third part is reported at "/2/color".
    const std::string here = at + "/" + key;
    if (key == "name") {
      p.name = ReadAuthored<std::string>(FieldKind::String, v, here);
    } else if (key == "shape") {
      const std::string name = ReadAuthored<std::string>(FieldKind::String, v, here);
      // Checked first because the next step dereferences the result of ShapeFromName, which is
      // empty for an unknown name.
      if (auto e = SpriteRenderer::CheckShapeName(name)) FailAuthored(here, e->problem);
      p.shape = *SpriteRenderer::ShapeFromName(name);
    } else if (key == "size") {
      p.size = ReadAuthored<Vec2>(FieldKind::Vec2, v, here);
    } else if (key == "offset") {
      p.offset = ReadAuthored<Vec2>(FieldKind::Vec2, v, here);
    } else if (key == "rotation") {
      p.rotation = ReadAuthored<float>(FieldKind::Float, v, here);
    } else if (key == "cornerRadius") {
      p.cornerRadius = NonNegative(v, here);
    } else if (key == "lineWidth") {
      p.lineWidth = NonNegative(v, here);
    } else if (key == "points") {
      const auto xy = ReadAuthored<std::vector<float>>(FieldKind::FloatList, v, here);
      if (auto e = SpriteRenderer::CheckPointList(xy)) FailAuthored(here, e->problem);
      for (std::size_t i = 0; i + 1 < xy.size(); i += 2) p.points.push_back({xy[i], xy[i + 1]});
    } else if (key == "color") {
      p.color = ReadAuthored<Color>(FieldKind::Color, v, here);
    } else if (key == "order") {
      p.order = ReadAuthored<int>(FieldKind::Int, v, here);
    } else {
      FailAuthored(here, "unknown key");
    }
  }
  // These checks wait until all keys are read, since "points" may come before "shape" or be
  // absent. "image" needs its own refusal because CheckShapeName accepts it as a sprite shape.
  if (p.shape == SpriteShape::Image) FailAuthored(at + "/shape", "a mesh part is a shape, not an image");
  if (p.shape == SpriteShape::Polygon && p.points.size() < 3) FailAuthored(at + "/points", "a polygon needs 3 points or more");
  if (p.shape == SpriteShape::Line && p.points.size() < 2) FailAuthored(at + "/points", "a line needs 2 points or more");
  return p;
}

}  // namespace

std::optional<std::vector<ShapePart>> ParseShapeParts(const json& j, FieldError* error) {
  return CatchAuthored<std::vector<ShapePart>>(error, [&] {
    if (!j.is_array()) FailAuthored("", "expected a list of parts");
    std::vector<ShapePart> parts;
    // An empty array gives an empty list, which is a valid result and distinct from the empty
    // optional that signals an error.
    for (std::size_t i = 0; i < j.size(); ++i) parts.push_back(ReadPart(j[i], "/" + std::to_string(i)));
    return parts;
  });
}

std::optional<FieldError> MeshRenderer::CheckParts(const std::shared_ptr<const json>& j) {
  if (!j) return FieldError{"", "expected a list of parts"};
  FieldError e;
  if (!ParseShapeParts(*j, &e)) return e;
  return std::nullopt;
}

void MeshRenderer::SetPartsJson(const std::shared_ptr<const json>& j) {
  // Preset for a null `j`, where no parsing runs to fill in the error.
  FieldError e{"", "expected a list of parts"};
  std::optional<std::vector<ShapePart>> p = j ? ParseShapeParts(*j, &e) : std::nullopt;
  if (!p) {
    LogError("Mesh parts: " + (e.path.empty() ? "/" : "/" + e.path) + ": " + e.problem);
    // Bad input removes the parts set before, so the mesh does not keep showing an outdated list.
    parts.clear();
    return;
  }
  parts = std::move(*p);
}

}  // namespace engine
