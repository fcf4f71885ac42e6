#pragma once
// What a renderer draws for a scene object: sprites (one shape or an image) and placeholder
// meshes (a set of shapes standing in for a skeleton). These hold drawing data only; the draw
// list (engine/render/draw_list.h) reads them. A renderer is drawn while its object is active in the
// hierarchy and the component is enabled.
//
//   { "type": "SpriteRenderer", "shape": "roundedRect", "size": [2, 1], "cornerRadius": 0.3,
//     "color": "#FFD040", "order": 5 }
//   { "type": "MeshRenderer", "parts": [ { "shape": "circle", "size": [0.8, 0.8], "offset": [0, 1.6] },
//                                         { "shape": "roundedRect", "size": [0.9, 1.2], "offset": [0, 0.6] } ] }
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/base/math.h"
#include "engine/scene/object.h"
#include "engine/scene/types.h"

namespace engine {

/// Drawing settings of one renderer. The texture offset scrolls a tiled image (in texture
/// widths and heights); the colour tints the renderer's own colour (white: none).
struct Material {
  Vec2 mainTextureOffset{};
  Vec2 mainTextureScale{1, 1};
  Color color{};
  void SetMainTextureOffset(Vec2 offset) { mainTextureOffset = offset; }
};

enum class SpriteShape { Rect, RoundedRect, Circle, Polygon, Line, Image };
inline constexpr EnumName<SpriteShape> kSpriteShapeNames[] = {
    {SpriteShape::Rect, "rect"},     {SpriteShape::RoundedRect, "roundedRect"},
    {SpriteShape::Circle, "circle"}, {SpriteShape::Polygon, "polygon"},
    {SpriteShape::Line, "line"},     {SpriteShape::Image, "image"}};

/// One shape in its object's local units. Box shapes (rect, rounded rect, circle — an ellipse
/// when the size is not square — and image) are `size` centred on `offset`; a polygon fills the
/// outline through `points`, a line joins them; both are relative to the object, not to `offset`.
struct ShapePart {
  std::string name;
  SpriteShape shape = SpriteShape::Rect;
  Vec2 size{1, 1};
  Vec2 offset{};
  float rotation = 0;         // degrees, counter-clockwise
  float cornerRadius = 0.2f;  // rounded rect
  std::vector<Vec2> points;   // polygon, line
  float lineWidth = 0.1f;     // line
  Color color{};
  int order = 0;              // added to the renderer's sorting order
};

/// A sprite of `size` world units centred on its object. Authored: "shape" ("rect",
/// "roundedRect", "circle", "polygon", "line", "image"), "image" (file path under the asset
/// root), "color", "size", "order" (higher draws on top), "textureOffset", "cornerRadius",
/// "points" ([x0, y0, x1, y1, ...] in local units), "lineWidth".
class SpriteRenderer : public Component {
 public:
  SpriteShape shape = SpriteShape::Rect;
  std::string image;
  Color color{};
  Vec2 size{1, 1};
  int order = 0;
  float cornerRadius = 0.2f;
  std::vector<Vec2> points;
  float lineWidth = 0.1f;

  /// This renderer's own material, made on first use from the authored settings; changing it
  /// changes only this renderer. Shared so that a holder keeps it valid after the renderer goes.
  std::shared_ptr<Material> material();
  /// The material when one was made, else nullptr (drawing never makes one).
  const Material* existingMaterial() const { return material_.get(); }
  /// The authored texture offset, or the material's once it exists.
  Vec2 textureOffset() const;
  void SetTextureOffset(const Vec2& offset);

  void SetPointList(const std::vector<float>& xy);
  static std::optional<FieldError> CheckPointList(const std::vector<float>& xy);

 private:
  std::shared_ptr<Material> material_;
  Vec2 textureOffset_{};
};

/// A placeholder for a skeletal mesh: its authored "parts" (shapes, each with the keys of a
/// ShapePart: "name", "shape", "size", "offset", "rotation", "cornerRadius", "points",
/// "lineWidth", "color", "order"), or without parts one rectangle of `size`; `color` tints them
/// all. Shown and hidden as a whole through the component's enabled flag.
class MeshRenderer : public Component {
 public:
  Color color{};
  Vec2 size{1, 1};
  int order = 0;
  std::vector<ShapePart> parts;
  bool visible() const { return isActiveAndEnabled(); }

  /// The template's "parts" field arrives here.
  void SetParts(std::shared_ptr<const std::vector<ShapePart>> authored);
};

/// Parses a list of shape parts; a problem throws JsonError at its path (relative to the list).
std::vector<ShapePart> ParseShapeParts(const nlohmann::json& j);

}  // namespace engine
