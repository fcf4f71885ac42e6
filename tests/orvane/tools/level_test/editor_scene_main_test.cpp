// The level test scene (the shipped Scenes/LevelTest) with the level test fixture as its
// project folder: the entry panel, the level panel's three messages and the start of a level,
// through real clicks and typing.
#include "orvane/tools/level_test/editor_scene_main.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/gestures.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "orvane/data/user_manager.h"
#include "orvane/register.h"
#include "orvane/tools/level_test/editor_panel.h"
#include "orvane/ui/panel_name.h"
#include "orvane/ui/ui_manager.h"
#include "tests/orvane/temp_data_dir.h"

namespace Orvane::LevelTestTest {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
// The fixture folder plays two parts: it is the first asset root, and the project folder in which
// the entry looks for a level's source.
constexpr const char* kProject = ORVANE_FIXTURES "/leveltest";

class LevelTestSceneTest : public ::testing::Test {
 protected:
  // Loading comes before the folder is set because entry() finds its component in the loaded
  // scene. The first frame runs last, so each test starts with both panels up and the project
  // folder already in place.
  LevelTestSceneTest()
      : world({.assetRoots = {kProject, ORVANE_FIXTURES "/game", ORVANE_ASSETS}, .dataDir = data.path()}) {
    RegisterTypes(world.types());
    EXPECT_TRUE(world.LoadScene("Scenes/LevelTest"));
    entry().projectFolder = kProject;
    world.Frame(kFrame);
  }

  // Looked up again on each call, so no reference is kept from one frame to the next.
  EditorSceneMain& entry() { return *world.FindAll<EditorSceneMain>().at(0); }
  // Searches the top-level objects alone and returns the first of that name, or null. Callers use
  // the result unchecked, so renaming a root in the scene means changing the tests with it.
  engine::SceneObject* Root(const std::string& name) {
    for (std::size_t i = 0; i < world.rootCount(); ++i)
      if (world.root(i)->name() == name) return world.root(i);
    return nullptr;
  }
  // Paths start below the scene's LevelTest object: "EditorPanel/EditorBtn" is looked up from the
  // Canvas root as "LevelTest/EditorPanel/EditorBtn". Inactive objects are found too, which lets
  // tests ask a closed panel for its activeSelf().
  engine::SceneObject* At(const std::string& path) { return Root("Canvas")->Find("LevelTest/" + path); }
  bool Clickable(const std::string& path) { return engine::ui::CheckClick(world, *At(path)).ok; }
  // The click is only queued until the frame at the end delivers it. A failed ASSERT leaves this
  // helper but not the test that called it, so later expectations still run and may fail as a
  // consequence.
  void Click(const std::string& path) {
    const engine::ui::ClickCheck c = engine::ui::QueueClick(world, *At(path));
    ASSERT_TRUE(c.ok) << path << " " << c.problem;
    world.Frame(kFrame);
  }
  /// The level panel as the designer fills it: a tap on the field, what it held deleted, the
  /// text typed, then the enter button.
  void Enter(const std::string& text) {
    engine::SceneObject& fieldObject = *At("LevelIndexPanel/InputLevelIndex");
    engine::ui::InputField& field = *fieldObject.GetComponent<engine::ui::InputField>();
    engine::ui::QueueTap(world, engine::ui::ScreenCenter(fieldObject).value());  // a field takes the focus on a down
    world.Frame(kFrame);
    ASSERT_TRUE(field.isFocused());
    // One Backspace per frame, so the loop's condition reads the text after the last deletion. A
    // fresh field skips the loop; after an earlier "3" it runs once.
    while (!field.text().empty()) {
      world.input().PressKey(engine::Key::Backspace);
      world.Frame(kFrame);
    }
    world.input().QueueText(text);
    world.Frame(kFrame);
    // The text is read back before the button is pressed, so a field that cuts or filters its
    // input fails here and not later as a puzzling message. "1234567" must arrive with all seven
    // digits.
    ASSERT_EQ(field.text(), text);
    Click("LevelIndexPanel/EnterButton");
  }
  std::string ErrorLine() { return At("LevelIndexPanel/ErrorTitle")->GetComponent<engine::ui::Text>()->text(); }
  // The loading panel stands for a started level: it is the first visible result of both ways in,
  // the enter button and the test button.
  bool Started() { return UIManager::Instance().IsPanelShow(PanelName::Loading); }

