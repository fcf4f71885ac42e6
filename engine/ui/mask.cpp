/*
 * Decides when a Mask clips and combines the masks above an object into one rectangle.
 */
#include "engine/ui/mask.h"

#include "engine/ui/rect_transform.h"

namespace engine::ui {

bool Mask::clips() const { return isActiveAndEnabled() && RectTransform::Of(object()); }

Rect Mask::clipRect() const {
  const RectTransform* rt = RectTransform::Of(object());
  return rt ? rt->worldRect() : Rect{};
}

std::optional<Rect> ClipRectOf(const SceneObject& object) {
  // Stays nullopt without a clipping ancestor; masks spanning x 0..100 and 50..150 leave 50..100.
  std::optional<Rect> clip;
  for (const SceneObject* o = object.parent(); o; o = o->parent())
    if (const Mask* m = o->GetComponent<Mask>(); m && m->clips())
      clip = clip ? clip->Intersection(m->clipRect()) : m->clipRect();
  return clip;
}

}  // namespace engine::ui
