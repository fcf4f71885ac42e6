#include "engine/render/render.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/content/json_read.h"

namespace engine {
using nlohmann::json;

std::shared_ptr<Material> SpriteRenderer::material() {
  if (!material_) {
    material_ = std::make_shared<Material>();
    material_->mainTextureOffset = textureOffset_;
  }
  return material_;
}

Vec2 SpriteRenderer::textureOffset() const { return material_ ? material_->mainTextureOffset : textureOffset_; }

void SpriteRenderer::SetTextureOffset(const Vec2& offset) {
  if (material_)
    material_->mainTextureOffset = offset;
  else
    textureOffset_ = offset;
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
  if (auto s = ShapeFromName(name)) shape = *s;
}

std::optional<FieldError> SpriteRenderer::CheckPointList(const std::vector<float>& xy) {
  if (xy.size() % 2 != 0) return FieldError{"", "expected pairs of numbers [x0, y0, x1, y1, ...]"};
  for (float f : xy)
    if (!std::isfinite(f)) return FieldError{"", "expected finite numbers"};
  return std::nullopt;
}

void SpriteRenderer::SetPointList(const std::vector<float>& xy) {
  points.clear();
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) points.push_back({xy[i], xy[i + 1]});
}

// ---- mesh parts ------------------------------------------------------------------------

namespace {

ShapePart ReadPart(const JsonReader& r, const json& j, const JsonPath& at) {
  ShapePart p;
  r.ReadObject(j, at, [&](const std::string& key, const json& v, const JsonPath& here) {
    if (key == "name") {
      p.name = r.ReadString(v, here);
    } else if (key == "shape") {
      const std::string name = r.ReadString(v, here);
      if (auto e = SpriteRenderer::CheckShapeName(name)) JsonFail(here, e->problem);
      p.shape = *SpriteRenderer::ShapeFromName(name);
    } else if (key == "size") {
      p.size = r.ReadVec2(v, here);
    } else if (key == "offset") {
      p.offset = r.ReadVec2(v, here);
    } else if (key == "rotation") {
      p.rotation = r.ReadFloat(v, here);
    } else if (key == "cornerRadius") {
      p.cornerRadius = r.ReadFloat(v, here, 0, std::numeric_limits<float>::max());
    } else if (key == "lineWidth") {
      p.lineWidth = r.ReadFloat(v, here, 0, std::numeric_limits<float>::max());
    } else if (key == "points") {
      const std::vector<float> xy = r.ReadFloatList(v, here);
      if (auto e = SpriteRenderer::CheckPointList(xy)) JsonFail(here, e->problem);
      for (std::size_t i = 0; i + 1 < xy.size(); i += 2) p.points.push_back({xy[i], xy[i + 1]});
    } else if (key == "color") {
      p.color = r.ReadColor(v, here);
    } else if (key == "order") {
      p.order = r.ReadInt(v, here);
    } else {
      return false;
    }
    return true;
  });
  if (p.shape == SpriteShape::Image) JsonFail(JsonPath(at, "shape"), "a mesh part is a shape, not an image");
  if (p.shape == SpriteShape::Polygon && p.points.size() < 3)
    JsonFail(JsonPath(at, "points"), "a polygon needs 3 points or more");
  if (p.shape == SpriteShape::Line && p.points.size() < 2)
    JsonFail(JsonPath(at, "points"), "a line needs 2 points or more");
  return p;
}

}  // namespace

std::optional<std::vector<ShapePart>> ParseShapeParts(const json& j, FieldError* error) {
  try {
    const JsonReader reader;
    const JsonPath root;
    reader.ExpectDepth(j, root);
    if (!j.is_array()) JsonFail(root, "expected a list of parts");
    std::vector<ShapePart> parts;
    for (std::size_t i = 0; i < j.size(); ++i) parts.push_back(ReadPart(reader, j[i], JsonPath(root, i)));
    return parts;
  } catch (const JsonError& e) {
    if (error) *error = {e.path, e.problem};
  } catch (const json::exception& e) {
    if (error) *error = {"", e.what()};
  }
  return std::nullopt;
}

std::optional<FieldError> MeshRenderer::CheckParts(const std::shared_ptr<const json>& j) {
  if (!j) return FieldError{"", "expected a list of parts"};
  FieldError e;
  if (!ParseShapeParts(*j, &e)) return e;
  return std::nullopt;
}

void MeshRenderer::SetPartsJson(const std::shared_ptr<const json>& j) {
  FieldError e{"", "expected a list of parts"};
  std::optional<std::vector<ShapePart>> p = j ? ParseShapeParts(*j, &e) : std::nullopt;
  if (!p) {
    LogError("Mesh parts: " + std::string(JsonError(e.path, e.problem).what()));
    parts.clear();
    return;
  }
  parts = std::move(*p);
}

}  // namespace engine
