#pragma once
// The order a canvas draws in, for the renderer's canvas pass: every active object below the
// canvas (the canvas's own object first), a parent before its children, siblings first to last,
// with the rectangle the masks above it clip it to.
//
//   engine::ui::VisitInDrawOrder(canvas, [&](const engine::SceneObject& o, const std::optional<engine::ui::Rect>& clip)
//   { ... });
//
// Per object the renderer draws its visible() Graphic (Image or Text; see their headers),
// clipped to `clip` (canvas units) when it is set. Pointers hit in exactly the reverse order.
#include <functional>
#include <optional>

#include "engine/scene/object.h"
#include "engine/ui/rect.h"

namespace engine::ui {

class Canvas;

using DrawVisitor = std::function<void(const SceneObject& object, const std::optional<Rect>& clip)>;

void VisitInDrawOrder(const Canvas& canvas, const DrawVisitor& visit);
/// The same walk over one element and everything below it (nothing when it is inactive in the
/// hierarchy), starting from the clip of the masks above it.
void VisitInDrawOrder(const SceneObject& element, const DrawVisitor& visit);

}  // namespace engine::ui
