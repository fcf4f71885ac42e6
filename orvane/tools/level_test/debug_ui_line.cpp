/*
 * Rebuilds the outlines from the live UI on each call and, while the debug overlay is enabled,
 * passes them on as lines. Outlines() needs no component, so a tool can call it on a World that
 * Attach() never touched. Nothing is kept between calls, so a graphic that is hidden or moved
 * shows up correctly in the next list.
 */
#include "orvane/tools/level_test/debug_ui_line.h"

#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/draw_order.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"

namespace Orvane {

std::vector<UIOutline> DeBugUILine::Outlines(engine::World& world) {
  std::vector<UIOutline> out;
  const std::vector<engine::ui::Canvas*>& canvases = engine::ui::EventSystem::Of(world).canvases();  // topmost first
  // The list runs topmost first, so it is walked backwards to put the lowest canvas first in the
  // result.
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    const engine::ui::Canvas& canvas = **it;
    if (!canvas.isRoot() || !canvas.isActiveAndEnabled()) continue;
    engine::ui::VisitInDrawOrder(canvas, [&](const engine::SceneObject& o, const std::optional<engine::ui::Rect>&) {
      for (const engine::ui::Graphic* g : o.GetComponents<engine::ui::Graphic>()) {
        const engine::ui::RectTransform* rt = g->rectTransform();
        // The null test on rt must stay ahead of the worldCorners() call below.
        if (!g->isActiveAndEnabled() || g->destroyPending() || !g->raycastTarget() || !rt) continue;
        const std::array<engine::Vec3, 4> world4 = rt->worldCorners();
        UIOutline outline{{}, kLineColor};
        for (std::size_t k = 0; k < 4; ++k) outline.corners[k] = canvas.CanvasToScreen({world4[k].x, world4[k].y});
        out.push_back(outline);
      }
    });
  }
  return out;
}

DeBugUILine& DeBugUILine::Attach(engine::World& world) {
  // A component already marked for destruction is passed over, so a new one takes its place.
  for (std::size_t i = 0; i < world.rootCount(); ++i)
    if (DeBugUILine* line = world.root(i)->GetComponent<DeBugUILine>(); line && !line->destroyPending()) return *line;
  engine::SceneObject& root = world.CreateObject("DeBugUILine");
  world.SurviveSceneLoad(root);
  return root.AddComponent<DeBugUILine>();
}

void DeBugUILine::OnDrawDebug(engine::DebugDraw& debug) {
  if (!debug.enabled) return;
  // The modulo closes the outline: k = 3 joins corner 3 to corner 0.
  for (const UIOutline& o : Outlines(world()))
    for (std::size_t k = 0; k < 4; ++k) debug.Line(o.corners[k], o.corners[(k + 1) % 4], o.color);
}

}  // namespace Orvane
