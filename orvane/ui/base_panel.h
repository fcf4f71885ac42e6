#pragma once
// BasePanel: the component on the root of every panel template. The panel manager shows and
// hides panels through its virtual ShowPanel/HidePanel; screens find their controls with the
// child lookups, a control kept in a cached property being one line:
//
//   engine::ui::Text* RevivePanel::dowmTimeTXT() { return Child(_dowmTimeTXT, "DownTime/DownTimeTXT"); }
#include <string>
#include <string_view>

#include "engine/base/log.h"
#include "engine/scene/cached.h"
#include "engine/scene/object.h"
#include "engine/scene/value.h"

namespace Orvane {

class BasePanel : public engine::Component {
 public:
  /// Deactivates the panel's own object.
  virtual void HidePanel();
  /// Activates the panel's own object.
  virtual void ShowPanel();
  /// A message hook for screens; the base only logs that no screen overrides it.
  virtual void ReceiveMsg(const engine::Value& obj);
  /// The back key while this panel is the top pop-up, or the top layer with no pop-up up
  /// (UIManager::Back); nothing by default.
  virtual void OnBackKey() {}

  /// The descendant of `root` (the panel itself when null) at the slash path `path`, or null.
  engine::SceneObject* GetChildTransform(std::string_view path, engine::SceneObject* root = nullptr) const;
  /// The T of that descendant, added to it when it has none; null (and an error line) when the
  /// descendant is missing.
  template <class T>
  T* GetChildComponent(std::string_view path, engine::SceneObject* root = nullptr) const {
    engine::SceneObject* child = GetChildTransform(path, root);
    if (!child) {
      engine::LogError("GameObject:" + std::string(path) + "  By want to GetComponent is Null");
      return nullptr;
    }
    if (T* existing = child->GetComponent<T>()) return existing;
    return &child->AddComponent<T>();
  }
  /// GetChildComponent<T>(path) kept in `cache`: looked up on first use, and again once what it
  /// found is gone.
  template <class T>
  T* Child(engine::Cached<T>& cache, std::string_view path) const {
    return cache.Get([&] { return GetChildComponent<T>(path); });
  }
};

}  // namespace Orvane
