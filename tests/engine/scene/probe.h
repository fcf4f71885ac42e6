#pragma once
// A component that records its hooks as "object:Hook" lines, and optionally runs an action
// inside one hook; shared by the engine's lifecycle tests.
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/object.h"
#include "engine/scene/types.h"

namespace enginetest {

using Journal = std::vector<std::string>;

class Probe : public engine::Component {
 public:
  static inline Journal* sink = nullptr;  // where probes without a journal of their own write
  Journal* journal = nullptr;
  std::string hookToAct;               // hook name in which `action` runs (once)
  std::function<void(Probe&)> action;
  int value = 0;                       // authored field
  std::string lastMessage;

  void Ping() { Note("Ping"); }
  void Take(int v) { Note("Take" + std::to_string(v)); }

 protected:
  void OnCreate() override { Hook("OnCreate"); }
  void OnEnable() override { Hook("OnEnable"); }
  void OnDisable() override { Hook("OnDisable"); }
  void OnStart() override { Hook("OnStart"); }
  void OnUpdate() override { Hook("OnUpdate"); }
  void OnFixedStep() override { Hook("OnFixedStep"); }
  void OnDestroy() override { Hook("OnDestroy"); }

 private:
  void Note(const std::string& what) {
    if (Journal* j = journal ? journal : sink) j->push_back(object().name() + ":" + what);
  }
  void Hook(const char* name) {
    Note(name);
    if (action && hookToAct == name) {
      auto a = std::move(action);
      action = nullptr;
      a(*this);
    }
  }
};

inline void RegisterProbe(engine::ComponentTypes& types) {
  types.Register<Probe>("Probe")
      .Field("value", &Probe::value)
      .Method("Ping", &Probe::Ping)
      .Method("Take", &Probe::Take);
}

/// The journal lines that mention `hook`, in order.
inline Journal Only(const Journal& j, const std::string& hook) {
  Journal out;
  for (auto& l : j)
    if (l.size() > hook.size() && l.compare(l.size() - hook.size(), hook.size(), hook) == 0 &&
        l[l.size() - hook.size() - 1] == ':')
      out.push_back(l);
  return out;
}

}  // namespace enginetest
