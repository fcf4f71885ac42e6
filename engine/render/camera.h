#pragma once
// The orthographic camera the world is drawn through.
//
//   { "name": "Camera", "position": [4, 1, 0],
//     "components": [ { "type": "Camera", "orthographicSize": 6, "backgroundColor": "#0B1020" } ] }
//
// The camera looks at its object's world position; `orthographicSize` is half the height of the
// view in world units (the width follows the screen's aspect). The first active, enabled camera
// in tree order is the one drawn through; without one the view is centred on the world origin
// with the defaults below.
#include <optional>

#include "engine/base/math.h"
#include "engine/scene/object.h"
#include "engine/scene/types.h"

namespace engine {

class Camera : public Component {
 public:
  static constexpr float kDefaultSize = 5;
  static constexpr Color kDefaultBackground{0.04f, 0.05f, 0.09f, 1};

  float orthographicSize() const { return orthographicSize_; }
  /// Kept when not a finite number above 0.
  void SetOrthographicSize(float size);
  static std::optional<FieldError> CheckOrthographicSize(float size);
  Color backgroundColor = kDefaultBackground;

 private:
  float orthographicSize_ = kDefaultSize;
};

/// One view's mapping between world units and screen pixels (origin top left, y down).
struct CameraView {
  Vec2 center{};               // world point at the middle of the screen
  float pixelsPerUnit = 1;
  Vec2 screen{1080, 1920};

  /// The view of `camera` (nullptr: the default view) on a screen of `screenSize` pixels.
  static CameraView Of(const Camera* camera, Vec2 screenSize);
};

}  // namespace engine
