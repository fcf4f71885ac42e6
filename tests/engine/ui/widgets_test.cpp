// Toggles and their groups, sliders and input fields: the value-changed rules.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/content/resources.h"
#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/support/temp_assets.h"

namespace {

using engine::Vec2;
using engine::ui::Slider;
using engine::ui::Toggle;
using engine::ui::ToggleGroup;

using WidgetTest = uitest::UiTest;

// ---- toggles -------------------------------------------------------------------------------

class ToggleTest : public uitest::UiTest {
 protected:
  /// A 100 x 100 toggle at `at` with a "Background/Checkmark" child, recording its changes.
  Toggle& MakeToggle(const std::string& name, Vec2 at, engine::SceneObject* parent = nullptr) {
    // The position counts from the parent's bottom-left corner, because Element puts both anchors
    // at (0, 0) by default. For a toggle without a parent that corner is the canvas's.
    engine::SceneObject& o = Element(name, at, {100, 100}, parent);
    engine::SceneObject& bg = world.CreateObject("Background", &o);
    world.CreateObject("Checkmark", &bg);
    Toggle& t = o.AddComponent<Toggle>();
    t.SetGraphicPath("Background/Checkmark");
    // The name is captured by copy, since callers may pass a temporary such as "Tg_" +
    // std::to_string(i + 1), which is gone long before the toggle changes. Every toggle of a test
    // writes to the same list, so the list also shows the order of changes between toggles.
    t.onValueChanged.AddListener([this, name](bool on) { changes.push_back(name + (on ? " on" : " off")); });
    return t;
  }
  std::vector<std::string> changes;
};

TEST_F(ToggleTest, EveryChangeByClickOrCodeIsReportedAndNoneWhenTheValueStays) {
  Toggle& t = MakeToggle("Music", {200, 200});
  EXPECT_FALSE(t.graphic()->activeSelf()) << "the checkmark shows the value from the start";

  Tap({200, 200});
  EXPECT_TRUE(t.isOn());
  EXPECT_TRUE(t.graphic()->activeSelf());
  t.SetIsOn(true);   // the same value: nothing
  t.SetIsOn(false);  // code: reported
  t.SetIsOnWithoutNotify(true);
  EXPECT_TRUE(t.graphic()->activeSelf());
  // The silent set above left the toggle on, so this tap turns it off. That is the second "Music
  // off" in the list; the silent change itself has no entry.
  Tap({200, 200});
  EXPECT_EQ(changes, (std::vector<std::string>{"Music on", "Music off", "Music off"}));

  // A toggle that can't be interacted with ignores the tap: the value stays off and the count
  // stays at the three changes so far.
  t.SetInteractable(false);
  Tap({200, 200});
  EXPECT_FALSE(t.isOn());
  EXPECT_EQ(changes.size(), 3u);
}

TEST_F(ToggleTest, AGroupKeepsOneOnAndReportsTheOneTurnedOffFirst) {
  // Toggles at canvas x 340, 540 and 740.
  engine::SceneObject& groupObject = Element("ToggleGroup", {540, 960}, {600, 200}, nullptr, false);
  ToggleGroup& group = groupObject.AddComponent<ToggleGroup>();
  Toggle* tg[3];
  for (int i = 0; i < 3; ++i) {
    // The group is 600 x 200 around (540, 960), so its bottom-left corner is (240, 860). Toggle i
    // therefore lies at x = 240 + 100 + 200 * i and y = 860 + 100 = 960, which is where the taps
    // below aim.
    tg[i] = &MakeToggle("Tg_" + std::to_string(i + 1), {100.0f + 200 * i, 100}, &groupObject);
    tg[i]->SetGroup(&group);
  }
  world.Frame(uitest::kFrame);  // the group's first frame: one toggle must be on
  EXPECT_TRUE(tg[0]->isOn());
  // The list has not been cleared since the toggles were made, so this also shows that joining the
  // group with all three off reports nothing. Only the frame turns one on, and it takes the first.
  EXPECT_EQ(changes, (std::vector<std::string>{"Tg_1 on"}));

  changes.clear();
  Tap({540, 960});  // Tg_2
  EXPECT_EQ(changes, (std::vector<std::string>{"Tg_1 off", "Tg_2 on"}));
  EXPECT_EQ(group.ActiveToggles(), (std::vector<Toggle*>{tg[1]}));
  EXPECT_FALSE(tg[0]->graphic()->activeSelf());

  changes.clear();
  Tap({540, 960});        // the one that is on: no switching off
  // A refused change is silent as well: the toggle stays on and the list stays empty.
  tg[1]->SetIsOn(false);  // nor by code
  EXPECT_TRUE(tg[1]->isOn());
  EXPECT_TRUE(changes.empty());

  tg[2]->SetIsOn(true);
  EXPECT_EQ(changes, (std::vector<std::string>{"Tg_2 off", "Tg_3 on"}));

  changes.clear();
  // With this flag set the group accepts having no toggle on, so tapping the active one now turns
  // it off and reports it.
  group.allowSwitchOff = true;
  Tap({740, 960});
  EXPECT_FALSE(group.AnyTogglesOn());
  EXPECT_EQ(changes, (std::vector<std::string>{"Tg_3 off"}));

  // A disabled toggle leaves the group until it is enabled again.
  tg[0]->SetIsOn(true);
  // Tg_1 is on when it leaves, and it keeps that value while Tg_2 is turned on. Had it still been
  // a member, turning on Tg_2 would have switched it off, as in the steps above.
  tg[0]->SetEnabled(false);
  tg[1]->SetIsOn(true);
  EXPECT_TRUE(tg[0]->isOn());
  EXPECT_EQ(group.toggles().size(), 2u);
}

TEST_F(ToggleTest, AuthoredTogglesJoinTheirAncestorsGroup) {
  testsupport::TempAssets assets;
  // Builds the JSON of one toggle node. Its graphic path "Mark" is relative to the toggle and
  // names the child at the end of the node.
  auto tgNode = [](int i, bool on) {
    return R"({"name": "Tg_)" + std::to_string(i) + R"(", "components": [{"type": "RectTransform"}, {"type": "Image"},
        {"type": "Toggle", "group": true, "isOn": )" +
           (on ? std::string("true") : "false") + R"(, "graphic": "Mark"}], "children": [{"name": "Mark"}]})";
  };
  assets.Write("Prefabs/UI/Clothes.prefab", R"({"name": "Clothes", "components": [{"type": "RectTransform"}],
      "children": [{"name": "ToggleGroup", "components": [{"type": "RectTransform"}, {"type": "ToggleGroup"}],
        "children": [)" + tgNode(1, false) + "," +
                                                tgNode(2, true) + "," + tgNode(3, false) + "]}]}");
  // The root has to be set before Instantiate, which is given the prefab's path without its
  // extension.
  world.resources().SetRoots({assets.root()});
  engine::SceneObject* panel = world.Instantiate("Prefabs/UI/Clothes", canvasObject);
  ASSERT_NE(panel, nullptr);
  auto* group = panel->Find("ToggleGroup")->GetComponent<ToggleGroup>();
  // All three have joined as soon as the prefab is instantiated, before any frame. The assertion
  // is fatal because the checks below rely on the group being filled.
  ASSERT_EQ(group->toggles().size(), 3u);
  // Tg_2 is authored as on, so the group's first frame already finds one active and does not turn
  // on Tg_1.
  world.Frame(uitest::kFrame);
  ASSERT_EQ(group->ActiveToggles().size(), 1u);
  EXPECT_EQ(group->ActiveToggles()[0]->object().name(), "Tg_2");
  EXPECT_FALSE(panel->Find("ToggleGroup/Tg_1/Mark")->activeSelf());
  EXPECT_TRUE(panel->Find("ToggleGroup/Tg_2/Mark")->activeSelf());
}

// ---- sliders -------------------------------------------------------------------------------

struct SliderCase {
  const char* label;
  float min, max;
  bool whole;
  // The argument given to SetValue; the fields after it are the expected outcome.
  float set;
  float value, normalized;
  // Whether the listener is called, which depends on the clamped and rounded value differing from
  // the one before, not on the argument.
  bool reported;
};

std::ostream& operator<<(std::ostream& out, const SliderCase& c) { return out << c.label; }

class SliderValues : public uitest::UiTest, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(SliderValues, TheValueIsClampedToTheRangeAndEveryChangeIsReported) {
  const SliderCase& c = GetParam();
  Slider& s = Element("Progress", {540, 960}, {400, 40}).AddComponent<Slider>();
  s.SetMaxValue(c.max);
  s.SetMinValue(c.min);
  s.SetWholeNumbers(c.whole);
  // Each case starts from min. The value is put there silently and the listener is added
  // afterwards, so the list holds only what SetValue causes.
  s.SetValueWithoutNotify(c.min);
  std::vector<float> got;
  s.onValueChanged.AddListener([&](float v) { got.push_back(v); });
  s.SetValue(c.set);
  EXPECT_FLOAT_EQ(s.value(), c.value);
  // The normalized value is (value - min) / (max - min): 12.5 in 10..20 gives 0.25, and 0.25 in
  // the reversed range 1..0 gives -0.75 / -1 = 0.75. The empty range 5..5 has no such quotient and
  // yields 0.
  EXPECT_FLOAT_EQ(s.normalizedValue(), c.normalized);
  EXPECT_EQ(got, c.reported ? std::vector<float>{c.value} : std::vector<float>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, SliderValues,
                         ::testing::Values(SliderCase{"inside the range", 0, 1, false, 0.5f, 0.5f, 0.5f, true},
                                           SliderCase{"above the range", 0, 1, false, 1.7f, 1, 1, true},
                                           SliderCase{"below the range: stays at min", 0, 1, false, -3, 0, 0, false},
                                           SliderCase{"another range", 10, 20, false, 12.5f, 12.5f, 0.25f, true},
                                           SliderCase{"whole numbers round", 0, 10, true, 3.6f, 4, 0.4f, true},
                                           SliderCase{"a reversed range", 1, 0, false, 0.25f, 0.25f, 0.75f, true},
                                           SliderCase{"not a number is ignored", 0, 1, false, std::nanf(""), 0, 0,
                                                      false},
                                           SliderCase{"an empty range", 5, 5, false, 9, 5, 0, false}));

TEST_F(WidgetTest, ASliderDrivesItsFillAndTheRangeChangingMovesTheValue) {
  engine::SceneObject& o = Element("Slider", {540, 960}, {400, 40});  // x 340..740
  // Centred at (200, 20) from the slider's corner with the slider's own size, the area covers it
  // exactly: x 340..740, y 940..980.
  engine::SceneObject& area = Element("FillArea", {200, 20}, {400, 40}, &o, false);
  // With a size delta of zero the fill's rect comes from its anchors alone, so the slider can
  // resize it by moving anchorMax. At 0.25 it is 0.25 * 400 = 100 wide, starting at x 340.
  engine::SceneObject& fill = Element("Fill", {0, 0}, {0, 0}, &area);
  Slider& s = o.AddComponent<Slider>();
  s.SetFillPath("FillArea/Fill");
  std::vector<float> got;
  s.onValueChanged.AddListener([&](float v) { got.push_back(v); });

  s.SetValue(0.25f);
  EXPECT_EQ(RectOf(fill).anchorMax(), (Vec2{0.25f, 1}));
  EXPECT_EQ(RectOf(fill).worldRect(), (engine::ui::Rect{340, 940, 100, 40}));

  // The press lies at (640 - 340) / 400 = 0.75 of the width.
  Tap({640, 960});  // a press three quarters along sets the value there
  EXPECT_FLOAT_EQ(s.value(), 0.75f);
  s.SetInteractable(false);  // a progress bar: presses change nothing
  // On an interactable slider this press would give (400 - 340) / 400 = 0.15.
  Tap({400, 960});
  EXPECT_FLOAT_EQ(s.value(), 0.75f);

  // The value 0.75 is clamped to the new maximum 0.5. That is the end of the range, so the fill's
  // anchor reaches 1.
  s.SetMaxValue(0.5f);  // the value moves into the new range and says so
  EXPECT_EQ(got, (std::vector<float>{0.25f, 0.75f, 0.5f}));
  EXPECT_EQ(RectOf(fill).anchorMax(), (Vec2{1, 1}));
}

TEST_F(WidgetTest, DraggingASliderFollowsThePointer) {
  engine::SceneObject& o = Element("Slider", {540, 960}, {400, 40});
  Slider& s = o.AddComponent<Slider>();
  s.SetDirection(engine::ui::SliderDirection::RightToLeft);
  Queue(engine::PointerPhase::Down, {700, 960});
  Queue(engine::PointerPhase::Move, {600, 960});
  Queue(engine::PointerPhase::Move, {440, 960});
  // One frame delivers all three events in order, and the last move decides the value: 1 - (440 -
  // 340) / 400 = 0.75.
  world.Frame(uitest::kFrame);
  EXPECT_FLOAT_EQ(s.value(), 0.75f) << "right to left: 100 from the left edge is three quarters";
  Queue(engine::PointerPhase::Up, {440, 960});
  world.Frame(uitest::kFrame);
}

// ---- input fields --------------------------------------------------------------------------

struct InputCase {
  const char* label;
  engine::ui::InputContentType type;
  // The limit counts code points, and 0 means no limit.
  int limit;
  const char* typed;
  const char* text;
};

std::ostream& operator<<(std::ostream& out, const InputCase& c) { return out << c.label; }

class InputContent : public uitest::UiTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(InputContent, TypingKeepsWhatTheContentTypeAndLimitAllow) {
  const InputCase& c = GetParam();
  engine::ui::InputField& f = Element("InputLevelIndex", {540, 960}, {400, 100}).AddComponent<engine::ui::InputField>();
  f.SetContentType(c.type);
  f.SetCharacterLimit(c.limit);
  f.Focus();
  f.Type(c.typed);
  EXPECT_EQ(f.text(), c.text);
  f.SetText(c.typed);  // code goes through the same filter
  EXPECT_EQ(f.text(), c.text);
}

// In the code point case "\xc3\xa9" is one character of two bytes, so a limit of 3 keeps five
// bytes. The literal after "\xff" is split because a hex escape would otherwise take in the
// following b as another digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputContent,
    ::testing::Values(InputCase{"standard text", engine::ui::InputContentType::Standard, 0, "Level 7", "Level 7"},
                      InputCase{"no line breaks or control characters", engine::ui::InputContentType::Standard, 0,
                                "a\nb\tc\x7f", "abc"},
                      InputCase{"code points count for the limit", engine::ui::InputContentType::Standard, 3,
                                "\xc3\xa9t\xc3\xa9s", "\xc3\xa9t\xc3\xa9"},
                      InputCase{"bytes that are no UTF-8 stay out", engine::ui::InputContentType::Standard, 0,
                                "a\xff"
                                "b",
                                "ab"},
                      InputCase{"integers: digits and one leading minus", engine::ui::InputContentType::IntegerNumber,
                                0, "-1-2.3x4", "-1234"},
                      InputCase{"integers: a minus after a digit is dropped",
                                engine::ui::InputContentType::IntegerNumber, 0, "7-", "7"},
                      InputCase{"decimals: one dot", engine::ui::InputContentType::DecimalNumber, 0, "3.1.4", "3.14"},
                      InputCase{"a limit of five digits", engine::ui::InputContentType::IntegerNumber, 5, "1234567",
                                "12345"}));

TEST_F(WidgetTest, AnInputFieldShowsItsTextOrPlaceholderAndPlacesTheCaret) {
  engine::SceneObject& o = Element("Input", {540, 960}, {400, 100});
  engine::ui::Text& shown = Element("Text", {200, 50}, {400, 100}, &o, false).AddComponent<engine::ui::Text>();
  shown.SetFontSize(40);
  shown.SetAlignment(engine::ui::TextAlignment::MiddleLeft);
  Element("Placeholder", {200, 50}, {400, 100}, &o, false);
  // The field is given no paths; it finds its text and placeholder among the children, which exist
  // before it is added.
  auto& f = o.AddComponent<engine::ui::InputField>();
  std::vector<std::string> values;
  f.onValueChanged.AddListener([&](const std::string& t) { values.push_back(t); });

  EXPECT_TRUE(f.placeholder()->activeSelf());
  f.Focus();
  f.Type("<b>7");
  EXPECT_EQ(shown.text(), "<b>7");
  EXPECT_FALSE(shown.richText()) << "typed markup shows as typed";
  EXPECT_FALSE(f.placeholder()->activeSelf());
  // 40-unit text: 20 a character, the line 50 high, centred in the 100-high field.
  EXPECT_EQ(f.CaretRect(), (engine::ui::Rect{-200 + 4 * 20, -25, engine::ui::InputField::kCaretWidth, 50}));
  // The caret goes from 4 to 1, just after "<". Typing x there gives "<xb>7" with the caret at 2;
  // the first Backspace removes the x and the second the "<".
  f.MoveCaret(-3);
  EXPECT_EQ(f.caretPosition(), 1u);
  f.Type("x");
  f.Backspace();
  f.Backspace();
  EXPECT_EQ(f.text(), "b>7");
  EXPECT_EQ(values, (std::vector<std::string>{"<b>7", "<xb>7", "<b>7", "b>7"}));
  // Emptying the text silently still brings the placeholder back, while the listener's count stays
  // at four.
  f.SetTextWithoutNotify("");
  EXPECT_TRUE(f.placeholder()->activeSelf());
  EXPECT_EQ(values.size(), 4u);
}

}  // namespace
