#include "engine/render.h"

namespace engine {

std::shared_ptr<Material> SpriteRenderer::material() {
  if (!material_) {
    material_ = std::make_shared<Material>();
    material_->color = color;
    material_->mainTextureOffset = textureOffset_;
  }
  return material_;
}

Vec2 SpriteRenderer::textureOffset() const { return material_ ? material_->mainTextureOffset : textureOffset_; }

void SpriteRenderer::SetTextureOffset(const Vec2& offset) {
  if (material_) material_->mainTextureOffset = offset;
  else textureOffset_ = offset;
}

std::optional<SpriteShape> SpriteRenderer::ShapeFromName(const std::string& name) {
  if (name == "rect") return SpriteShape::Rect;
  if (name == "circle") return SpriteShape::Circle;
  if (name == "image") return SpriteShape::Image;
  return std::nullopt;
}

std::optional<FieldError> SpriteRenderer::CheckShapeName(const std::string& name) {
  if (ShapeFromName(name)) return std::nullopt;
  return FieldError{"", "expected \"rect\", \"circle\" or \"image\""};
}

void SpriteRenderer::SetShapeName(const std::string& name) {
  if (auto s = ShapeFromName(name)) shape = *s;
}

}  // namespace engine
