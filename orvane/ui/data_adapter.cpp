/*
 * Implements the part of a list's data source that does not depend on the element type: loading
 * the item template, telling observers of data changes, and tying item objects to positions. A
 * bound item's click goes through its CLICK_ACTION to OnItemClick, which hands the element to the
 * single listener. Observers and the listener run synchronously, inside the call that triggers
 * them.
 */
#include "orvane/ui/data_adapter.h"

#include <optional>

#include "engine/base/log.h"
#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"
#include "orvane/ui/list_view.h"

namespace Orvane {

BaseDataAdapter::BaseDataAdapter(std::string itemTemplatePath)
    : itemTemplatePath_(std::move(itemTemplatePath)), self_(std::make_shared<BaseDataAdapter*>(this)) {
  // itemGo is still null here, so this call does the real load; without a current World or with an
  // empty path it gives null.
  itemGo = LoadItemGo();
  if (!itemGo) engine::LogError("No list item template at " + itemTemplatePath_);
}

BaseDataAdapter::~BaseDataAdapter() { *self_ = nullptr; }

std::shared_ptr<const engine::Template> BaseDataAdapter::LoadItemGo() const {
  if (itemGo) return itemGo;
  engine::World* world = engine::World::Current();
  if (!world || itemTemplatePath_.empty()) return nullptr;
  return world->resources().LoadTemplate(itemTemplatePath_);
}

engine::Vec2 BaseDataAdapter::ItemSize() const {
  std::shared_ptr<const engine::Template> t = LoadItemGo();
  if (!t || t->roots.empty()) return {};
  // The authored size delta of the root's first RectTransform, or the default of one authored
  // bare.
  std::optional<engine::Vec2> size;
  t->roots.front().ForEachComponent([&size](const engine::TemplateComponent& c) {
    if (size || c.type->type != typeid(engine::ui::RectTransform)) return;
    size = engine::ui::RectTransform().sizeDelta();
    for (const auto& [field, value] : c.fields)
      if (field->name == "sizeDelta") size = std::get<engine::Vec2>(value);
  });
  return size.value_or(engine::Vec2{});
}

BaseDataAdapter::ObserverId BaseDataAdapter::AddDataChangeObserver(Observer observer) {
  // Ids start at 1 and are not reused after removal, so 0 never names an observer.
  DATA_CHANGE_OBSERVER.emplace_back(++lastObserver_, std::move(observer));
  return lastObserver_;
}

void BaseDataAdapter::RemoveDataChangeObserver(ObserverId id) {
  std::erase_if(DATA_CHANGE_OBSERVER, [id](const auto& o) { return o.first == id; });
}

void BaseDataAdapter::NotifyDataChanged() {
  // A copy: an observer may add or remove observers.
  const auto observers = DATA_CHANGE_OBSERVER;
  // An observer removed during this round is still called from the copy; one added waits for the
  // next notice.
  for (const auto& [id, observer] : observers)
    if (observer) observer();
}

void BaseDataAdapter::OnItemClick(int index) {
  if (ITEM_CLICK_OBASERVER) ITEM_CLICK_OBASERVER(index, GetItem(index));
}

void BaseDataAdapter::BindItem(int position, engine::SceneObject& go) {
  UIListViewItem* item = go.GetComponent<UIListViewItem>();
  if (!item) return;
  item->SetData(GetItem(position));
  // The item may outlive the adapter: its action then does nothing.
  item->CLICK_ACTION = [self = std::weak_ptr<BaseDataAdapter*>(self_), position] {
    if (auto alive = self.lock(); alive && *alive) (*alive)->OnItemClick(position);
  };
}

}  // namespace Orvane
