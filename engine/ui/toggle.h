#pragma once
// Toggle: an on/off switch; a click flips it while it is interactable. ToggleGroup: toggles that
// belong to one group are on one at a time.
//
//   musicToggle.onValueChanged.AddListener([](bool on) { SetMusic(on); });  musicToggle.SetIsOn(false);
//
// Value-changed: onValueChanged (and the authored "onValueChanged" calls, which get the new
// state unless they name a value) runs on every change of isOn, by a click or by code, and
// never when isOn is set to the value it has. SetIsOnWithoutNotify changes it silently.
//
// Groups: an authored "group": true makes the toggle join the ToggleGroup of its nearest
// ancestor (code may call SetGroup). While the toggle and its group are active: turning a
// toggle on turns the group's other toggles off first (each reports its change); a group that
// does not allow switching off keeps its one toggle on (turning it off changes nothing and
// reports nothing), and at its first frame turns its first toggle on when none is, or keeps only
// the first on when several are. A toggle that is on when it joins turns the others off.
//
// Drawing: the object at graphic() (authored "graphic", a path below the toggle, such as
// "Background/Checkmark") is active exactly while the toggle is on.
#include <string>
#include <vector>

#include "engine/input/pointer.h"
#include "engine/scene/handle.h"
#include "engine/ui/persistent_calls.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine::ui {

class ToggleGroup;

class Toggle : public Selectable, public PointerClickHandler {
 public:
  Toggle() : onValueChanged(this, "onValueChanged listener") {}

  UiEvent<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }

  const std::string& graphicPath() const { return graphicPath_; }
  void SetGraphicPath(std::string path);
  /// The checkmark object, or nullptr.
  SceneObject* graphic() const;

  ToggleGroup* group() const { return group_.get(); }
  /// Leaves the current group and joins `group` (nullptr: none).
  void SetGroup(ToggleGroup* group);
  /// Authored "group": join the nearest ancestor's ToggleGroup when enabled.
  void SetJoinsParentGroup(bool on) { joinsParentGroup_ = on; }
  void SetValueCalls(std::shared_ptr<const PersistentCalls> calls) { calls_ = std::move(calls); }

  void OnPointerClick(const PointerEventData& e) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void Notify();
  void ShowGraphic();
  bool GroupActive() const;

  bool isOn_ = false;
  bool joinsParentGroup_ = false;
  std::string graphicPath_;
  Ref<ToggleGroup> group_;
  std::shared_ptr<const PersistentCalls> calls_;  // authored; shared by the template's instances
};

class ToggleGroup : public Component {
 public:
  /// Whether the last toggle that is on may be turned off. Default false.
  bool allowSwitchOff = false;

  bool AnyTogglesOn() const;
  /// The registered toggles (enabled toggles of this group), in the order they joined.
  std::vector<Toggle*> toggles() const;
  std::vector<Toggle*> ActiveToggles() const;

 protected:
  void OnStart() override;

 private:
  friend class Toggle;
  void Register(Toggle& t);
  void Unregister(Toggle& t);
  void TurnOthersOff(const Toggle& on, bool notify);
  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine::ui
