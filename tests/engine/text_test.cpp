/*
 * Checks that a label read from a prefab keeps its markup in the text field, and that PlainText
 * works out the readable text from it without changing what was authored. The prefab is written to
 * a temporary asset root which the world then loads from.
 */
#include "engine/text.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/world.h"
#include "tests/support/temp_assets.h"

namespace {

using testsupport::TempAssets;

TEST(TextLabels, AuthoredFieldsAndRichTextKeptAsWritten) {
  TempAssets assets;
  // JSON "\n" is a line break inside the label's text.
  assets.Write("Prefabs/Title.prefab", R"({ "name": "Title", "children": [ { "name": "LevelTXT", "components": [
      { "type": "Text", "text": "level\n<size=7><color=#000000>51</color></size>", "fontSize": 5,
        "color": "#FF0000" } ] } ] })");
  // Declared after the assets, so the world is destroyed before the files it reads from.
  engine::World world(engine::WorldOptions{.assetRoots = {assets.root()}});
  engine::SceneObject* title = world.Instantiate("Prefabs/Title");
  ASSERT_NE(title, nullptr);
  auto* label = title->Find("LevelTXT")->GetComponent<engine::Text>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "level\n<size=7><color=#000000>51</color></size>");
  EXPECT_EQ(label->fontSize, 5);
  // Six hex digits leave alpha at 1.
  EXPECT_EQ(label->color, (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(label->PlainText(), "level\n51");
}

TEST(TextLabels, DefaultsOfAnUnauthoredLabel) {
  engine::Text t;
  EXPECT_EQ(t.text, "");
  EXPECT_EQ(t.fontSize, 14);
  EXPECT_EQ(t.color, (engine::Color{0, 0, 0, 1}));
}

TEST(TextLabels, PlainTextDropsOnlyRecognisedTags) {
  struct Case {
    const char* text;
    const char* plain;
  };
  // Tags are judged one by one, not in pairs: in the size=x case the opening tag stays while its
  // closing tag is still dropped.
  const Case cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"<size=12>big</size> small", "big small"},
      {"<color=#FF00FF80>tint</color>", "tint"},
      {"a <b>bold</b> word", "a <b>bold</b> word"},  // unknown tags stay
      {"<size=x>odd</size>", "<size=x>odd"},          // a size that is no number stays
      {"<size=>", "<size=>"},
      {"1 < 2", "1 < 2"},
      {"open <size=3", "open <size=3"},
  };
  for (const Case& c : cases) {
    engine::Text t;
    t.text = c.text;
    EXPECT_EQ(t.PlainText(), c.plain) << c.text;
  }
}

}  // namespace
