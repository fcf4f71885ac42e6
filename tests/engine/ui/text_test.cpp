/*
 * Checks text labels from markup to placed glyph runs. The first tests cover authored fields,
 * defaults and tag removal without a canvas; the next group calls the rich-text parser directly
 * and compares the styled spans it returns. The layout tests put a label on the fixture's canvas
 * and check how text splits into lines and runs, how the block is aligned and wrapped, and when
 * the cached layout is computed again. Their expected numbers come from simple headless metrics,
 * so no font is needed.
 */
#include "engine/ui/text.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/ui/rich_text.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/support/temp_assets.h"

namespace {

using engine::Color;
using engine::Vec2;
using engine::ui::RichSpan;
using engine::ui::Text;
using engine::ui::TextAlignment;

// Also the colour a new Text starts with, which the recompute test relies on: setting it on an
// untouched label changes nothing.
constexpr Color kBase{0, 0, 0, 1};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};

TEST(TextLabels, AuthoredFieldsAndRichTextKeptAsWritten) {
  testsupport::TempAssets assets;
  // JSON "\n" is a line break inside the label's text.
  assets.Write("Prefabs/Title.prefab", R"({ "name": "Title", "children": [ { "name": "LevelTXT", "components": [
      { "type": "Text", "text": "level\n<size=7><color=#000000>51</color></size>", "fontSize": 5,
        "color": "#FF0000", "alignment": "upperRight", "wrap": true, "raycastTarget": true } ] } ] })");
  engine::World world(engine::WorldOptions{.assetRoots = {assets.root()}});
  // This world is built without the UI fixture, so the component types have to be registered
  // before a template that names "Text" is instantiated.
  engine::ui::RegisterTypes(world.types());
  engine::SceneObject* title = world.Instantiate("Prefabs/Title");
  ASSERT_NE(title, nullptr);
  auto* label = title->Find("LevelTXT")->GetComponent<Text>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "level\n<size=7><color=#000000>51</color></size>");
  EXPECT_EQ(label->fontSize(), 5);
  EXPECT_EQ(label->color(), kRed);
  EXPECT_EQ(label->alignment(), TextAlignment::UpperRight);
  EXPECT_TRUE(label->wrap());
  EXPECT_TRUE(label->raycastTarget());
  // The tags go but the line break is kept, as it belongs to the text and not to the markup.
  EXPECT_EQ(label->PlainText(), "level\n51");
}

// One bad enum value rejects the whole template: the caller gets null rather than a label with a
// default alignment, and the log names the field at fault.
TEST(TextLabels, AnUnknownAlignmentMakesTheTemplateLoadAsNothing) {
  testsupport::TempAssets assets;
  assets.Write("Prefabs/Bad.prefab", R"({"name": "Bad", "components": [{"type": "Text", "alignment": "centre"}]})");
  engine::World world(engine::WorldOptions{.assetRoots = {assets.root()}});
  engine::ui::RegisterTypes(world.types());
  // Has to exist before the load, so that the message is captured.
  engine::LogCapture log;
  EXPECT_EQ(world.Instantiate("Prefabs/Bad"), nullptr);
  EXPECT_TRUE(log.Contains("alignment"));
}

TEST(TextLabels, DefaultsOfAnUnauthoredLabel) {
  Text t;
  EXPECT_EQ(t.text(), "");
  EXPECT_EQ(t.fontSize(), 14);
  EXPECT_EQ(t.color(), kBase);
  EXPECT_EQ(t.alignment(), TextAlignment::MiddleCenter);
  EXPECT_TRUE(t.richText());
  EXPECT_FALSE(t.wrap());
  EXPECT_FALSE(t.raycastTarget()) << "labels let pointers through unless authored otherwise";
}

