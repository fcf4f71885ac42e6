#pragma once
// The list view's data sources: BaseDataAdapter knows the item template, the data-change
// observers and the item-click listener; DataAdapter<T> holds a list of T.
//
//   auto adapter = std::make_shared<DataAdapter<LevelArray>>("Prefabs/UI/Item/LevelItems");
//   listView->SetAdapter(adapter);
//   adapter->Replace(std::make_shared<std::vector<LevelArray>>(rows));  // the list view redraws
//
// The list handed to Replace is held, not copied: changing it and calling NotifyDataChanged()
// redraws. An item receives its element as an ItemData, a typed reference valid during the call.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/base/math.h"
#include "engine/scene/object.h"

namespace engine {
struct Template;
}

namespace Orvane {

/// One data element as an item sees it: a reference to the adapter's element and its type.
class ItemData {
 public:
  ItemData() = default;
  template <class T>
  explicit ItemData(const T& element) : element_(&element), type_(&typeid(T)) {}

  /// The element when it is a T, else nullptr.
  template <class T>
  const T* As() const {
    return type_ && *type_ == typeid(T) ? static_cast<const T*>(element_) : nullptr;
  }
  bool empty() const { return element_ == nullptr; }

 private:
  const void* element_ = nullptr;
  const std::type_info* type_ = nullptr;
};

class BaseDataAdapter {
 public:
  using ObserverId = std::uint64_t;
  using Observer = std::function<void()>;
  using ItemClickListener = std::function<void(int index, const ItemData& item)>;

  /// Stores the template path and loads the template at once (a missing one is an error line).
  explicit BaseDataAdapter(std::string itemTemplatePath);
  virtual ~BaseDataAdapter();
  BaseDataAdapter(const BaseDataAdapter&) = delete;
  BaseDataAdapter& operator=(const BaseDataAdapter&) = delete;

  /// The template loaded at construction, or a new attempt to load it (not kept).
  std::shared_ptr<const engine::Template> LoadItemGo() const;
  /// The size delta of the template root's RectTransform; (0, 0) without a template or one.
  engine::Vec2 ItemSize() const;
  const std::string& itemTemplatePath() const { return itemTemplatePath_; }

  ObserverId AddDataChangeObserver(Observer observer);
  void RemoveDataChangeObserver(ObserverId id);
  /// Replaces the one item-click listener (empty: none).
  void SetItemClickListener(ItemClickListener listener) { ITEM_CLICK_OBASERVER = std::move(listener); }
  /// Tells every data-change observer, in the order added.
  void NotifyDataChanged();
  /// The item-click listener, when set, with `index` and its element.
  void OnItemClick(int index);

  virtual ItemData GetItem(int position) const = 0;
  virtual int GetCount() const = 0;
  /// Binds element `position` to the item object `go`.
  virtual void SetData(int position, engine::SceneObject& go) = 0;

 protected:
  /// Binds `go`'s UIListViewItem to element `position`: its data and its click action.
  void BindItem(int position, engine::SceneObject& go);

 private:
  std::string itemTemplatePath_;
  std::shared_ptr<const engine::Template> itemGo;
  std::vector<std::pair<ObserverId, Observer>> DATA_CHANGE_OBSERVER;
  ObserverId lastObserver_ = 0;
  ItemClickListener ITEM_CLICK_OBASERVER;
  std::shared_ptr<BaseDataAdapter*> self_;  // items' click actions reach the adapter through it
};

template <class T>
class DataAdapter : public BaseDataAdapter {
 public:
  using List = std::shared_ptr<std::vector<T>>;

  explicit DataAdapter(std::string itemTemplatePath) : BaseDataAdapter(std::move(itemTemplatePath)) {}
  DataAdapter(std::string itemTemplatePath, List list)
      : BaseDataAdapter(std::move(itemTemplatePath)), datas(std::move(list)) {}

  int GetCount() const override { return datas ? static_cast<int>(datas->size()) : 0; }
  /// The element at `position`; empty without a list or outside it.
  ItemData GetItem(int position) const override {
    if (!datas || position < 0 || position >= static_cast<int>(datas->size())) return {};
    return ItemData((*datas)[static_cast<std::size_t>(position)]);
  }
  void SetData(int position, engine::SceneObject& go) override { BindItem(position, go); }

  /// Appends the elements (making the list when there is none), then notifies.
  void Add(const std::vector<T>& list) {
    if (!datas) datas = std::make_shared<std::vector<T>>();
    datas->insert(datas->end(), list.begin(), list.end());
    NotifyDataChanged();
  }
  /// The list becomes `list` (held, not copied; may be empty), then notifies.
  void Replace(List list) {
    datas = std::move(list);
    NotifyDataChanged();
  }
  /// Inserts `data` at `pos` (clamped to the list; making the list when there is none), then
  /// notifies.
  void Insert(int pos, T data) {
    if (!datas) datas = std::make_shared<std::vector<T>>();
    const std::size_t at = pos < 0 ? 0 : std::min(static_cast<std::size_t>(pos), datas->size());
    datas->insert(datas->begin() + static_cast<std::ptrdiff_t>(at), std::move(data));
    NotifyDataChanged();
  }

  List datas;
};

}  // namespace Orvane
