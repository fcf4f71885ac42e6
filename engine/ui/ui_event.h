#pragma once
// A widget's event: listeners added and removed by code, called in the order they were added.
//
//   auto id = button.onClick.AddListener([] { Start(); });  button.onClick.RemoveListener(id);
//
// A listener may add or remove listeners (also itself) and destroy the widget while it runs: a
// call walks the listeners as they stood when it began, skipping any removed meanwhile; those
// added meanwhile are called from the next call on. An exception thrown by a listener is
// logged with the widget's object named, and the remaining listeners still run.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/guarded_call.h"
#include "engine/scene/object.h"

namespace engine::ui {

using ListenerId = std::uint64_t;

template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;

  /// `owner` and `name` only label error lines ("Exception in onClick listener of 'StartBtn' (Button)").
  UiEvent(const Component* owner = nullptr, const char* name = "event listener") : owner_(owner), name_(name) {}
  UiEvent(const UiEvent&) = delete;
  UiEvent& operator=(const UiEvent&) = delete;

  ListenerId AddListener(Listener fn) {
    listeners_.push_back(std::make_shared<Entry>(Entry{++lastId_, std::move(fn), true}));
    return lastId_;
  }
  void RemoveListener(ListenerId id) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
      if ((*it)->id == id) {
        (*it)->live = false;
        listeners_.erase(it);
        return;
      }
  }
  void RemoveAllListeners() {
    for (auto& e : listeners_) e->live = false;
    listeners_.clear();
  }
  std::size_t listenerCount() const { return listeners_.size(); }

  void Invoke(Args... args) {
    if (listeners_.empty()) return;
    const std::vector<std::shared_ptr<Entry>> snapshot = listeners_;
    for (const auto& e : snapshot) {
      if (!e->live) continue;
      GuardedCall(name_, owner_, [&] { e->fn(args...); });
    }
  }

 private:
  struct Entry {
    ListenerId id;
    Listener fn;
    bool live;
  };
  const Component* owner_;
  const char* name_;
  ListenerId lastId_ = 0;
  std::vector<std::shared_ptr<Entry>> listeners_;
};

}  // namespace engine::ui