// A tag is dropped only if its name and value are both understood; otherwise it stays visible as
// typed. Tags are judged one at a time: in "<size=x>odd</size>" the opening tag stays, yet the
// closing one is recognised and dropped although it closes nothing.
TEST(TextLabels, PlainTextDropsOnlyRecognisedTags) {
  struct Case {
    const char* text;
    const char* plain;
  };
  const Case cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"<size=12>big</size> small", "big small"},
      {"<color=#FF00FF80>tint</color>", "tint"},
      {"a <b>bold</b> word", "a <b>bold</b> word"},  // unknown tags stay
      {"<size=x>odd</size>", "<size=x>odd"},          // a size that is no number stays
      {"<size=>", "<size=>"},
      {"<color=red>named</color>", "<color=red>named"},  // only hex colours are tags
      {"1 < 2", "1 < 2"},
      {"open <size=3", "open <size=3"},
  };
  for (const Case& c : cases) {
    Text t;
    t.SetText(c.text);
    EXPECT_EQ(t.PlainText(), c.plain) << c.text;
  }
  // With rich text off even a well-formed tag is plain text.
  Text raw;
  raw.SetRichText(false);
  raw.SetText("<size=3>as typed");
  EXPECT_EQ(raw.PlainText(), "<size=3>as typed");
}

// ---- rich-text runs ------------------------------------------------------------------------

struct RunsCase {
  const char* label;
  const char* text;
  // Spans in text order, each with its text, size and colour. Neighbours of equal style must be
  // merged to match.
  std::vector<RichSpan> spans;
};

std::ostream& operator<<(std::ostream& out, const RunsCase& c) { return out << c.label; }

class RichTextRuns : public ::testing::TestWithParam<RunsCase> {};

TEST_P(RichTextRuns, TagsSplitTheTextIntoStyledSpans) {
  const RunsCase& c = GetParam();
  // 14 and kBase are the style in force outside the tags, and the one a closing tag falls back to
  // when nothing of its kind is open.
  EXPECT_EQ(engine::ui::ParseRichText(c.text, 14, kBase), c.spans) << c.text;
}

// Size and colour are tracked apart and need not close in nested order: in
// "<size=20><color=#00FF00>g</size>x" the g is 20 and green, then x drops to 14 but stays green. A
// size of 14 inside base text changes nothing, so "abc" remains one span. The alpha digits 80 are
// 128 in decimal, hence 128 / 255. Tests are named by index because the labels contain spaces and
// punctuation, which test names may not.
INSTANTIATE_TEST_SUITE_P(
    Cases, RichTextRuns,
    ::testing::Values(
        RunsCase{"no text, no spans", "", {}},
        RunsCase{"plain text in the base style", "plain", {{"plain", 14, kBase}}},
        RunsCase{"a size inside", "a<size=20>b</size>c", {{"a", 14, kBase}, {"b", 20, kBase}, {"c", 14, kBase}}},
        RunsCase{"nested styles",
                 "<color=#FF0000>r<size=30>R</size>r</color>",
                 {{"r", 14, kRed}, {"R", 30, kRed}, {"r", 14, kRed}}},
        RunsCase{"closing one style leaves the other open",
                 "<size=20><color=#00FF00>g</size>x",
                 {{"g", 20, kGreen}, {"x", 14, kGreen}}},
        RunsCase{"a colour with alpha", "<color=#FF000080>half", {{"half", 14, Color{1, 0, 0, 128.0f / 255}}}},
        RunsCase{"a closing tag with nothing open is dropped", "</size>free</color>", {{"free", 14, kBase}}},
        RunsCase{"an unclosed tag lasts to the end", "x<size=9>y\nz", {{"x", 14, kBase}, {"y\nz", 9, kBase}}},
        RunsCase{"equal neighbouring styles make one span", "a<size=14>b</size>c", {{"abc", 14, kBase}}},
        RunsCase{"a huge size is capped", "<size=99999999999>big", {{"big", engine::ui::kMaxRichTextSize, kBase}}},
        RunsCase{"a '<' before a tag stays and the tag opens", "<<size=9>x", {{"<", 14, kBase}, {"x", 9, kBase}}},
        RunsCase{"a '>' before the first '<' closes nothing", "a>b<size=9>c", {{"a>b", 14, kBase}, {"c", 9, kBase}}},
        RunsCase{"a '<' with no '>' after it stays, the tags before it hold", "<size=9>a<b<c", {{"a<b<c", 9, kBase}}},
        RunsCase{"unknown markup is text", "<b>x</b><color=red>y", {{"<b>x</b><color=red>y", 14, kBase}}},
        RunsCase{"a bad hex colour is text", "<color=#GG0000>z", {{"<color=#GG0000>z", 14, kBase}}}),
    [](const ::testing::TestParamInfo<RunsCase>& i) { return "Case" + std::to_string(i.index); });

// ---- layout --------------------------------------------------------------------------------

