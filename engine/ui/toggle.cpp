#include "engine/ui/toggle.h"

#include <algorithm>

#include "engine/ui/persistent_calls.h"

namespace engine::ui {

// ---- Toggle ------------------------------------------------------------------------------

void Toggle::SetGraphicPath(std::string path) {
  graphicPath_ = std::move(path);
  ShowGraphic();
}

SceneObject* Toggle::graphic() const { return graphicPath_.empty() ? nullptr : object().Find(graphicPath_); }

bool Toggle::GroupActive() const {
  ToggleGroup* g = group_.get();
  return g && g->isActiveAndEnabled() && isActiveAndEnabled();
}

void Toggle::Set(bool on, bool notify) {
  if (on == isOn_) return;
  if (!on && GroupActive() && !group_->allowSwitchOff) {
    // This toggle is still on here and may be in the list itself, so only a different one that is
    // on permits the change.
    const auto others = group_->ActiveToggles();
    if (std::none_of(others.begin(), others.end(), [&](Toggle* t) { return t != this; })) return;
  }
  // Written before the others are turned off, so their listeners already find this toggle on.
  isOn_ = on;
  if (on && GroupActive()) group_->TurnOthersOff(*this, notify);
  ShowGraphic();
  if (notify) Notify();
}

void Toggle::Notify() {
  if (calls_) calls_->Invoke(object(), Value(isOn_));
  onValueChanged.Invoke(isOn_);
}

void Toggle::ShowGraphic() {
  if (SceneObject* g = graphic()) g->SetActive(isOn_);
}

void Toggle::SetGroup(ToggleGroup* group) {
  if (ToggleGroup* old = group_.get()) old->Unregister(*this);
  group_ = group ? group->refAs<ToggleGroup>() : Ref<ToggleGroup>{};
  // An inactive toggle only remembers the group; OnEnable() passes it back here to register.
  if (group && isActiveAndEnabled()) {
    group->Register(*this);
    if (isOn_ && GroupActive()) group->TurnOthersOff(*this, true);
  }
}

void Toggle::OnPointerClick(const PointerEventData&) {
  if (IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
  ShowGraphic();
  ToggleGroup* g = group_.get();
  // A group that is already set wins over the search, which starts at the parent and so skips the
  // toggle's own object.
  if (!g && joinsParentGroup_)
    if (SceneObject* p = object().parent()) g = p->GetComponentInParent<ToggleGroup>();
  if (g) SetGroup(g);
}

void Toggle::OnDisable() {
  Selectable::OnDisable();
  if (ToggleGroup* g = group_.get()) g->Unregister(*this);
}

// ---- ToggleGroup -------------------------------------------------------------------------

void ToggleGroup::Register(Toggle& t) {
  for (auto& r : toggles_)
    if (r.get() == &t) return;
  toggles_.push_back(t.refAs<Toggle>());
}

void ToggleGroup::Unregister(Toggle& t) {
  // Also sweeps out references whose toggle no longer exists.
  std::erase_if(toggles_, [&](const Ref<Toggle>& r) { return !r || r.get() == &t; });
}

std::vector<Toggle*> ToggleGroup::toggles() const {
  std::vector<Toggle*> out;
  for (auto& r : toggles_)
    if (Toggle* t = r.get()) out.push_back(t);
  return out;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (Toggle* t : toggles())
    if (t->isOn()) out.push_back(t);
  return out;
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

void ToggleGroup::TurnOthersOff(const Toggle& on, bool notify) {
  // toggles() returns a fresh list, so a listener that makes a toggle join or leave does not upset
  // this loop.
  for (Toggle* t : toggles())
    if (t != &on && t->isOn()) {
      t->isOn_ = false;
      t->ShowGraphic();
      if (notify) t->Notify();
    }
}

void ToggleGroup::OnStart() {
  if (allowSwitchOff) return;
  const std::vector<Toggle*> all = toggles();
  const std::vector<Toggle*> on = ActiveToggles();
  // First means earliest to join: if the second and third of three are on, the second stays on.
  if (on.empty() && !all.empty())
    all.front()->SetIsOn(true);
  else if (on.size() > 1)
    TurnOthersOff(*on.front(), true);
}

}  // namespace engine::ui
