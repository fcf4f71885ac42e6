#pragma once
// Pointer gestures for tests and scripts, through the same queue a finger uses: a click at the
// centre of a widget's rectangle, a tap at a screen point. Queued events are delivered in the
// next frame's UI phase.
//
//   if (auto c = engine::ui::QueueClick(world, *startBtn); !c.ok) Fail(c.problem);  world.Frame(dt);
#include <optional>
#include <string>

#include "engine/base/math.h"
#include "engine/render/draw_list.h"

namespace engine {
class SceneObject;
class World;
}  // namespace engine

namespace engine::ui {

/// The centre of `target`'s rectangle in screen pixels; nullopt when it has no RectTransform or
/// is on no canvas.
std::optional<Vec2> ScreenCenter(const SceneObject& target);
/// The screen rectangle around `target`'s four corners, under the same conditions.
std::optional<ScreenRect> ScreenBounds(const SceneObject& target);

struct ClickCheck {
  bool ok = false;
  Vec2 screen{};        // where the click goes
  std::string problem;  // why it would not reach the target, when !ok
};

/// Whether a down and an up at the centre of `target` reach it now: it is active, on a canvas,
/// the topmost element there is the target or below it (not masked out, not covered), and the
/// click handler it bubbles to is interactable. Problems read "is not active", "has no
/// RectTransform", "is on no canvas", "is outside its mask", "is covered by 'Canvas/Popup/Bg'",
/// "takes no pointer (no hit-tested graphic)", "has no click handler", "is not interactable".
ClickCheck CheckClick(World& world, SceneObject& target);
/// CheckClick, then (only when it holds) queues a down and an up at that point.
ClickCheck QueueClick(World& world, SceneObject& target, int pointerId = 0);
/// Queues a down and an up at a screen point.
void QueueTap(World& world, Vec2 screen, int pointerId = 0);
/// "Canvas/MainPanel/StartBtn": the names from the root down.
std::string PathOf(const SceneObject& object);

}  // namespace engine::ui
