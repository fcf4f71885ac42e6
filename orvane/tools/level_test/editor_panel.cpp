/*
 * Resolves the panel's authored paths through cached references, starting from the panel's own
 * object, and swaps this panel for the level panel on a click.
 */
#include "orvane/tools/level_test/editor_panel.h"

#include "engine/scene/scene_path.h"
#include "engine/ui/button.h"

namespace Orvane {
namespace {

// An empty path counts as not set and gives null without a search.
engine::SceneObject* Resolve(engine::SceneObject& from, const std::string& path) {
  return path.empty() ? nullptr : engine::FindScenePath(from.world(), &from, path);
}

engine::ui::Button* ButtonAt(engine::SceneObject& from, const std::string& path) {
  engine::SceneObject* o = Resolve(from, path);
  return o ? o->GetComponent<engine::ui::Button>() : nullptr;
}

}  // namespace

engine::ui::Button* EditorPanel::EditorButton() {
  return editorButton.Get([this] { return ButtonAt(object(), EidtorBtn); });
}

engine::ui::Button* EditorPanel::TestButton() {
  return testButton.Get([this] { return ButtonAt(object(), TestBtn); });
}

engine::SceneObject* EditorPanel::LevelPanel() {
  return levelPanel.Get([this] { return Resolve(object(), _levlePanel); });
}

void EditorPanel::EditorButtonClick() {
  object().SetActive(false);
  // The lookup runs after this object is deactivated, and a path that finds nothing is skipped.
  if (engine::SceneObject* panel = LevelPanel()) panel->SetActive(true);
}

}  // namespace Orvane
