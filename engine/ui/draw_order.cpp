/*
 * Walks a UI subtree depth first, handing each active object to the visitor before its children,
 * together with the clip it inherits.
 */
#include "engine/ui/draw_order.h"

#include "engine/ui/canvas.h"
#include "engine/ui/mask.h"

namespace engine::ui {
namespace {

void Visit(const SceneObject& o, const std::optional<Rect>& clip, const DrawVisitor& visit) {
  visit(o, clip);
  std::optional<Rect> inner = clip;
  // Changes only the clip passed down: the mask's own object was already visited with the outer
  // clip, and nested masks intersect.
  if (const Mask* m = o.GetComponent<Mask>(); m && m->clips())
    inner = clip ? clip->Intersection(m->clipRect()) : m->clipRect();
  for (std::size_t i = 0; i < o.childCount(); ++i)
    if (const SceneObject* c = o.child(i); c->activeSelf()) Visit(*c, inner, visit);
}

}  // namespace

void VisitInDrawOrder(const Canvas& canvas, const DrawVisitor& visit) {
  const SceneObject& root = canvas.object();
  if (root.activeInHierarchy()) Visit(root, std::nullopt, visit);
}

void VisitInDrawOrder(const SceneObject& element, const DrawVisitor& visit) {
  if (element.activeInHierarchy()) Visit(element, ClipRectOf(element), visit);
}

}  // namespace engine::ui
