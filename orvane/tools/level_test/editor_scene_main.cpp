/*
 * Takes a typed level number through its checks to the game's start flow. OnStart() hides the play
 * field, finds the level panel's children and binds the enter button. A click then reads the
 * field, checks that the level's source file exists, stores the level as current and calls
 * StartGame(). PlayCurrentLevel() joins at StartGame() and skips the checks.
 */
#include "orvane/tools/level_test/editor_scene_main.h"

#include <system_error>

#include "engine/scene/scene_path.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "orvane/core/number_text.h"
#include "orvane/data/user_manager.h"
#include "orvane/ui/panel_name.h"
#include "orvane/ui/ui_manager.h"

namespace Orvane {
namespace {

engine::SceneObject* Resolve(engine::SceneObject& from, const std::string& path) {
  return path.empty() ? nullptr : engine::FindScenePath(from.world(), &from, path);
}

/// The T on the direct child `name` of `panel`.
template <class T>
T* ChildOf(engine::SceneObject& panel, const char* name) {
  engine::SceneObject* o = panel.Find(name);
  return o ? o->GetComponent<T>() : nullptr;
}

}  // namespace

engine::SceneObject* EditorSceneMain::LayerList() {
  return layerList_.Get([this] { return Resolve(object(), layerList); });
}

engine::SceneObject* EditorSceneMain::LevelPanel() {
  return levelPanel_.Get([this] { return Resolve(object(), levelPanel); });
}

std::filesystem::path EditorSceneMain::LevelSource(int n) const {
  // Level 7 gives "00007.asset" after the path prefix.
  const std::string file = std::string(path) + PaddedInt(n, 5) + ".asset";
  return projectFolder.empty() ? std::filesystem::path(file) : std::filesystem::path(projectFolder) / file;
}

std::string EditorSceneMain::MissingLevelText(int n) {
  return "The level [" + PaddedInt(n, 5) +
         "] you want to test did not find the config, please configure the levelConfig first!!";
}

void EditorSceneMain::OnStart() {
  // Hidden ahead of the early return below, so a scene without a level panel still starts with the
  // play field off.
  if (engine::SceneObject* field = LayerList()) field->SetActive(false);
  engine::SceneObject* panel = LevelPanel();
  if (!panel) return;
  panel->SetActive(true);
  // A missing child is stored as null; the later Peek() calls test for that.
  inputTXT.Set(ChildOf<engine::ui::InputField>(*panel, "InputLevelIndex"));
  errorTitle.Set(ChildOf<engine::ui::Text>(*panel, "ErrorTitle"));
  enterBtn.Set(ChildOf<engine::ui::Button>(*panel, "EnterButton"));
  // The listener holds a reference it can test instead of a bare this, so a click after the
  // component is gone does nothing.
  if (engine::ui::Button* enter = enterBtn.Peek())
    enter->onClick.AddListener([self = refAs<EditorSceneMain>()] {
      if (EditorSceneMain* entry = self.live()) entry->EnterButtonClick();
    });
}

void EditorSceneMain::SetError(std::string text) {
  if (engine::ui::Text* line = errorTitle.Peek()) line->SetText(std::move(text));
}

void EditorSceneMain::EnterButtonClick() {
  engine::ui::InputField* input = inputTXT.Peek();
  const std::string text = input ? input->text() : std::string();
  if (text.empty()) {
    SetError(std::string(kEmptyInput));
    return;
  }
  // Clears the message of an earlier attempt before the new text is judged.
  SetError("");
  const std::optional<int> n = ParseInt32(text);
  if (!n) return;  // not a level number: nothing starts
  // With an error code, a failed file lookup reads as "no such file" instead of throwing.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(LevelSource(*n), ec)) {
    SetError(MissingLevelText(*n));
    return;
  }
  // The level is stored first, so that the start flow begins with it as the current one.
  UserManager::Instance().SetCurLevel(*n);
  StartGame();
}

void EditorSceneMain::PlayCurrentLevel() {
  StartGame();
  object().SetActive(false);  // the whole entry screen goes
}

void EditorSceneMain::StartGame() {
  // The main screen's reset finds the play field by its name among active objects.
  if (engine::SceneObject* field = LayerList()) field->SetActive(true);
  UIManager::Instance().ShowPanel(PanelName::Loading, 0);
  if (engine::SceneObject* panel = LevelPanel()) panel->SetActive(false);
}

}  // namespace Orvane