class TextLayoutTest : public uitest::UiTest {
 protected:
  /// A label in a 400 x 200 rectangle centred on the canvas (its local space: -200..200, -100..100).
  Text& Label(const std::string& text, int size = 20) {
    engine::SceneObject& o = Element("Label", {540, 960}, {400, 200}, nullptr, false);
    Text& t = o.AddComponent<Text>();
    t.SetFontSize(size);
    t.SetText(text);
    return t;
  }
};

TEST_F(TextLayoutTest, LinesStackAndRunsSitOnACommonBaseline) {
  // Headless metrics: a code point is size / 2 wide, a line size * 5 / 4 high, ascent = size.
  Text& t = Label("ab\n<size=40>cd</size>e");
  // At size 20 "ab" is 2 * 10 = 20 wide. On the second line "cd" at size 40 takes 40 and "e" at 20
  // adds 10, making 50. The line's height comes from its largest run.
  const engine::ui::TextLayout& l = t.layout();
  ASSERT_EQ(l.lines.size(), 2u);
  ASSERT_EQ(l.runs.size(), 3u);
  EXPECT_EQ(l.runs[0].text, "ab");
  EXPECT_EQ(l.runs[1].text, "cd");
  EXPECT_EQ(l.runs[1].size, 40);
  EXPECT_EQ(l.runs[2].text, "e");

  // The block (25 + 50 high) is centred: line 0 spans y 37.5 .. 12.5, line 1 12.5 .. -37.5.
  EXPECT_EQ(l.lines[0].top, 37.5f);
  EXPECT_EQ(l.lines[0].height, 25);
  EXPECT_EQ(l.lines[0].width, 20);
  // A run's origin is its left end on the baseline, which lies one ascent below the line's top:
  // 37.5 - 20 = 17.5. On the second line the larger run decides, 12.5 - 40 = -27.5, for both runs.
  EXPECT_EQ(l.runs[0].origin, (Vec2{-10, 17.5f}));
  EXPECT_EQ(l.lines[1].height, 50);
  EXPECT_EQ(l.lines[1].width, 50);
  EXPECT_EQ(l.runs[1].origin, (Vec2{-25, -27.5f}));
  EXPECT_EQ(l.runs[2].origin, (Vec2{15, -27.5f})) << "the small run shares the line's baseline";
  // As wide as the widest line and as high as both together, with the corner at the bottom left.
  EXPECT_EQ(l.bounds, (engine::ui::Rect{-25, -37.5f, 50, 75}));
}

// The rectangle runs from -200 to 200 and -100 to 100 around its centre. A 40 x 25 line set to the
// right starts at 200 - 40 = 160; set to the bottom, its top is at -100 + 25 = -75; in the middle,
// at 12.5.
TEST_F(TextLayoutTest, AlignmentPlacesTheBlockInTheRectangle) {
  struct Case {
    TextAlignment align;
    Vec2 lineStart;  // left, top of the one line "abcd" (40 x 25)
  };
  const Case cases[] = {
      {TextAlignment::UpperLeft, {-200, 100}},    {TextAlignment::UpperCenter, {-20, 100}},
      {TextAlignment::MiddleRight, {160, 12.5f}}, {TextAlignment::MiddleCenter, {-20, 12.5f}},
      {TextAlignment::LowerLeft, {-200, -75}},    {TextAlignment::LowerRight, {160, -75}},
  };
  // One label serves for all the cases, so this also shows that a new alignment refreshes a layout
  // already computed.
  Text& t = Label("abcd");
  for (const Case& c : cases) {
    t.SetAlignment(c.align);
    const engine::ui::TextLine& line = t.layout().lines.at(0);
    EXPECT_EQ((Vec2{line.left, line.top}), c.lineStart) << static_cast<int>(c.align);
  }
}

