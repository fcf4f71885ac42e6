#pragma once
// EditorPanel: the level test scene's first panel. EditorButtonClick() hides it and shows the
// level panel, where a level is chosen by number (editor_scene_main.h).
//
//   {"type": "EditorPanel", "EidtorBtn": "EditorBtn", "TestBtn": "TestBtn", "_levlePanel": "../LevelIndexPanel"}
//
// The three references are set in the scene as paths from the panel's object (".." steps up,
// engine/scene/scene_path.h); they are looked up on first use. No code binds the buttons: the
// scene does, with authored calls such as {"target": "..", "method": "EditorButtonClick"}.
#include <string>

#include "engine/scene/cached.h"
#include "engine/scene/object.h"

namespace engine::ui {
class Button;
}

namespace Orvane {

class EditorPanel : public engine::Component {
 public:
  std::string EidtorBtn;    // the editor button
  std::string TestBtn;      // the test button
  std::string _levlePanel;  // the level panel

  /// The objects the paths name now; null when a path finds nothing.
  engine::ui::Button* EditorButton();
  engine::ui::Button* TestButton();
  engine::SceneObject* LevelPanel();

  /// Hides this panel, then shows the level panel.
  void EditorButtonClick();

 private:
  engine::Cached<engine::ui::Button> editorButton;
  engine::Cached<engine::ui::Button> testButton;
  engine::Cached<engine::SceneObject> levelPanel;
};

}  // namespace Orvane