  // Must stay above the world: members are built in declaration order and destroyed in reverse, so
  // the folder exists before the world receives its path and outlasts it.
  Orvane::testing::TempDataDir data;
  engine::World world;
};

TEST_F(LevelTestSceneTest, TheEntryPanelComesFirstWithThePlayFieldHidden) {
  EXPECT_FALSE(Root("LayerList")->activeSelf());
  EXPECT_TRUE(At("LevelIndexPanel")->activeSelf()) << "shown before the first frame, under the entry panel";
  EXPECT_FALSE(Clickable("LevelIndexPanel/EnterButton")) << "covered";
  EditorPanel& panel = *At("EditorPanel")->GetComponent<EditorPanel>();
  // Addresses are compared, not names, so this checks that the panel's references lead to these
  // very objects in the scene.
  EXPECT_EQ(&panel.EditorButton()->object(), At("EditorPanel/EditorBtn"));
  EXPECT_EQ(&panel.TestButton()->object(), At("EditorPanel/TestBtn"));
  EXPECT_EQ(panel.LevelPanel(), At("LevelIndexPanel"));

  Click("EditorPanel/EditorBtn");
  EXPECT_FALSE(At("EditorPanel")->activeSelf());
  EXPECT_TRUE(Clickable("LevelIndexPanel/EnterButton"));
  EXPECT_EQ(ErrorLine(), "");
  EXPECT_FALSE(Started());
}

struct EntryCase {
  const char* name;
  const char* typed;
  std::string error;  // the error line after enter
  std::optional<int> started;  // the level started, if one is
};
// GoogleTest finds this by overload and prints the case's name in a failure, in place of the
// struct's raw bytes.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

// Each case gets its own fixture, and with it a newly loaded scene and an empty data folder.
class EntryTest : public LevelTestSceneTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EntryTest, EnterChecksTheLevelsConfigurationSource) {
  const EntryCase& c = GetParam();
  Click("EditorPanel/EditorBtn");
  // Level 2 marks "unchanged": no case types it, so finding it afterwards shows that a refused
  // entry left the current level alone.
  UserManager::Instance().SetCurLevel(2);
  // The empty case presses the button without ever touching the field.
  if (*c.typed)
    Enter(c.typed);
  else
    Click("LevelIndexPanel/EnterButton");
  EXPECT_EQ(ErrorLine(), c.error);
  EXPECT_EQ(Started(), c.started.has_value());
  EXPECT_EQ(UserManager::Instance().CurLevel(), c.started.value_or(2));
  EXPECT_EQ(At("LevelIndexPanel")->activeSelf(), !c.started) << "a started level closes the panel";
  EXPECT_EQ(Root("LayerList")->activeSelf(), c.started.has_value()) << "and shows the play field";
}

// "007" is read as the number 7, so it starts the same level as "7". Levels 3, 123456 and -3 are
// valid numbers without a source and get the message. 99999999999 is above an int's 2147483647 and
// "-" has no digits: neither is a number, so the error line stays empty and nothing starts.
INSTANTIATE_TEST_SUITE_P(
    Inputs, EntryTest,
    ::testing::Values(EntryCase{"Empty", "", "Please Input LevelIndex!!", std::nullopt},
                      EntryCase{"Present", "7", "", 7}, EntryCase{"PresentWithZeros", "007", "", 7},
                      EntryCase{"Missing", "3", EditorSceneMain::MissingLevelText(3), std::nullopt},
                      EntryCase{"MoreThanFiveDigitsPresent", "1234567", "", 1234567},
                      EntryCase{"MoreThanFiveDigitsMissing", "123456", EditorSceneMain::MissingLevelText(123456),
                                std::nullopt},
                      EntryCase{"Negative", "-3", EditorSceneMain::MissingLevelText(-3), std::nullopt},
                      EntryCase{"BeyondTheIntegerRange", "99999999999", "", std::nullopt},
                      EntryCase{"SignAlone", "-", "", std::nullopt}),
    [](const ::testing::TestParamInfo<EntryCase>& i) { return std::string(i.param.name); });

TEST(LevelTestMessages, TheMissingLevelTextNamesTheLevelInAtLeastFiveDigits) {
  EXPECT_EQ(EditorSceneMain::MissingLevelText(3),
            "The level [00003] you want to test did not find the config, please configure the levelConfig first!!");
  EXPECT_EQ(EditorSceneMain::MissingLevelText(123456),
            "The level [123456] you want to test did not find the config, please configure the levelConfig first!!");
  // The sign is not counted among the five digits: padding to a total width of five would give
  // -0003.
  EXPECT_EQ(EditorSceneMain::MissingLevelText(-3),
            "The level [-00003] you want to test did not find the config, please configure the levelConfig first!!");
}

// The entry in the middle is what proves the clearing. Going straight from level 3 to level 4
// would replace the text even if nothing were cleared first.
TEST_F(LevelTestSceneTest, ASecondEnterClearsTheLastMessageBeforeItChecks) {
  Click("EditorPanel/EditorBtn");
  Enter("3");
  ASSERT_EQ(ErrorLine(), EditorSceneMain::MissingLevelText(3));
  Enter("99999999999");  // not a level number: cleared, and nothing else
  EXPECT_EQ(ErrorLine(), "");
  EXPECT_FALSE(Started());
  Enter("4");
  EXPECT_EQ(ErrorLine(), EditorSceneMain::MissingLevelText(4));
}

TEST_F(LevelTestSceneTest, TheSourceIsLookedForInTheWorkingFolderUnlessAProjectFolderIsSet) {
  EXPECT_EQ(entry().LevelSource(7), std::filesystem::path(kProject) / "Assets/Resources/Config/Level/00007.asset");
  // With an empty folder the path stays relative, so it resolves against the process's working
  // directory.
  entry().projectFolder.clear();
  EXPECT_EQ(entry().LevelSource(7), std::filesystem::path("Assets/Resources/Config/Level/00007.asset"));
  EXPECT_EQ(entry().LevelSource(1234567), std::filesystem::path("Assets/Resources/Config/Level/1234567.asset"));
}

// Nothing is typed here: the level comes from the user data. The whole LevelTest object is
// switched off at the end, whereas the editor button hides just the entry panel.
TEST_F(LevelTestSceneTest, TheTestButtonPlaysTheCurrentLevel) {
  UserManager::Instance().SetCurLevel(2);
  Click("EditorPanel/TestBtn");
  EXPECT_TRUE(Started());
  EXPECT_EQ(UserManager::Instance().CurLevel(), 2);
  EXPECT_TRUE(Root("LayerList")->activeSelf());
  EXPECT_FALSE(Root("Canvas")->Find("LevelTest")->activeSelf()) << "the entry screen is gone";
}

}  // namespace
}  // namespace Orvane::LevelTestTest