// "one two" is 70 wide, and adding " three" would make it 130, over the limit of 100, so the line
// breaks there. The 21-letter word cannot fit anywhere and is not split.
TEST_F(TextLayoutTest, WrapBreaksBetweenWordsAtTheRectangleWidth) {
  Text& t = Label("one two three fourfivesixseveneight a");  // 10 units a character
  EXPECT_EQ(t.layout().lines.size(), 1u) << "no wrap by default";
  engine::ui::RectTransform::Of(t.object())->SetSizeDelta({100, 200});
  t.SetWrap(true);
  const engine::ui::TextLayout& l = t.layout();
  std::vector<std::string> lines;
  for (const auto& line : l.lines) {
    std::string s;
    // Runs are stored in one flat list and a line refers to its part by first index and count, so
    // the line's text is put together from that slice.
    for (std::size_t r = line.firstRun; r < line.firstRun + line.runCount; ++r) s += l.runs[r].text;
    lines.push_back(s);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"one two", "three", "fourfivesixseveneight", "a"}));
  EXPECT_EQ(l.lines[0].width, 70) << "the space before a break is dropped";
  EXPECT_EQ(l.lines[2].width, 210) << "a word wider than the label keeps a line of its own";
  EXPECT_EQ(t.text(), "one two three fourfivesixseveneight a") << "the text stays as written";
}

// A change of style is no place to break. "go " takes 30 and "BIGs" 60 + 10 = 70, together over
// 80, so the break falls at the space. The second line holds the word as two runs, one for each
// style.
TEST_F(TextLayoutTest, AWordThatChangesStyleWrapsAsOneWord) {
  Text& t = Label("go <size=40>BIG</size>s", 20);
  engine::ui::RectTransform::Of(t.object())->SetSizeDelta({80, 200});
  t.SetWrap(true);
  const engine::ui::TextLayout& l = t.layout();
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_EQ(l.lines[0].runCount, 1u);
  EXPECT_EQ(l.runs[l.lines[1].firstRun].text, "BIG");
  EXPECT_EQ(l.lines[1].runCount, 2u);
}

TEST_F(TextLayoutTest, TheLayoutIsRecomputedOnlyWhenSomethingItDependsOnChanged) {
  Text& t = Label("5");
  t.layout();
  // Taken after the first layout, so the counter covers only what follows.
  const auto n = ui().textLayouts();
  t.layout();
  // Setting the value a label already has must not make its layout stale, nor may a frame passing
  // by.
  t.SetText("5");
  t.SetColor(kBase);
  t.layout();
  world.Frame(uitest::kFrame);
  t.layout();
  EXPECT_EQ(ui().textLayouts(), n);

  t.SetText("4");
  t.layout();
  EXPECT_EQ(ui().textLayouts(), n + 1);
  // The runs carry their colour, so a new colour costs a layout even though nothing moves. With
  // the resize below that makes three since n was taken.
  t.SetColor(kRed);
  EXPECT_EQ(t.layout().runs.at(0).color, kRed);
  engine::ui::RectTransform::Of(t.object())->SetSizeDelta({300, 200});
  t.layout();
  EXPECT_EQ(ui().textLayouts(), n + 3);
}

TEST_F(TextLayoutTest, RealMetricsComeThroughTheSeam) {
  struct Wide final : engine::ui::TextMetrics {
    // Counts bytes, which equal characters for the ASCII text used here. "abc" at size 10 is 30
    // wide, against 3 * 5 = 15 with the headless metrics.
    float Advance(std::string_view s, int size) const override { return static_cast<float>(s.size() * size); }
    float LineHeight(int size) const override { return static_cast<float>(size) * 2; }
    float Ascent(int size) const override { return static_cast<float>(size) * 1.5f; }
  };
  Text& t = Label("abc", 10);
  EXPECT_EQ(t.layout().lines[0].width, 15);
  // The label itself is not touched, so swapping the metrics has to make layouts already computed
  // stale.
  ui().SetMetrics(std::make_shared<Wide>());
  EXPECT_EQ(t.layout().lines[0].width, 30);
  EXPECT_EQ(t.layout().lines[0].height, 20);
  ui().SetMetrics(nullptr);  // back to the headless metrics
  EXPECT_EQ(t.layout().lines[0].width, 15);
}

// Without a RectTransform there is no area to align in, so the default centred alignment places
// the block around (0, 0). At size 4 "ab" is 2 * 2 = 4 wide and its line is 5 high, which gives
// left -2 and top 2.5.
TEST_F(TextLayoutTest, ALabelWithoutARectangleIsLaidOutAroundItsOrigin) {
  engine::SceneObject& o = world.CreateObject("LevelTXT");  // a label in the world
  Text& t = o.AddComponent<Text>();
  t.SetFontSize(4);
  t.SetText("ab");
  EXPECT_EQ(t.layout().lines.at(0).left, -2);
  EXPECT_EQ(t.layout().lines.at(0).top, 2.5f);
}

}  // namespace
