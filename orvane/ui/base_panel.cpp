/*
 * Switches the panel's own object on and off and resolves child paths, starting from the panel
 * itself when no root is passed.
 */
#include "orvane/ui/base_panel.h"

namespace Orvane {

void BasePanel::HidePanel() { object().SetActive(false); }

void BasePanel::ShowPanel() { object().SetActive(true); }

void BasePanel::ReceiveMsg(const engine::Value&) { engine::LogInfo("子类中没有重写"); }

engine::SceneObject* BasePanel::GetChildTransform(std::string_view path, engine::SceneObject* root) const {
  const engine::SceneObject& from = root ? *root : object();
  return from.Find(path);
}

}  // namespace Orvane
