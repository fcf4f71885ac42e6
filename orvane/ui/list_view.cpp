/*
 * Keeps a small pool of item objects bound to the stretch of an adapter's data that the scroll
 * position has reached. SetAdapter runs Init once; after that the adapter's change notice leads
 * straight to RefreshListView, and the ScrollRect's event gets there through OnValueChanged when
 * the start index differs. The base class holds this flow and the content rectangle, while
 * UIListView supplies the geometry through ListLayout and owns the pool, lstItems. Nothing is
 * drawn until an adapter is attached, since the content rectangle is made in Init.
 */
#include "orvane/ui/list_view.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/content/template.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

namespace Orvane {
namespace {

constexpr engine::Vec2 kTopLeft{0, 1};
constexpr engine::Vec2 kCentre{0.5f, 0.5f};

}  // namespace

// ---- the base ------------------------------------------------------------------------------

void UIBaseListView::OnPointerClick(const engine::PointerEventData&) {}
void UIBaseListView::OnClick(int) {}
void UIBaseListView::OnProgress(float) {}

int UIBaseListView::GetDataCount() const { return adapter ? adapter->GetCount() : 0; }

std::shared_ptr<const engine::Template> UIBaseListView::LoadItemGo() const {
  return adapter ? adapter->LoadItemGo() : nullptr;
}

engine::ui::RectTransform* UIBaseListView::Content() const { return content.live(); }

void UIBaseListView::Init() {
  engine::ui::ScrollRect* scroll = GetComponent<engine::ui::ScrollRect>();
  if (scroll) {
    scrollRect = scroll->refAs<engine::ui::ScrollRect>();
    // The listener keeps a handle and asks live() at each event, so a scroll event that outlasts
    // the view does nothing.
    scroll->onValueChanged.AddListener([self = refAs<UIBaseListView>()](engine::Vec2 pos) {
      if (UIBaseListView* view = self.live()) view->OnValueChanged(pos);
    });
    if (direction == Direction::Vertical) {
      scroll->vertical = true;
      scroll->horizontal = false;
    } else if (direction == Direction::Horizontal) {
      scroll->vertical = false;
      scroll->horizontal = true;
    }
  } else {
    engine::LogError("List view '" + object().name() + "' has no ScrollRect: it lays out but does not scroll");
  }

  engine::SceneObject& holder = world().CreateObject("content", &object());
  auto& rect = holder.AddComponent<engine::ui::RectTransform>();
  // With pivot and anchors in one corner, resizing the content in RefreshListView leaves that
  // corner in place, so the anchored position stays a plain scroll offset.
  rect.SetPivot(kTopLeft);
  rect.SetAnchors(kTopLeft, kTopLeft);
  rect.SetAnchoredPosition({0, 0});
  holder.transform().SetLocalScale({1, 1, 1});
  content = rect.refAs<engine::ui::RectTransform>();
  if (scroll) scroll->SetContent(&rect);

  // Later layouts use this one reading, so the view must have its final size before the first
  // SetAdapter.
  scrollRectSize = engine::ui::RectTransform::Ensure(object()).size();

  if (needMask) {
    // Nearly transparent: clips without being seen (an authored graphic is kept as it is).
    if (!GetComponent<engine::ui::Graphic>())
      object().AddComponent<engine::ui::Image>().SetColor({0, 0, 0, 5.0f / 255});
    if (!GetComponent<engine::ui::Mask>()) object().AddComponent<engine::ui::Mask>();
  }
}

void UIBaseListView::SetAdapter(std::shared_ptr<BaseDataAdapter> source) {
  adapter = std::move(source);
  if (!adapter) return;
  adapter->AddDataChangeObserver([self = refAs<UIBaseListView>()] {
    if (UIBaseListView* view = self.live()) view->OnDataChange();
  });
  // Must come before the refresh below, which returns at once without a content rectangle. The
  // flag keeps a change of adapter from making a second "content" child.
  if (!initialized_) {
    Init();
    initialized_ = true;
  }
  if (GetDataCount() > 0) RefreshListView();
}

// Ignores the position passed in and derives the start index from the content rectangle. With
// items 200 high and a spacing of 10, scrolling from 0 to 209 stays at index 0 and binds nothing;
// at 210 the index becomes 1 and the slots are bound again.
void UIBaseListView::OnValueChanged(engine::Vec2) {
  const int s = GetStartIndex();
  if (s >= 0 && s != lastStartInex) {
    RefreshListView();
    lastStartInex = s;
  }
}

// With 50 elements, 6 slots and start index 12, slot 0 shows element 12 and slot 5 element 17. At
// start index 47 the loop stops after min(6, 50 - 47) = 3 slots.
void UIBaseListView::RefreshListView() {
  engine::ui::RectTransform* holder = Content();
  if (!holder || !adapter) return;
  // Sized before the loop because UIListView::GetItemAnchorPos measures from the centre of this
  // rectangle and reads its size back.
  holder->SetSizeDelta(GetContentSize());
  const int s = std::max(GetStartIndex(), 0);
  for (int i = 0; i < std::min(GetMaxShowItemNum(), GetDataCount() - GetStartIndex()); ++i) {
    engine::SceneObject* go = GetItemObject(i);
    if (!go) break;  // no template to make slots from
    if (go->parent() != &holder->object()) go->SetParent(&holder->object(), false);
    auto& rect = engine::ui::RectTransform::Ensure(*go);
    // Set at each binding, whatever the template authored, because GetItemAnchorPos gives an
    // offset between two centres.
    rect.SetAnchors(kCentre, kCentre);
    rect.SetPivot(kCentre);
    rect.SetAnchoredPosition(GetItemAnchorPos(s + i));
    go->transform().SetLocalScale({1, 1, 1});
    go->SetName(std::to_string(s + i));  // the element it shows: ".../content/12" names element 12
    adapter->SetData(s + i, *go);
  }
  // Counts the used slots afresh, so when the data has become empty and the loop body never ran,
  // the leftover slots are still hidden.
  HideNonuseableItems();
  // With 50 elements and 6 slots the divisor is 50 + 2 - 6 = 46, so start index 0 reports 1/46 and
  // start index 45 reports 1.
  OnProgress(ListLayout::Progress(s, GetDataCount(), GetMaxShowItemNum()));
}

int UIBaseListView::GetCurrentShowItemNum() { return std::min(GetMaxShowItemNum(), GetDataCount() - GetStartIndex()); }

engine::Vec2 UIBaseListView::GetTopLeftCornerScreenPoint() {
  if (leftTopCornerInit) return leftTopCorner;
  const engine::ui::RectTransform& rect = engine::ui::RectTransform::Ensure(object());
  const engine::Vec3 corner = rect.worldCorners()[1];  // bottom-left, top-left, top-right, bottom-right
  const engine::ui::Canvas* canvas = engine::ui::Canvas::Of(object());
  leftTopCorner = canvas ? canvas->CanvasToScreen({corner.x, corner.y}) : engine::Vec2{corner.x, corner.y};
  leftTopCornerInit = true;
  return leftTopCorner;
}

// ---- the linear list -----------------------------------------------------------------------

engine::Vec2 UIListView::itemSize() const { return adapter ? adapter->ItemSize() : engine::Vec2{}; }

// Built anew at each call, so a changed count or item size takes effect at the next refresh with
// no cached value to invalidate.
ListGeometry UIListView::Geometry() const {
  return {direction, alignment, scrollRectSize, itemSize(), spacing, GetDataCount()};
}

void UIListView::Init() {
  UIBaseListView::Init();
  lstItems.clear();
}

int UIListView::GetMaxShowItemNum() const { return ListLayout::MaxShowItemNum(Geometry()); }
engine::Vec2 UIListView::GetContentSize() const { return ListLayout::ContentSize(Geometry()); }
engine::Vec2 UIListView::GetItemSize(int) const { return itemSize(); }

int UIListView::GetStartIndex() const {
  const engine::ui::RectTransform* holder = Content();
  return holder ? ListLayout::StartIndex(Geometry(), holder->anchoredPosition()) : 0;
}

engine::Vec2 UIListView::GetItemAnchorPos(int index) const {
  const engine::ui::RectTransform* holder = Content();
  return ListLayout::ItemAnchorPos(Geometry(), index, holder ? holder->size() : engine::Vec2{});
}

// Takes a slot number, not a data index. A live object in the slot is reused, and woken if
// HideNonuseableItems had deactivated it.
engine::SceneObject* UIListView::GetItemObject(int index) {
  const auto slot = static_cast<std::size_t>(index);
  if (slot < lstItems.size()) {
    if (engine::SceneObject* go = lstItems[slot].live()) {
      if (!go->activeSelf()) go->SetActive(true);
      return go;
    }
  }
  // A new slot (slots are asked for in order), or one whose object was destroyed from outside.
  std::shared_ptr<const engine::Template> t = LoadItemGo();
  engine::ui::RectTransform* holder = Content();
  if (!t || t->roots.empty() || !holder) return nullptr;
  engine::SceneObject& go = world().Instantiate(*t, &holder->object());
  // A destroyed object is replaced in its own slot so that the later ones keep their numbers;
  // push_back lands on the right number only while slots are requested from 0 upwards.
  if (slot < lstItems.size())
    lstItems[slot] = go.ref();
  else
    lstItems.push_back(go.ref());
  return &go;
}

void UIListView::HideNonuseableItems() {
  // Raised to 0 before the cast: a negative count would become a huge unsigned index and the loop
  // would hide nothing.
  const std::size_t from = static_cast<std::size_t>(std::max(0, GetCurrentShowItemNum()));
  for (std::size_t i = from; i < lstItems.size(); ++i)
    if (engine::SceneObject* go = lstItems[i].live(); go && go->activeSelf()) go->SetActive(false);
}

void UIListView::ShowElement(int index) {
  engine::ui::RectTransform* holder = Content();
  if (!holder || index < 0 || index >= GetDataCount()) return;
  const ListGeometry g = Geometry();
  // Computed from the present data, because the rectangle itself keeps the size of the last
  // refresh until RefreshListView runs below.
  const engine::Vec2 size = ListLayout::ContentSize(g);
  const engine::Vec2 at = ListLayout::ItemAnchorPos(g, index, size);  // from the content's centre, y up
  // The content moves up (vertical) or left (horizontal) as the list scrolls: by the element's
  // centre from the content's start, less half the view, within what the view does not show.
  const auto along = [](float fromStart, float content, float view) {
    // With 50 items 200 high, spacing 10 and a view of 1000, the content is 10490 high. Element 10
    // has its centre at 2200 and gives 1700; element 0 gives -400, raised to 0; element 49 gives
    // 9890, cut to 9490. The inner max keeps the upper bound from falling below 0 when the content
    // is shorter than the view, as std::clamp requires.
    return std::clamp(fromStart - view / 2, 0.0f, std::max(0.0f, content - view));
  };
  engine::Vec2 pos = holder->anchoredPosition();
  if (direction == Direction::Vertical)
    pos.y = along(size.y / 2 - at.y, size.y, g.viewSize.y);
  else if (direction == Direction::Horizontal)
    pos.x = -along(size.x / 2 + at.x, size.x, g.viewSize.x);
  holder->SetAnchoredPosition(pos);
  RefreshListView();
  // Recorded so that a later scroll event at this same start index does not bind the slots again.
  lastStartInex = GetStartIndex();
}

// ---- items -----------------------------------------------------------------------------------

void UIListViewItem::OnStart() {
  if (!NeedClickEvent()) return;
  // A transparent button over the whole item, on top of its children: still hit by clicks.
  engine::SceneObject& overlay = world().CreateObject("item_click_btn", &object());
  auto& rect = overlay.AddComponent<engine::ui::RectTransform>();
  if (const engine::ui::RectTransform* itemRect = engine::ui::RectTransform::Of(object()))
    rect.SetSizeDelta(itemRect->sizeDelta());
  overlay.transform().SetLocalPosition({0, 0, 0});
  overlay.transform().SetLocalScale({1, 1, 1});
  overlay.AddComponent<engine::ui::Image>().SetColor({0, 0, 0, 0});
  overlay.SetAsLastSibling();
  // Added once per item object, yet right for a reused slot: BtnClick calls whatever CLICK_ACTION
  // the latest binding has set.
  overlay.AddComponent<engine::ui::Button>().onClick.AddListener([self = refAs<UIListViewItem>()] {
    if (UIListViewItem* item = self.live()) item->BtnClick();
  });
}

}  // namespace Orvane
