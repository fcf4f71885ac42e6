#pragma once
// EditorSceneMain: the level test scene's entry. A level designer types a level number into the
// level panel and presses enter; when that level's configuration source file exists in the
// project folder, the level becomes the profile's current one and the game's normal start flow
// begins ("LoadingPanel"), without playing through the levels before it.
//
//   {"type": "EditorSceneMain", "layerList": "../../LayerList", "levelPanel": "LevelIndexPanel"}
//
// The references are set in the scene as paths from this object (".." steps up, from a root to
// the scene's other roots: engine/scene/scene_path.h). Before the first frame the play field is
// hidden and the level panel shown, with its direct children "InputLevelIndex" (an input
// field), "ErrorTitle" (a label) and "EnterButton" (a button, bound to EnterButtonClick).
//
// The check reads `path` + the number in at least five digits + ".asset" in the project folder:
// the working folder, unless `projectFolder` says otherwise. The error line says what went
// wrong: "Please Input LevelIndex!!" for an empty field, the missing file's level otherwise;
// a text that is not a whole number in the 32-bit range starts nothing and leaves it empty.
// A started level shows the play field again and closes the level panel.
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/scene/cached.h"
#include "engine/scene/object.h"

namespace engine::ui {
class Button;
class InputField;
class Text;
}  // namespace engine::ui

namespace Orvane {

class EditorSceneMain : public engine::Component {
 public:
  static constexpr std::string_view path = "Assets/Resources/Config/Level/";
  static constexpr std::string_view kEmptyInput = "Please Input LevelIndex!!";

  // Set in the scene.
  std::string layerList;   // the play field root, hidden while the entry screen is up
  std::string levelPanel;  // the level panel
  std::string projectFolder;  // where `path` is looked for; empty: the working folder

  engine::SceneObject* LayerList();
  engine::SceneObject* LevelPanel();

  /// The configuration source of level `n`: project folder / path / "00007.asset".
  std::filesystem::path LevelSource(int n) const;
  /// What the error line says when level `n` has no configuration source.
  static std::string MissingLevelText(int n);

  void EnterButtonClick();
  /// The other way in: the normal start flow at the profile's current level.
  void PlayCurrentLevel();

 protected:
  void OnStart() override;

 private:
  /// Shows the play field, opens the loading panel and closes the entry screen.
  void StartGame();
  void SetError(std::string text);

  engine::Cached<engine::SceneObject> layerList_;
  engine::Cached<engine::SceneObject> levelPanel_;
  engine::Cached<engine::ui::InputField> inputTXT;
  engine::Cached<engine::ui::Button> enterBtn;
  engine::Cached<engine::ui::Text> errorTitle;
};

}  // namespace Orvane
