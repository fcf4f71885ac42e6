#pragma once
// What a renderer draws for a scene object: sprites (a shape or an image) and placeholder
// meshes. These hold drawing data only; the desktop renderer reads them. A renderer is drawn
// while its object is active in the hierarchy and the component is enabled.
#include <memory>
#include <optional>
#include <string>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/types.h"

namespace engine {

/// Drawing settings of one renderer. The texture offset scrolls a tiled image (in texture
/// widths and heights).
struct Material {
  Vec2 mainTextureOffset{};
  Vec2 mainTextureScale{1, 1};
  Color color{};
  void SetMainTextureOffset(Vec2 offset) { mainTextureOffset = offset; }
};

enum class SpriteShape { Rect, Circle, Image };

/// A sprite of `size` world units centred on its object. Authored: "shape" ("rect", "circle",
/// "image"), "image" (file path under the asset root), "color", "size", "order" (higher draws
/// on top), "textureOffset".
class SpriteRenderer : public Component {
 public:
  SpriteShape shape = SpriteShape::Rect;
  std::string image;
  Color color{};
  Vec2 size{1, 1};
  int order = 0;

  /// This renderer's own material, made on first use from the authored settings; changing it
  /// changes only this renderer. Shared so that a holder keeps it valid after the renderer goes.
  std::shared_ptr<Material> material();
  /// The authored texture offset, or the material's once it exists.
  Vec2 textureOffset() const;
  void SetTextureOffset(const Vec2& offset);

  void SetShapeName(const std::string& name);
  static std::optional<SpriteShape> ShapeFromName(const std::string& name);
  static std::optional<FieldError> CheckShapeName(const std::string& name);

 private:
  std::shared_ptr<Material> material_;
  Vec2 textureOffset_{};
};

/// A placeholder for a skeletal mesh: a rectangle of `size` in `color`. Shown and hidden
/// through the component's enabled flag.
class MeshRenderer : public Component {
 public:
  Color color{};
  Vec2 size{1, 1};
  bool visible() const { return isActiveAndEnabled(); }
};

}  // namespace engine
