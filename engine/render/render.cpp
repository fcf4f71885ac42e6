/*
 * Implements the settings side of sprite and mesh renderers and the parsing of authored mesh
 * parts. A sprite's texture offset lives in the component until a material is made, and in the
 * material from then on. Mesh parts are read one by one and checked as a whole, then copied into
 * the renderer.
 */
#include "engine/render/render.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/content/json_read.h"

namespace engine {
using nlohmann::json;

// The new material takes over the offset set so far, so textureOffset() gives the same answer
// before and after. From here on textureOffset_ is no longer read, and changes made directly to
// the material count.
std::shared_ptr<Material> SpriteRenderer::material() {
  if (!material_) {
    material_ = std::make_shared<Material>();
    material_->mainTextureOffset = textureOffset_;
  }
  return material_;
}

Vec2 SpriteRenderer::textureOffset() const { return material_ ? material_->mainTextureOffset : textureOffset_; }

// Writes to the same place textureOffset() reads from, without making a material just to hold an
// offset.
void SpriteRenderer::SetTextureOffset(const Vec2& offset) {
  if (material_)
    material_->mainTextureOffset = offset;
  else
    textureOffset_ = offset;
}

// Accepts an empty list; how many points are needed depends on the shape, which is not known here.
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

// Fields that are not given keep the ShapePart defaults, so a part without "shape" is a rect.
ShapePart ReadPart(const JsonReader& r, const json& j, const JsonPath& at) {
  ShapePart p;
  r.ReadObject(j, at, [&](const std::string& key, const json& v, const JsonPath& here) {
    if (key == "name") {
      p.name = r.ReadString(v, here);
    } else if (key == "shape") {
      const std::optional<SpriteShape> shape = EnumFromName(kSpriteShapeNames, r.ReadString(v, here));
      if (!shape) JsonFail(here, ExpectedNamesOf(kSpriteShapeNames));
      p.shape = *shape;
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
      // Pairing and finiteness are checked at once, so the error points at this key.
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
  // Checks that involve several fields wait until the whole object is read, since "points" may
  // come before "shape". A line with one point fails here, while a rect may carry any number of
  // points, even none.
  if (p.shape == SpriteShape::Image) JsonFail(JsonPath(at, "shape"), "a mesh part is a shape, not an image");
  if (p.shape == SpriteShape::Polygon && p.points.size() < 3)
    JsonFail(JsonPath(at, "points"), "a polygon needs 3 points or more");
  if (p.shape == SpriteShape::Line && p.points.size() < 2)
    JsonFail(JsonPath(at, "points"), "a line needs 2 points or more");
  return p;
}

}  // namespace

std::vector<ShapePart> ParseShapeParts(const json& j) {
  const JsonReader reader;
  const JsonPath root;
  reader.ExpectDepth(j, root);
  // Tested before the loop, which indexes j as an array.
  if (!j.is_array()) JsonFail(root, "expected a list of parts");
  std::vector<ShapePart> parts;
  // The index goes into the path, so a bad size in the second part is reported under element 1.
  // One bad part throws and the whole list is given up.
  for (std::size_t i = 0; i < j.size(); ++i) parts.push_back(ReadPart(reader, j[i], JsonPath(root, i)));
  return parts;
}

// Copies the list, so changing this renderer's parts leaves the shared authored ones untouched;
// null empties it.
void MeshRenderer::SetParts(std::shared_ptr<const std::vector<ShapePart>> authored) {
  if (authored)
    parts = *authored;
  else
    parts.clear();
}

}  // namespace engine
