#pragma once
// A virtualised list of equal-sized items on a scroll view: only as many item objects as fit
// in the view plus one exist, placed by the scroll position and bound again to data as the
// list scrolls. The arithmetic is list_layout.h's; the data comes from an adapter
// (data_adapter.h).
//
//   {"name": "LevelList", "components": [{"type": "RectTransform", ...}, {"type": "Image"},
//     {"type": "ScrollRect"}, {"type": "UIListView", "direction": "Vertical", "spacing": [0, 20],
//      "alignment": "Mid", "needMask": true}]}
//
// Set-up (the first SetAdapter): the scroll view on the same object scrolls along the list's
// axis only; a new child "content" (pivot and anchors at the top-left) becomes its content; the
// view's size is taken once; with needMask, a nearly transparent Image and a Mask clip the items.
// A refresh sizes the content, binds the slots from the start index (slot i shows element
// start + i, and is named after it: "0", "1", ...), and deactivates the slots not in use. Slot objects are made in
// order as needed and never destroyed. A scroll step refreshes only when the start index changes; every data change
// refreshes.
//
// Items: the template's root carries a UIListViewItem. One that answers NeedClickEvent() true
// gets a transparent full-size button "item_click_btn" over it at its first frame; a click on it
// reaches the adapter's item-click listener with the element's index.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/pointer.h"
#include "engine/scene/object.h"
#include "engine/scene/types.h"
#include "orvane/ui/data_adapter.h"
#include "orvane/ui/list_layout.h"

namespace engine::ui {
class RectTransform;
class ScrollRect;
}  // namespace engine::ui

namespace Orvane {

class UIBaseListView : public engine::Component, public engine::PointerClickHandler {
 public:
  /// Authored.
  Direction direction = Direction::Vertical;
  engine::Vec2 spacing;
  bool needMask = false;

  void OnPointerClick(const engine::PointerEventData& e) override;

  /// Attaches a data source (the list view shares it), sets up on the first one and draws when
  /// it has data. Attaching an adapter again registers its observer again.
  void SetAdapter(std::shared_ptr<BaseDataAdapter> adapter);
  BaseDataAdapter* Adapter() const { return adapter.get(); }
  void OnDataChange() { RefreshListView(); }
  /// The scroll view's value-changed listener: refreshes when the start index changed.
  void OnValueChanged(engine::Vec2 pos);
  void RefreshListView();
  /// Slots in use: min(GetMaxShowItemNum(), GetDataCount() - GetStartIndex()).
  int GetCurrentShowItemNum();
  /// The screen point (pixels, y down) of the scroll view's top-left corner, computed once.
  engine::Vec2 GetTopLeftCornerScreenPoint();
  std::shared_ptr<const engine::Template> LoadItemGo() const;
  engine::ui::RectTransform* Content() const;
  bool initialized() const { return initialized_; }

  virtual void Init();
  virtual void OnClick(int index);
  virtual void OnProgress(float progress);
  virtual int GetDataCount() const;
  virtual int GetMaxShowItemNum() const = 0;
  virtual engine::Vec2 GetContentSize() const = 0;
  virtual engine::Vec2 GetItemAnchorPos(int index) const = 0;
  virtual int GetStartIndex() const = 0;
  virtual engine::SceneObject* GetItemObject(int index) = 0;
  virtual void HideNonuseableItems() = 0;
  virtual engine::Vec2 GetItemSize(int index) const = 0;

 protected:
  std::shared_ptr<BaseDataAdapter> adapter;
  engine::Ref<engine::ui::ScrollRect> scrollRect;
  engine::Ref<engine::ui::RectTransform> content;
  engine::Vec2 scrollRectSize;
  int lastStartInex = 0;
  engine::Vec2 leftTopCorner;

 private:
  bool initialized_ = false;
  bool leftTopCornerInit = false;
};

class UIListView : public UIBaseListView {
 public:
  Alignment alignment = Alignment::Mid;

  /// The adapter's item size, (0, 0) without one.
  engine::Vec2 itemSize() const;
  /// The slot objects, in slot order (an entry is empty once its object was destroyed).
  const std::vector<engine::Ref<engine::SceneObject>>& Items() const { return lstItems; }

  void Init() override;
  int GetMaxShowItemNum() const override;
  engine::Vec2 GetContentSize() const override;
  engine::Vec2 GetItemAnchorPos(int index) const override;
  int GetStartIndex() const override;
  engine::SceneObject* GetItemObject(int index) override;
  void HideNonuseableItems() override;
  engine::Vec2 GetItemSize(int index) const override;

  /// Scrolls so that data element `index` sits in the middle of the view, as near as the
  /// content's ends allow (the first elements stay at the top or left), and draws; nothing
  /// before the list is set up, or for an index out of the data.
  void ShowElement(int index);

 private:
  ListGeometry Geometry() const;
  std::vector<engine::Ref<engine::SceneObject>> lstItems;
};

class UIListViewItem : public engine::Component {
 public:
  /// Set by the adapter at each binding: tells it this item was clicked.
  std::function<void()> CLICK_ACTION;

  virtual void SetData(const ItemData& o) = 0;
  /// Whether the item wants the generated click overlay.
  virtual bool NeedClickEvent() = 0;
  void BtnClick() {
    if (CLICK_ACTION) CLICK_ACTION();
  }

 protected:
  void OnStart() override;
};

}  // namespace Orvane
