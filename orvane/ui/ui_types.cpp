/*
 * Ties the names of the UI component types to their classes, along with the fields and methods
 * reachable by name. RegisterUiTypes fills the registry it is given and keeps no state of its own.
 */
#include "orvane/ui/ui_types.h"

#include "engine/scene/types.h"
#include "orvane/ui/base_panel.h"
#include "orvane/ui/list_view.h"
#include "orvane/ui/ui_manager.h"

namespace Orvane {

void RegisterUiTypes(engine::ComponentTypes& types) {
  types.Register<UIManager>("UIManager");
  // A panel with no behaviour of its own; screens register their own classes.
  types.Register<BasePanel>("BasePanel");

  types.Register<UIBaseListView>("UIBaseListView")
      .EnumField("direction", &UIBaseListView::direction, kDirectionMembers)
      .Field("spacing", &UIBaseListView::spacing)
      .Field("needMask", &UIBaseListView::needMask)
      .Method("RefreshListView", &UIBaseListView::RefreshListView);
  // UIBaseListView is already registered above when Inherits is handed the registry; keep that
  // order.
  types.Register<UIListView>("UIListView")
      .Inherits<UIBaseListView>(types)
      .EnumField("alignment", &UIListView::alignment, kAlignmentMembers);
  types.Register<UIListViewItem>("UIListViewItem").Method("BtnClick", &UIListViewItem::BtnClick);
}

}  // namespace Orvane
