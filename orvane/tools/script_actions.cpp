// The built-in actions of scripted runs.
#include <algorithm>
#include <any>
#include <charconv>
#include <cmath>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "engine/input/input.h"
#include "engine/scene/scene_path.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/gestures.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "orvane/data/clothes_manager.h"
#include "orvane/data/user_info_data.h"
#include "orvane/data/user_manager.h"
#include "orvane/tools/fingers.h"
#include "orvane/tools/profile_command.h"
#include "orvane/tools/recording.h"
#include "orvane/tools/script_run.h"

namespace Orvane {
namespace {

using Kind = ScriptArgKind;

// A drag moves the pointer in this many steps, one per frame, then lifts it.
constexpr int kDragSteps = 10;

// ---- finding things ---------------------------------------------------------------------

/// The object at a scene path from the roots (engine/scene/scene_path.h), or null.
engine::SceneObject* FindPath(engine::World& world, std::string_view path) {
  return engine::FindScenePath(world, nullptr, path);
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

/// Why a pointer down at the centre of `target` would not reach it (or, through it, its
/// parents); nullopt when it would, with the point in `at`.
std::optional<std::string> DownMisses(engine::World& world, engine::SceneObject& target, engine::Vec2& at) {
  if (!target.activeInHierarchy()) return "is not active";
  const std::optional<engine::Vec2> centre = engine::ui::ScreenCenter(target);
  if (!centre) return "is no UI element on a canvas";
  const engine::SceneObject* hit = engine::ui::EventSystem::Of(world).Raycast(*centre);
  if (!hit) return "takes no pointer there (outside its mask, or no hit-tested graphic)";
  if (hit != &target && !hit->IsChildOf(target)) return "is covered by '" + engine::ui::PathOf(*hit) + "'";
  at = *centre;
  return std::nullopt;
}

// ---- scrolling into view ----------------------------------------------------------------

// A player scrolls a list to what they are after before they tap it. An element inside a scroll
// view that lies outside the view, or is not there at all yet (a recycling list makes its rows
// as it scrolls), is brought into view one frame at a time: a view that holds the element is
// moved just enough to show it whole; one that does not is searched from end to end, a view's
// length at a time.

struct ScrollSearch {
  int moves = 0;   // scroll steps taken for this line
  int sweep = -1;  // the end-to-end search's position tried last; -1: none yet
};
// More steps than any search takes (a view's length at a time along a list of thousands).
constexpr int kMaxScrollSteps = 4096;

/// The scroll view `o` lies in: its own, or its nearest ancestor's.
engine::ui::ScrollRect* ScrollViewOf(const engine::SceneObject& o) {
  return o.GetComponentInParent<engine::ui::ScrollRect>();
}

/// The normalized move of `view` along its scrolled axes that shows `target` whole (0 where it
/// does already, or where the view does not scroll).
engine::Vec2 MoveToShow(const engine::ui::ScrollRect& view, const engine::ui::Rect& target) {
  const engine::ui::RectTransform* port = view.viewport();
  const engine::ui::RectTransform* content = view.content();
  engine::Vec2 move{};
  if (!port || !content) return move;
  const engine::ui::Rect shown = port->worldRect(), all = content->worldRect();
  for (int axis = 0; axis < 2; ++axis) {
    if (!(axis == 0 ? view.horizontal : view.vertical)) continue;
    const auto at = [axis](engine::Vec2 v) { return axis == 0 ? v.x : v.y; };
    const float hidden = at(all.size()) - at(shown.size());
    if (hidden <= 0) continue;
    // Normalized 0 shows the content's low edge (left, bottom), 1 its high edge.
    const float past =
        std::max(0.0f, at(target.max()) - at(shown.max())) - std::max(0.0f, at(shown.min()) - at(target.min()));
    (axis == 0 ? move.x : move.y) = past / hidden;
  }
  return move;
}

bool Same(engine::Vec2 a, engine::Vec2 b) { return std::abs(a.x - b.x) < 1e-4f && std::abs(a.y - b.y) < 1e-4f; }

/// One frame's worth of bringing PATH into view: Pending when it scrolled and looks again next
/// frame, Done when there is nothing more to scroll (in view, in no scroll view, as far as the
/// view goes, or searched end to end without finding it: the caller tells what it finds).
StepResult BringIntoView(ScriptContext& c, const std::string& path, ScrollSearch& s) {
  if (s.moves >= kMaxScrollSteps) return StepResult::Done();
  const engine::PathWalk end = engine::WalkScenePath(c.world, nullptr, path);
  engine::ui::ScrollRect* view = end.object ? ScrollViewOf(*end.object) : nullptr;
  if (!view || !view->content()) return StepResult::Done();
  const engine::Vec2 now = view->normalizedPosition();
  const auto clamp01 = [](engine::Vec2 v) {
    return engine::Vec2{std::clamp(v.x, 0.0f, 1.0f), std::clamp(v.y, 0.0f, 1.0f)};
  };
  engine::Vec2 next = now;
  const engine::ui::RectTransform* rect = end.whole ? engine::ui::RectTransform::Of(*end.object) : nullptr;
  if (rect && end.object->activeInHierarchy()) {
    next = clamp01(now + MoveToShow(*view, rect->worldRect()));
  } else {
    // Not there, or hidden: the next place of the search from end to end.
    const bool vertical = view->vertical;
    const engine::ui::RectTransform* port = view->viewport();
    const float length = vertical ? port->worldRect().height : port->worldRect().width;
    const float total = vertical ? view->content()->worldRect().height : view->content()->worldRect().width;
    if ((!vertical && !view->horizontal) || total <= length) return StepResult::Done();
    const float step = length / (total - length);
    const int last = static_cast<int>(std::ceil(1 / step));
    // From the start of the list (its top, 1, when vertical; its left, 0, when horizontal),
    // passing over the places that show what is shown now.
    while (Same(next, now)) {
      if (++s.sweep > last) return StepResult::Done();
      const float at = std::clamp(s.sweep * step, 0.0f, 1.0f);
      (vertical ? next.y : next.x) = vertical ? 1 - at : at;
    }
  }
  if (Same(next, now)) return StepResult::Done();
  view->SetNormalizedPosition(next);
  ++s.moves;
  return StepResult::Pending();
}

// ---- syntax checks ----------------------------------------------------------------------

std::optional<std::string> CheckKey(const ScriptLine& line) {
  if (engine::KeyFromName(line.Str(0))) return std::nullopt;
  return "unknown key '" + line.Str(0) + "'";
}

/// The profile's fields and the wardrobe's, as `profile` prints them.
std::vector<std::pair<std::string, std::string>> ProfileAndClothes(const UserInfoData& profile,
                                                                   const ClothesInfoData& clothes) {
  std::vector<std::pair<std::string, std::string>> fields = ProfileFields(profile);
  for (auto& field : ClothesFields(clothes)) fields.push_back(std::move(field));
  return fields;
}

/// Whether `text` is a list of ids as "owned" prints it ("2001002,2002001", or "none").
bool IsIdList(std::string_view text) {
  if (text == "none") return true;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view id = text.substr(0, comma);
    int n = 0;
    auto [ptr, ec] = std::from_chars(id.data(), id.data() + id.size(), n);
    if (id.empty() || ec != std::errc() || ptr != id.data() + id.size()) return false;
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
    if (text.empty()) return false;
  }
  return true;
}

std::optional<std::string> CheckProfile(const ScriptLine& line) {
  for (const auto& [name, text] : ProfileAndClothes(UserInfoData{}, ClothesInfoData{})) {
    if (name != line.Str(0)) continue;
    const std::string& value = line.Str(1);
    if (name == "owned") {
      if (IsIdList(value)) return std::nullopt;
      return "owned is a list of ids separated by commas, or none, not '" + value + "'";
    }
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
  // An input field reads as the text typed into it.
  if (const auto* field = o ? o->GetComponent<engine::ui::InputField>() : nullptr) {
    if (field->text() == expected) return StepResult::Done();
    return StepResult::Failed(Quote(expected), Quote(field->text()));
  }
  if (!label) return StepResult::Failed(Quote(expected), o ? "no text label on " + path : "no such object");
  // The text as written, or as it reads without its rich-text tags.
  if (label->text() == expected || label->PlainText() == expected) return StepResult::Done();
  return StepResult::Failed(Quote(expected), Quote(label->text()));
}

StepResult ExpectProfile(ScriptContext& c) {
  const std::string& field = c.line.Str(0);
  for (const auto& [name, text] :
       ProfileAndClothes(UserManager::Instance().UserInfoData(), ClothesManager::Instance().Data()))
    if (name == field) {
      if (text == c.line.Str(1)) return StepResult::Done();
      return StepResult::Failed(field + " " + c.line.Str(1), field + " " + text);
    }
  return StepResult::Failed("the profile field " + field, "no such field");
}

StepResult Touch(ScriptContext& c, bool down) {
  if (c.calls > 0) return StepResult::Done();
  engine::ui::EventSystem& events = engine::ui::EventSystem::Of(c.world);
  const bool pressed = events.IsPressed(kGameFinger);
  if (down && pressed) return StepResult::Failed("a finger to put down", "a finger already down");
  if (!down && !pressed) return StepResult::Failed("a finger to lift", "no finger down");
  std::optional<engine::Vec2> at = events.FindUncoveredPoint();
  // A lift goes to what took the finger's down, wherever it happens: a pop-up over the whole
  // screen (the revive panel after a death while held) does not keep the finger down.
  if (!at && !down) at = engine::Vec2{};
  if (!at) return StepResult::Failed("a touch on the game screen", "the UI covers the whole screen");
  c.world.input().QueuePointer({down ? engine::PointerPhase::Down : engine::PointerPhase::Up, *at, kGameFinger});
  return StepResult::Pending();
}

// The game's finger down at the centre of an element, on whatever takes the touch there: the
// element, something over it, or (where no UI element is hit) the game screen.
StepResult TouchAt(ScriptContext& c) {
  if (c.calls > 0) return StepResult::Done();
  const std::string& path = c.line.Str(0);
  const std::string expected = "a touch at " + path;
  engine::SceneObject* target = FindPath(c.world, path);
  if (!target || !target->activeInHierarchy()) return StepResult::Failed(expected, WhyInactive(target));
  const std::optional<engine::Vec2> centre = engine::ui::ScreenCenter(*target);
  if (!centre) return StepResult::Failed(expected, path + " is no UI element on a canvas");
  if (engine::ui::EventSystem::Of(c.world).IsPressed(kGameFinger))
    return StepResult::Failed("a finger to put down", "a finger already down");
  c.world.input().QueuePointer({engine::PointerPhase::Down, *centre, kGameFinger});
  return StepResult::Pending();
}

// A fast finger's two taps (each a down and an up), one frame apart, at the centre of an element
// as it lay at the first: on whatever takes them there, a pop-up that the first one opened, or
// what lay under an element the first one closed.
StepResult DoubleTap(ScriptContext& c) {
  if (c.calls == 2) return StepResult::Done();
  if (c.calls == 0) {
    const std::string& path = c.line.Str(0);
    engine::SceneObject* target = FindPath(c.world, path);
    if (!target || !target->activeInHierarchy())
      return StepResult::Failed("a double tap at " + path, WhyInactive(target));
    const std::optional<engine::Vec2> centre = engine::ui::ScreenCenter(*target);
    if (!centre) return StepResult::Failed("a double tap at " + path, path + " is no UI element on a canvas");
    c.state = *centre;
  }
  engine::ui::QueueTap(c.world, std::any_cast<engine::Vec2>(c.state), kUiFinger);
  return StepResult::Pending();
}

struct ClickState {
  ScrollSearch scroll;
  bool clicked = false;
};

// A click, or (`refusable`) a tap that the widget may refuse: a down and an up at its centre
// that reach it, whether or not it is interactable (a closed level's button).
StepResult Click(ScriptContext& c, bool refusable) {
  if (!c.state.has_value()) c.state = ClickState{};
  ClickState& s = std::any_cast<ClickState&>(c.state);
  if (s.clicked) return StepResult::Done();
  const std::string& path = c.line.Str(0);
  const std::string expected = (refusable ? "a tap on " : "a click on ") + path;
  // In a scroll view, the player first scrolls the target into view.
  if (BringIntoView(c, path, s.scroll).kind == StepResult::Kind::Pending) return StepResult::Pending();
  engine::SceneObject* target = FindPath(c.world, path);
  if (!target) return StepResult::Failed(expected, "no such object");
  // The real pointer path: a down and an up at the centre, only when they would reach it.
  const engine::ui::ClickCheck check = engine::ui::CheckClick(c.world, *target);
  if (!check.ok && !(refusable && check.problem == "is not interactable"))
    return StepResult::Failed(expected, path + " " + check.problem);
  engine::ui::QueueTap(c.world, check.screen, kUiFinger);
  s.clicked = true;
  return StepResult::Pending();
}

StepResult ScrollTo(ScriptContext& c) {
  if (!c.state.has_value()) c.state = ScrollSearch{};
  if (BringIntoView(c, c.line.Str(0), std::any_cast<ScrollSearch&>(c.state)).kind == StepResult::Kind::Pending)
    return StepResult::Pending();
  const std::string& path = c.line.Str(0);
  engine::SceneObject* target = FindPath(c.world, path);
  if (!target || !target->activeInHierarchy()) return StepResult::Failed(path + " in view", WhyInactive(target));
  if (!ScrollViewOf(*target)) return StepResult::Failed(path + " in view", "it is in no scroll view");
  return StepResult::Done();
}

StepResult Drag(ScriptContext& c) {
  if (c.calls > kDragSteps) return StepResult::Done();
  const std::string& path = c.line.Str(0);
  if (c.calls == 0) {
    engine::SceneObject* target = FindPath(c.world, path);
    if (!target) return StepResult::Failed("a drag on " + path, "no such object");
    engine::Vec2 start;
    if (std::optional<std::string> miss = DownMisses(c.world, *target, start))
      return StepResult::Failed("a drag on " + path, path + " " + *miss);
    // DX, DY are canvas units (y up); the pointer moves in screen pixels (y down).
    const float scale = engine::ui::Canvas::Of(*target)->scaleFactor();
    const engine::Vec2 delta{static_cast<float>(c.line.Num(1)) * scale, -static_cast<float>(c.line.Num(2)) * scale};
    c.state = std::pair{start, delta};  // the pointer's path, fixed at the start
    c.world.input().QueuePointer({engine::PointerPhase::Down, start, kUiFinger});
    return StepResult::Pending();
  }
  const auto [start, delta] = std::any_cast<std::pair<engine::Vec2, engine::Vec2>>(c.state);
  const float f = static_cast<float>(c.calls) / kDragSteps;
  c.world.input().QueuePointer({engine::PointerPhase::Move, start + delta * f, kUiFinger});
  if (c.calls == kDragSteps) c.world.input().QueuePointer({engine::PointerPhase::Up, start + delta, kUiFinger});
  return StepResult::Pending();
}

StepResult Type(ScriptContext& c) {
  if (c.calls > 0) return StepResult::Done();
  const std::string& path = c.line.Str(0);
  engine::SceneObject* target = FindPath(c.world, path);
  if (!target) return StepResult::Failed("typing into " + path, "no such object");
  const auto* field = target->GetComponent<engine::ui::InputField>();
  if (!field) return StepResult::Failed("typing into " + path, "no input field on " + path);
  engine::Vec2 at;
  if (std::optional<std::string> miss = DownMisses(c.world, *target, at))
    return StepResult::Failed("typing into " + path, path + " " + *miss);
  if (!field->IsInteractable()) return StepResult::Failed("typing into " + path, path + " is not interactable");
  // A tap gives the field the focus; the text is typed in the same frame, after the tap.
  engine::ui::QueueTap(c.world, at, kUiFinger);
  c.world.input().QueueText(c.line.Str(1));
  return StepResult::Pending();
}

}  // namespace

ScriptActions ScriptActions::Default() {
  ScriptActions a;
  a.Add("down", {}, [](ScriptContext& c) { return Touch(c, true); });
  a.Add("up", {}, [](ScriptContext& c) { return Touch(c, false); });
  a.Add("down-at", {{{Kind::Path, "PATH"}}}, TouchAt);
  a.Add("click", {{{Kind::Path, "PATH"}}}, [](ScriptContext& c) { return Click(c, false); });
  a.Add("tap", {{{Kind::Path, "PATH"}}}, [](ScriptContext& c) { return Click(c, true); });
  a.Add("double-tap", {{{Kind::Path, "PATH"}}}, DoubleTap);
  a.Add("scroll-to", {{{Kind::Path, "PATH"}}}, ScrollTo);
  a.Add("drag", {{{Kind::Path, "PATH"}, {Kind::Number, "DX"}, {Kind::Number, "DY"}}}, Drag);
  a.Add("type", {{{Kind::Path, "PATH"}, {Kind::Text, "TEXT"}}}, Type);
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
  AddRecordingActions(a);  // "frames" and "inputs", what a recorded session is replayed with
  return a;
}

}  // namespace Orvane
