/*
 * Ties the type, field and method names used in scene data to the C++ classes and members behind
 * them.
 */
#include "orvane/tools/level_test/level_test_types.h"

#include "engine/scene/types.h"
#include "orvane/tools/level_test/debug_ui_line.h"
#include "orvane/tools/level_test/editor_panel.h"
#include "orvane/tools/level_test/editor_scene_main.h"

namespace Orvane {

void RegisterLevelTestTypes(engine::ComponentTypes& types) {
  // The strings are what scenes spell, so "EidtorBtn" and "_levlePanel" must keep matching the
  // authored data; renaming a C++ member does not require changing its string.
  types.Register<EditorPanel>("EditorPanel")
      .Field("EidtorBtn", &EditorPanel::EidtorBtn)
      .Field("TestBtn", &EditorPanel::TestBtn)
      .Field("_levlePanel", &EditorPanel::_levlePanel)
      .Method("EditorButtonClick", &EditorPanel::EditorButtonClick);
  types.Register<EditorSceneMain>("EditorSceneMain")
      .Field("layerList", &EditorSceneMain::layerList)
      .Field("levelPanel", &EditorSceneMain::levelPanel)
      .Field("projectFolder", &EditorSceneMain::projectFolder)
      .Method("EnterButtonClick", &EditorSceneMain::EnterButtonClick)
      .Method("PlayCurrentLevel", &EditorSceneMain::PlayCurrentLevel);
  // Registered by name alone, with no fields to set.
  types.Register<DeBugUILine>("DeBugUILine");
}

}  // namespace Orvane
