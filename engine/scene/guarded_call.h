#pragma once
// Callbacks the engine runs on behalf of content (lifecycle hooks, listeners, pointer handlers,
// timer and tween callbacks, routines) go through GuardedCall: what one throws is written as
// one error line and goes no further, so the frame, the walk and the other callbacks go on.
//
//   if (!engine::GuardedCall("OnUpdate", &component, [&] { component.OnUpdate(); })) ...it threw...
//
// The line names what was running and on what:
//   "Exception in OnUpdate of 'Player' (Player): <what()>"   a component (its registered type)
//   "Exception in OnTransformParentChanged of 'Row' (Text): <what()>"
//   "Exception in timer callback: <what()>"                   nothing to name
// and ends without ": ..." for an exception that is not a std::exception.
#include <exception>
#include <string_view>
#include <type_traits>

namespace engine {

class Component;
class SceneObject;

/// What a throwing callback was running on: a component, else an object, else nothing.
struct CallSite {
  CallSite() = default;
  CallSite(const Component* c) : component(c) {}
  CallSite(const SceneObject* o) : object(o) {}
  const Component* component = nullptr;
  const SceneObject* object = nullptr;
};

template <class Site>
CallSite SiteOf(const Site& site) {
  if constexpr (std::is_invocable_r_v<CallSite, const Site&>)
    return site();
  else
    return CallSite(site);
}

/// Writes the one error line for `what` having thrown at `site` (`message`: what(), or null).
void ReportThrown(std::string_view what, CallSite site, const char* message);

/// Runs `fn`; true when it returned, false when it threw (and the line was written). `site` is
/// a CallSite (a component or object pointer), or a function giving one, asked only when the
/// line is written (for a runner that would otherwise look it up on every call).
template <class Site, class F>
bool GuardedCall(std::string_view what, const Site& site, F&& fn) {
  try {
    fn();
    return true;
  } catch (const std::exception& e) {
    ReportThrown(what, SiteOf(site), e.what());
  } catch (...) {
    ReportThrown(what, SiteOf(site), nullptr);
  }
  return false;
}

}  // namespace engine
