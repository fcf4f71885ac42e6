// The built-in actions of scripted runs.
#include <charconv>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/input.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "orvane/data/user_info_data.h"
#include "orvane/data/user_manager.h"
#include "orvane/tools/profile_command.h"
#include "orvane/tools/script_run.h"

namespace Orvane {
namespace {

using Kind = ScriptArgKind;

// ---- finding things ---------------------------------------------------------------------

/// The object at a scene path "Root/Child/...": the first root of that name, then children by
/// name; objects being destroyed are skipped.
engine::SceneObject* FindPath(engine::World& world, std::string_view path) {
  engine::SceneObject* at = nullptr;
  bool first = true;
  while (first || at) {
    const std::size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    if (name.empty()) return nullptr;
    engine::SceneObject* next = nullptr;
    const std::size_t n = first ? world.rootCount() : at->childCount();
    for (std::size_t i = 0; i < n && !next; ++i) {
      engine::SceneObject* o = first ? world.root(i) : at->child(i);
      if (!o->destroyPending() && o->name() == name) next = o;
    }
    at = next;
    first = false;
    if (slash == std::string_view::npos) return at;
    path.remove_prefix(slash + 1);
  }
  return nullptr;
}

/// Why `o` is not active in the hierarchy ("no such object", "inactive", "inactive under X").
std::string WhyInactive(const engine::SceneObject* o) {
  if (!o) return "no such object";
  if (!o->activeSelf()) return "inactive";
  for (const engine::SceneObject* p = o->parent(); p; p = p->parent())
    if (!p->activeSelf()) return "inactive under the inactive " + p->name();
  return "active";
}

bool IsActive(engine::World& world, const std::string& path) {
  const engine::SceneObject* o = FindPath(world, path);
  return o && o->activeInHierarchy();
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// ---- syntax checks ----------------------------------------------------------------------

std::optional<std::string> CheckKey(const ScriptLine& line) {
  if (engine::KeyFromName(line.Str(0))) return std::nullopt;
  return "unknown key '" + line.Str(0) + "'";
}

std::optional<std::string> CheckProfile(const ScriptLine& line) {
  for (const auto& [name, text] : ProfileFields(UserInfoData{})) {
    if (name != line.Str(0)) continue;
    const std::string& value = line.Str(1);
    if (text == "true" || text == "false") {
      if (value == "true" || value == "false") return std::nullopt;
      return name + " is true or false, not '" + value + "'";
    }
    int n = 0;
    auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (ec == std::errc() && ptr == value.data() + value.size()) return std::nullopt;
    return name + " is a whole number, not '" + value + "'";
  }
  return "unknown profile field '" + line.Str(0) + "'";
}

// ---- steps ------------------------------------------------------------------------------

/// Done once the frame after the first call has run: the input reaches the game in that frame.
StepResult AfterNextFrame(ScriptContext& c) { return c.calls == 0 ? StepResult::Pending() : StepResult::Done(); }

StepResult ExpectActive(ScriptContext& c, bool active) {
  const std::string& path = c.line.Str(0);
  if (IsActive(c.world, path) == active) return StepResult::Done();
  return StepResult::Failed(path + (active ? " active" : " inactive"),
                            active ? WhyInactive(FindPath(c.world, path)) : "active");
}

StepResult WaitActive(ScriptContext& c, bool active) {
  const std::string& path = c.line.Str(0);
  if (IsActive(c.world, path) == active) return StepResult::Done();
  const double seconds = c.line.Num(1);
  if (c.now() - c.startedAt + 1e-9 < seconds) return StepResult::Pending();
  std::ostringstream within;
  within << path << (active ? " active" : " inactive") << " within " << seconds << " s";
  return StepResult::Failed(within.str(), active ? WhyInactive(FindPath(c.world, path)) : "still active");
}

StepResult ExpectText(ScriptContext& c) {
  const std::string& path = c.line.Str(0);
  const std::string& expected = c.line.Str(1);
  engine::SceneObject* o = FindPath(c.world, path);
  const engine::ui::Text* label = o ? o->GetComponent<engine::ui::Text>() : nullptr;
  if (!label) return StepResult::Failed(Quote(expected), o ? "no text label on " + path : "no such object");
  // The text as written, or as it reads without its rich-text tags.
  if (label->text() == expected || label->PlainText() == expected) return StepResult::Done();
  return StepResult::Failed(Quote(expected), Quote(label->text()));
}

StepResult ExpectProfile(ScriptContext& c) {
  const std::string& field = c.line.Str(0);
  for (const auto& [name, text] : ProfileFields(UserManager::Instance().UserInfoData()))
    if (name == field) {
      if (text == c.line.Str(1)) return StepResult::Done();
      return StepResult::Failed(field + " " + c.line.Str(1), field + " " + text);
    }
  return StepResult::Failed("the profile field " + field, "no such field");
}

}  // namespace

ScriptActions ScriptActions::Default() {
  ScriptActions a;
  a.Add("expect-active", {{{Kind::Path, "PATH"}}}, [](ScriptContext& c) { return ExpectActive(c, true); });
  a.Add("expect-inactive", {{{Kind::Path, "PATH"}}}, [](ScriptContext& c) { return ExpectActive(c, false); });
  a.Add("wait-active", {{{Kind::Path, "PATH"}, {Kind::Seconds, "SECONDS"}}},
        [](ScriptContext& c) { return WaitActive(c, true); });
  a.Add("wait-inactive", {{{Kind::Path, "PATH"}, {Kind::Seconds, "SECONDS"}}},
        [](ScriptContext& c) { return WaitActive(c, false); });
  a.Add("expect-text", {{{Kind::Path, "PATH"}, {Kind::Text, "TEXT"}}}, ExpectText);
  a.Add("expect-profile", {{{Kind::Word, "FIELD"}, {Kind::Word, "VALUE"}}, CheckProfile}, ExpectProfile);
  a.Add("reply", {{{Kind::Text, "TEXT"}}}, [](ScriptContext& c) {
    // A host message, as the host sends every reply.
    if (c.calls == 0) c.world.inbox().Post({"SDKManager", "FormAndroid", c.line.Str(0)});
    return AfterNextFrame(c);
  });
  a.Add("key", {{{Kind::Word, "NAME"}}, CheckKey}, [](ScriptContext& c) {
    if (c.calls == 0) c.world.input().PressKey(*engine::KeyFromName(c.line.Str(0)));
    return AfterNextFrame(c);
  });
  // Headless there is no frame to capture; the window front end replaces this action.
  a.Add("screenshot", {{{Kind::Path, "FILE"}}}, [](ScriptContext&) { return StepResult::Done(); });
  a.Add("quit", {}, [](ScriptContext&) { return StepResult::Quit(); });
  return a;
}

}  // namespace Orvane
