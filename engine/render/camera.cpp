/*
 * Keeps the orthographic size finite and above 0, and derives a view's scale and centre from it.
 */
#include "engine/render/camera.h"

#include <cmath>

namespace engine {

void Camera::SetOrthographicSize(float size) {
  if (std::isfinite(size) && size > 0) orthographicSize_ = size;
}

std::optional<FieldError> Camera::CheckOrthographicSize(float size) {
  if (std::isfinite(size) && size > 0) return std::nullopt;
  return FieldError{"", "expected a number above 0"};
}

CameraView CameraView::Of(const Camera* camera, Vec2 screenSize) {
  CameraView v;
  v.screen = screenSize;
  const float size = camera ? camera->orthographicSize() : Camera::kDefaultSize;
  // The size covers half the screen's height: 1080 pixels at size 5 give 540 / 5 = 108 pixels per
  // unit.
  v.pixelsPerUnit = screenSize.y * 0.5f / size;
  if (camera) {
    const Vec3 p = camera->transform().position();
    v.center = {p.x, p.y};
  }
  return v;
}

}  // namespace engine
