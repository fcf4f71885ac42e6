#pragma once
// Image: a filled rectangle, in a colour, optionally showing a sprite. Hit by pointers by
// default (raycastTarget on), also when fully transparent.
//
//   {"type": "Image", "color": "#1E2A44E6", "sprite": "UI/Panel", "cornerRadius": 24}
//
// Drawing: fill RectTransform::worldRect() (or the four worldCorners() when rotated) with
// drawColor(); when sprite() is not empty, draw that sprite stretched over the rectangle,
// multiplied by drawColor(). cornerRadius() rounds the corners (canvas units; 0 = square).
#include <string>

#include "engine/ui/graphic.h"

namespace engine::ui {

class Image : public Graphic {
 public:
  Image() : Graphic(true) {}

  /// The sprite's name: a resource path under the asset roots, without extension (the renderer
  /// resolves it); empty for a plain colour.
  const std::string& sprite() const { return sprite_; }
  void SetSprite(std::string name) { sprite_ = std::move(name); }
  float cornerRadius() const { return cornerRadius_; }
  void SetCornerRadius(float r) { cornerRadius_ = r > 0 ? r : 0; }
  /// Its box, with the sprite or the rounded corners.
  void Drawn(DrawnSink& sink, double unscaledTime) const override;

 private:
  std::string sprite_;
  float cornerRadius_ = 0;
};

}  // namespace engine::ui
