#pragma once
// EventSystem: the UI's pointer path. Every frame, in the World's input phase, it takes the
// pointer events queued on engine::Input (by the backend for mouse and touch, by scripts and by
// tests alike), finds what each one hits and delivers the handler events of engine/input/pointer.h;
// then it hands typed text and editing keys to the focused input field.
//
//   world.input().QueuePointer({engine::PointerPhase::Down, {540, 960}});  // next frame's UI phase
//
// Hit test (Raycast): the canvases from the highest sortingOrder down (equal orders: the one
// enabled last first); in each, the objects in reverse draw order, so a later sibling is above an
// earlier one and a child above its parent. An object is hit when it is active, carries an
// enabled Graphic with raycastTarget on (its colour does not matter) and its rectangle holds the
// point. Inactive objects hide their whole subtree; an enabled Mask hides the parts of its
// subtree outside its rectangle.
//
// Rules, per pointer id:
//   down   goes to the topmost hit element, bubbling to the nearest down handler. The up later
//          goes to that same handler, wherever it happens. Focus leaves an input field unless
//          the down lands on it.
//   click  a down and an up whose nearest click handler is the same, with no drag in between.
//   drag   once the pointer has moved dragThreshold screen pixels from its down, the nearest
//          drag handler above the element that got the down receives begin-drag, drag per move
//          and end-drag at the up; the pressed element then gets its up at once and no click.
//   game   a down that hits no UI element goes to the fallback handlers (the game's touch
//          surface), and so does that pointer's up. Any hit-tested graphic takes the pointer,
//          so a full-screen raycast image keeps touches from the game.
//   order  a move or an up of a pointer that is not down is ignored; a second down of a pointer
//          that is down ends the first press (its up) before it.
//
// Backends report the drawable size in World::platform().screen and queue pointer events in
// those pixels (top-left origin); the canvases map them to canvas units.
#include <cstdint>
#include <deque>
#include <optional>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/input/input.h"
#include "engine/input/pointer.h"
#include "engine/scene/handle.h"
#include "engine/scene/world.h"

namespace engine::ui {

class Canvas;
class InputField;

class EventSystem : public WorldSystem {
 public:
  explicit EventSystem(World& world) : world_(world) {}
  static EventSystem& Of(World& world) { return world.System<EventSystem>(); }

  /// Screen pixels a pressed pointer moves before a drag begins.
  float dragThreshold = 10;

  /// The input phase: refresh the canvases, deliver queued pointers, then typed text and keys.
  void Input() override;
  /// Before the frame is drawn: resolves what changed in the canvases' layout, so every UI
  /// object's Transform is in place for the renderer (nothing to do in a quiet frame).
  void Render() override;
  /// Delivers one pointer event now.
  void Dispatch(const PointerEvent& e);

  /// The topmost hit element under a screen point, or nullptr.
  SceneObject* Raycast(Vec2 screen) const;
  /// A screen point that hits no UI element (a touch "on the game"), searched on a grid from the
  /// centre of the screen outwards; nullopt when the UI covers every grid point.
  std::optional<Vec2> FindUncoveredPoint() const;
  /// Whether pointer `id` is down.
  bool IsPressed(int pointerId) const;

  /// Fallback handlers: components that implement PointerDownHandler and/or PointerUpHandler
  /// and receive the pointers no UI element takes, while they are active and enabled, in the
  /// order added. Register from OnEnable, remove from OnDisable.
  void AddFallback(Component& handler);
  void RemoveFallback(Component& handler);

  InputField* focus() const;
  /// Moves the focus (nullptr: none); the field that loses it gets its onEndEdit.
  void SetFocus(InputField* field);

  /// The enabled canvases, topmost first. The list is kept: built again only once a canvas was
  /// enabled or disabled, or a listed one's sortingOrder changed, since it was last built; the
  /// reference is valid until the next call.
  const std::vector<Canvas*>& canvases() const;

 private:
  friend class Canvas;
  void AddCanvas(Canvas& c);
  void RemoveCanvas(Canvas& c);

  struct Pointer {
    int id = 0;
    bool down = false;
    bool toFallback = false;
    bool dragging = false;
    bool eligibleForClick = false;
    Vec2 pressPosition{}, position{};
    Ref<SceneObject> press;       // took the down (or, without a down handler, the click handler)
    Ref<SceneObject> clickTarget; // nearest click handler of the down's element
    Ref<SceneObject> drag;        // nearest drag handler of the down's element
  };
  Pointer& State(int id);
  void Down(Pointer& p, const PointerEventData& e);
  void Move(Pointer& p, const PointerEventData& e);
  void Up(Pointer& p, const PointerEventData& e);
  void ToFallbacks(bool down, const PointerEventData& e);
  void DeliverTyping();
  static constexpr std::uint8_t kRect = 1, kGraphic = 2, kMask = 4;
  std::uint8_t KindOf(const Component& c) const;
  SceneObject* Hit(SceneObject& o, Vec3 inParent) const;

  bool TopmostUpToDate() const;

  World& world_;
  std::vector<Ref<Canvas>> canvases_;  // in enable order
  // canvases() as last built, with each one's sortingOrder then; stale once canvases_ changes.
  mutable std::vector<Canvas*> topmost_;
  mutable std::vector<int> topmostOrders_;
  mutable bool topmostStale_ = true;
  std::vector<Ref<Component>> fallbacks_;
  std::vector<Ref<Component>> fallbackWalk_;  // ToFallbacks' copy of fallbacks_, kept for its room
  int fallbackDepth_ = 0;                     // ToFallbacks calls running (a handler may dispatch)
  std::deque<Pointer> pointers_;  // stable: a handler may dispatch again
  Ref<InputField> focus_;
  mutable std::vector<std::pair<const std::type_info*, std::uint8_t>> kinds_;
};

}  // namespace engine::ui
