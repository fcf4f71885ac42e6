// Scripts: parsing (every form and every way to be malformed) and playing (when lines run,
// what they check, how a run ends).
#include "orvane/tools/script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "orvane/data/user_manager.h"
#include "orvane/register.h"
#include "orvane/tools/script_run.h"
#include "tests/support/temp_assets.h"
#include "tests/support/touch_surface.h"

namespace Orvane::ScriptTest {

// Built on the first call and then shared by the parsing tests, which only read its syntax. The
// playing tests use a set of their own, because they add actions to it.
const ScriptActions& Actions() {
  static const ScriptActions actions = ScriptActions::Default();
  return actions;
}

// Parses text that is expected to be well formed. On an error it records a test failure and
// returns an empty script, since a fatal assertion cannot be used in a function that returns a
// value; callers therefore check the line count before they index.
Script Parse(const std::string& text) {
  auto parsed = ParseScript(text, Actions().syntax());
  if (const ScriptError* e = std::get_if<ScriptError>(&parsed)) {
    ADD_FAILURE() << "line " << e->line << ": " << e->reason;
    return {};
  }
  return std::get<Script>(parsed);
}

// ---- parsing ----------------------------------------------------------------------------

TEST(ScriptParse, TimesArgumentsQuotesAndComments) {
  const Script s = Parse(
      "# a scripted check\n"
      "\n"
      "0 expect-active Canvas/MainPanel   # trailing comment\n"
      "  3.5\tclick Canvas/MainPanel/StartBtn\r\n"
      "+0.25 drag \"Canvas/Level Panel/List\" 0 -400.5\n"
      "+2 expect-text Canvas/Label Level <color=#FF0000>7</color>  \n"
      "10 expect-text Canvas/Label \"\"\n"
      "10 type Canvas/Input \" 12 # not a comment \\\"x\\\"\\n\"\n"
      "10 reply ShowRewardedAd_1\n"
      "10 key F2\n"
      "10 expect-profile musicValue false\n"
      "11 wait-inactive Canvas/RevivePanel 6\n"
      "11 quit");
  ASSERT_EQ(s.lines.size(), 11u);
  EXPECT_EQ(s.lines[0].number, 3);
  EXPECT_FALSE(s.lines[0].relative);
  EXPECT_EQ(s.lines[0].time, 0);
  EXPECT_EQ(s.lines[0].action, "expect-active");
  EXPECT_EQ(s.lines[0].Str(0), "Canvas/MainPanel");
  // The source kept for messages has lost its trailing comment and the blanks before it.
  EXPECT_EQ(s.lines[0].source, "0 expect-active Canvas/MainPanel");

  // The indentation, the tab after the time and the carriage return at the end have all gone; a
  // path that kept the carriage return would match no object.
  EXPECT_EQ(s.lines[1].time, 3.5);
  EXPECT_EQ(s.lines[1].Str(0), "Canvas/MainPanel/StartBtn");

  // A relative time is stored as the bare offset with a flag. It cannot be resolved while parsing,
  // because it counts from when the line above finishes.
  EXPECT_TRUE(s.lines[2].relative);
  EXPECT_EQ(s.lines[2].time, 0.25);
  EXPECT_EQ(s.lines[2].Str(0), "Canvas/Level Panel/List");
  EXPECT_EQ(s.lines[2].Num(1), 0);
  EXPECT_EQ(s.lines[2].Num(2), -400.5);

  // Unquoted text runs to the end of the line, inner blanks included, while the two trailing
  // blanks are cut.
  EXPECT_EQ(s.lines[3].Str(1), "Level <color=#FF0000>7</color>") << "a '#' inside a word is text";
  // A quoted empty text is an argument that is there; leaving it out altogether is the "missing
  // TEXT" error tested further down.
  EXPECT_EQ(s.lines[4].Str(1), "");
  // Quotes keep the leading blank and the '#', and the escapes for the quote and the newline have
  // been resolved.
  EXPECT_EQ(s.lines[5].Str(1), " 12 # not a comment \"x\"\n");
  EXPECT_EQ(s.lines[6].Str(0), "ShowRewardedAd_1");
  EXPECT_EQ(s.lines[7].Str(0), "F2");
  // A profile value stays text in the parsed line, although the parser has checked that it suits
  // the field.
  EXPECT_EQ(s.lines[8].Str(1), "false");
  EXPECT_EQ(s.lines[9].Num(1), 6);
  EXPECT_EQ(s.lines[10].action, "quit");
  EXPECT_EQ(s.lines[10].number, 13);
}

TEST(ScriptParse, AnEmptyScriptHasNoLines) {
  EXPECT_TRUE(Parse("").lines.empty());
  EXPECT_TRUE(Parse("# nothing\n\n   \n").lines.empty());
}

// A script that must be rejected, with the line to be named, counted from 1.
struct MalformedCase {
  const char* script;
  int line;
  const char* reason;  // a part of the reason
};

// GoogleTest prints a parameter through this operator, so a failing case shows its script instead
// of raw bytes. It has to stay in the type's own namespace to be found.
std::ostream& operator<<(std::ostream& out, const MalformedCase& c) { return out << c.script; }

class ScriptMalformedTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(ScriptMalformedTest, TheFirstBadLineIsReportedWithItsReason) {
  const MalformedCase& c = GetParam();
  auto parsed = ParseScript(c.script, Actions().syntax());
  // get_if gives null when the script was accepted, so the assertion below stops the test before
  // the error is read.
  const ScriptError* e = std::get_if<ScriptError>(&parsed);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->line, c.line);
  EXPECT_NE(e->reason.find(c.reason), std::string::npos) << e->reason;
}

// Times are checked against the latest moment the lines above could end. After "1 quit" and "+2
// quit" that is 3, so 2.5 comes too early. 86000 + 300 + 300 = 86600 passes the bound of 86400 on
// the third line. Waits count at full length: a wait of 86000 from 0 pushes a line written at 1000
// back to 86000, and its own 1000 makes 87000. The recorded inputs report the path of the value at
// fault, such as /1/id for the second event.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptMalformedTest,
    ::testing::Values(
        MalformedCase{"1 clik Canvas/A", 1, "unknown action 'clik'"},
        MalformedCase{"# c\n1 quit\nsoon quit", 3, "not a number of seconds: 'soon'"},
        MalformedCase{"-1 quit", 1, "must not be negative"}, MalformedCase{"+ quit", 1, "not a number of seconds: '+'"},
        MalformedCase{"+-2 quit", 1, "must not be negative"}, MalformedCase{"inf quit", 1, "not a number"},
        MalformedCase{"3.5 quit\n2 quit", 2, "the time 2 comes before the line above (3.5)"},
        MalformedCase{"1 quit\n+2 quit\n2.5 quit", 3, "before the line above (3)"},
        MalformedCase{"4", 1, "missing action"}, MalformedCase{"1 click", 1, "missing PATH"},
        MalformedCase{"1 click A B", 1, "too many arguments"}, MalformedCase{"1 quit now", 1, "too many arguments"},
        MalformedCase{"1 drag A 10", 1, "missing DY"}, MalformedCase{"1 drag A 10 up", 1, "DY is not a number: 'up'"},
        MalformedCase{"1 wait-active A -3", 1, "SECONDS must not be negative"},
        MalformedCase{"1 wait-active A", 1, "missing SECONDS"}, MalformedCase{"1 expect-text A", 1, "missing TEXT"},
        MalformedCase{"1 expect-text A \"x\" y", 1, "nothing may follow the quoted TEXT"},
        MalformedCase{"1 expect-active \"Canvas/A", 1, "not closed"},
        MalformedCase{"1 expect-active \"Canvas\"/A", 1, "a blank must follow a closing quote"},
        MalformedCase{"1 type A \"\\q\"", 1, "unknown escape \\q"},
        MalformedCase{"1 down now", 1, "too many arguments"}, MalformedCase{"1 reply", 1, "missing TEXT"},
        MalformedCase{"1 key Z", 1, "unknown key 'Z'"},
        MalformedCase{"1 expect-profile gold 3", 1, "unknown profile field 'gold'"},
        MalformedCase{"1 expect-profile goldNum many", 1, "whole number"},
        MalformedCase{"1 expect-profile goldNum 99999999999", 1, "whole number"},
        MalformedCase{"1 expect-profile musicValue 1", 1, "true or false"},
        MalformedCase{"1 screenshot", 1, "missing FILE"}, MalformedCase{"\"\" quit", 1, "not a number of seconds: ''"},
        MalformedCase{"\"+\" quit", 1, "not a number of seconds: '+'"},
        // Past a day of game time: a run that would never end for whoever waits on it.
        MalformedCase{"1e308 quit", 1, "the time 1e+308 is past the 86400 s a script may last"},
        MalformedCase{"+0 wait-active Canvas/A 1e9", 1, "SECONDS 1e+09 is past the 86400 s a script may last"},
        MalformedCase{"86000 quit\n+300 quit\n+300 quit", 3, "could last until 86600 s here, past the 86400 s"},
        MalformedCase{"+1e300 quit", 1, "the time 1e+300 is past"},
        MalformedCase{"0 wait-active A 50000\n+0 wait-inactive A 50000", 2, "could last until 100000 s here"},
        MalformedCase{"0 wait-active A 86000\n1000 wait-active A 1000", 2, "could last until 87000 s here"},
        // A recording's inputs are read as every authored number is: finite 32-bit, ids in range.
        MalformedCase{R"(0.1 inputs [{"pointer":"down","x":1e39,"y":-1e39,"id":4294967297}])", 1,
                      "/0/id: integer out of range"},
        MalformedCase{R"(0.1 inputs [{"pointer":"down","x":1e39,"y":2,"id":0}])", 1, "/0/x: "},
        MalformedCase{R"(0.1 inputs [{"pointer":"down","x":1,"y":-1e39,"id":0}])", 1, "/0/y: "},
        MalformedCase{
            "0 quit\n"
            R"(0.1 inputs [{"pointer":"up","x":1,"y":2,"id":0},{"pointer":"up","x":1,"y":2,"id":4294967297}])",
            2, "/1/id: "},
        MalformedCase{R"(0.1 inputs [{"pointer":"move","x":1,"y":2,"id":0.5}])", 1, "/0/id: "},
        MalformedCase{R"(0.1 inputs [{"pointer":"move","x":"1","y":2,"id":0}])", 1, "/0/x: "},
        MalformedCase{R"(0.1 inputs [{"pointer":"move","x":1,"y":2}])", 1, "a pointer event has"},
        MalformedCase{R"(0.1 inputs [{"pointer":"move","x":1,"y":2,"id":0,"z":3}])", 1, "/0/z: "},
        MalformedCase{R"(0.1 inputs [{"message":{"object":"SDKManager","method":"FormAndroid","text":7}}])", 1,
                      "/0/message/text: "}));

// Up to the bound a script is read: at the day itself, and after a wait that may last until then.
TEST(ScriptParse, TimesUpToADayAreRead) {
  // Each of these can last until exactly 86400: written outright, after a wait that ends earlier,
  // as 43200 + 43200, and as 86399 + 1. The bound itself is therefore allowed.
  for (const char* text : {"86400 quit", "0 wait-active A 86000\n86400 quit",
                           "0 wait-active A 43200\n+0 wait-active A 43200", "86399 wait-active A 1\n86400 quit"}) {
    auto parsed = ParseScript(text, Actions().syntax());
    // The error is fetched only if the check fails, because GoogleTest evaluates the streamed
    // message on failure alone. For an accepted script std::get would throw.
    EXPECT_TRUE(std::holds_alternative<Script>(parsed)) << text << ": " << std::get<ScriptError>(parsed).reason;
  }
}

// ---- playing ----------------------------------------------------------------------------

constexpr float kFrame = 1.0f / 60.0f;

// Plays scripts against a small world made by hand. The parser and the player use the same
// `actions`, so an action added by a test can be written in its scripts at once.
class ScriptRunTest : public ::testing::Test {
 protected:
  ScriptRunTest() : world({.assetRoots = {assets.root()}, .dataDir = data.root()}) {
    RegisterTypes(world.types());
    engine::SceneObject& canvas = world.CreateObject("Canvas");
    canvas.SetTag("Canvas");
    // The label carries a size tag so that expect-text can be tried both with the markup and with
    // the plain words.
    world.CreateObject("Label", &canvas).AddComponent<engine::ui::Text>().SetText("Gold <size=40>12</size>");
    world.CreateObject("Off", &canvas).SetActive(false);
    // "mark" notes when it runs; "hold N" stays pending for N runs.
    actions.Add("mark", {}, [this](ScriptContext& c) {
      // Records the script's clock at the moment the line runs; most tests read their timing from
      // this list. Other tests push counts or flags into it instead.
      marks.push_back(c.now());
      return StepResult::Done();
    });
    // `calls` is the number of earlier runs of this line. For "hold 30" the runs with calls 0 to
    // 28 are pending and the one with 29 finishes, which is 29 frames after the first.
    actions.Add("hold", {{{ScriptArgKind::Number, "RUNS"}}}, [](ScriptContext& c) {
      return c.calls + 1 < c.line.Num(0) ? StepResult::Pending() : StepResult::Done();
    });
  }

  /// Plays `text` to its end (or `maxFrames`); the number of frames played.
  int Play(const std::string& text, int maxFrames = 100000) {
    auto parsed = ParseScript(text, actions.syntax());
    // A script that does not parse is reported and 0 is returned. `run` then still holds the
    // previous run, or nothing when there was none.
    if (const ScriptError* e = std::get_if<ScriptError>(&parsed)) {
      ADD_FAILURE() << e->line << ": " << e->reason;
      return 0;
    }
    // A test may call this several times. The world, `marks` and `events` are carried over and the
    // clock is not set back, so in a later call an early time such as 0.1 has already passed and
    // its line runs on the first frame.
    run = std::make_unique<ScriptRun>(world, std::get<Script>(parsed), actions, events);
    int frames = 0;
    while (!run->finished() && frames < maxFrames) {
      // The frame comes first and the script's update second, so a line sees the finished frame,
      // and what it queues is delivered by the next one.
      world.Frame(kFrame);
      ++frames;
      run->Update();
    }
    return frames;
  }
  /// The frame end at or after `t`: what a line at time `t` sees as its start.
  static double FrameEndAtOrAfter(double t) {
    // Adds frames one at a time, as the world does, instead of rounding the quotient. For t = 0.5
    // that gives 30 frames. The small tolerance keeps a sum that falls short by rounding from
    // costing one more frame.
    double now = 0;
    while (now + 1e-9 < t) now += kFrame;
    return now;
  }

  // The folders come before the world that reads them, and the run comes last, so it is destroyed
  // before the world, actions and stream it was built with.
  testsupport::TempAssets assets;
  testsupport::TempAssets data;
  engine::World world;
  ScriptActions actions = ScriptActions::Default();
  std::vector<double> marks;
  // Set by the "arm" action and read by a component in the wait test.
  bool armed = false;
  std::ostringstream events;
  std::unique_ptr<ScriptRun> run;
};

TEST_F(ScriptRunTest, LinesRunAtTheirTimeAndRelativeLinesAfterTheLineAboveFinished) {
  Play(
      "0 mark\n"
      "0.5 mark\n"
      "+0.5 mark\n"
      "1.2 hold 30\n"  // finishes 29 frames after it started
      "1.3 mark\n"     // due during the hold: runs as soon as it ends
      "+0.25 mark\n"
      "+0 mark\n");
  // Seven lines but six marks, because the hold records nothing.
  ASSERT_EQ(marks.size(), 6u);
  EXPECT_NEAR(marks[0], kFrame, 1e-6) << "nothing runs before the first frame";
  EXPECT_NEAR(marks[1], FrameEndAtOrAfter(0.5), 1e-6);
  EXPECT_NEAR(marks[2], FrameEndAtOrAfter(1.0), 1e-6);
  // The hold starts at 1.2 s and ends 29 frames later, at about 1.68 s. The line written for 1.3 s
  // has been due since the middle of it and runs in that same frame.
  const double held = FrameEndAtOrAfter(1.2) + 29 * kFrame;
  EXPECT_NEAR(marks[3], held, 1e-6);
  // The offset counts from when the line above really ran, about 1.68 s, and not from its written
  // time of 1.3 s, so this mark falls near 1.93 s.
  EXPECT_NEAR(marks[4], FrameEndAtOrAfter(held + 0.25), 1e-6);
  // An offset of zero lets the next line run in the same update, without a frame in between.
  EXPECT_NEAR(marks[5], marks[4], 1e-9);
  EXPECT_EQ(run->exitCode(), 0);
  EXPECT_NE(events.str().find(R"("event":"result","result":"pass")"), std::string::npos);
}

TEST_F(ScriptRunTest, ChecksHoldOrFailWithWhatWasExpectedAndFound) {
  struct Case {
    const char* line;
    bool holds;
    const char* expected;
    const char* found;
  };
  // A missing object fails expect-active but satisfies expect-inactive. A text may be given with
  // or without its markup, and a mismatch reports the label's full text with the tags.
  const Case cases[] = {
      {"expect-active Canvas/Label", true, "", ""},
      {"expect-active Canvas/Off", false, "Canvas/Off active", "inactive"},
      {"expect-active Canvas/Nope", false, "Canvas/Nope active", "no such object"},
      {"expect-active Canvas/Off/Child", false, "Canvas/Off/Child active", "no such object"},
      {"expect-active Canvas//Label/", true, "", ""},  // empty segments stay, as in every slash path
      {"expect-inactive Canvas/Off", true, "", ""},
      {"expect-inactive Canvas/Nope", true, "", ""},
      {"expect-inactive Canvas/Label", false, "Canvas/Label inactive", "active"},
      {"expect-text Canvas/Label Gold 12", true, "", ""},
      {"expect-text Canvas/Label Gold <size=40>12</size>", true, "", ""},
      {"expect-text Canvas/Label Gold 13", false, "\"Gold 13\"", "\"Gold <size=40>12</size>\""},
      {"expect-text Canvas/Off 1", false, "\"1\"", "no text label on Canvas/Off"},
      {"expect-text Canvas/Nope 1", false, "\"1\"", "no such object"},
      {"expect-profile goldNum 0", true, "", ""},
      {"expect-profile musicValue true", true, "", ""},
      {"expect-profile curLevel 2", false, "curLevel 2", "curLevel 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The comment makes the checked line number 2, and the mark after it shows whether the run
    // went on.
    Play(std::string("# check\n0.1 ") + c.line + "\n0.2 mark");
    if (c.holds) {
      EXPECT_EQ(run->exitCode(), 0);
      EXPECT_FALSE(run->failure());
    } else {
      EXPECT_EQ(run->exitCode(), 1);
      // Asserted and not merely expected, since the lines below read the failure's fields.
      ASSERT_TRUE(run->failure());
      EXPECT_EQ(run->failure()->line, 2);
      EXPECT_EQ(run->failure()->source, std::string("0.1 ") + c.line);
      EXPECT_EQ(run->failure()->expected, c.expected);
      EXPECT_EQ(run->failure()->found, c.found);
    }
  }
  // Marks pile up over the cases, one for each check that held, so their number must equal the
  // number of such cases.
  const auto held = std::count_if(std::begin(cases), std::end(cases), [](const Case& c) { return c.holds; });
  EXPECT_EQ(marks.size(), static_cast<std::size_t>(held)) << "a failed line ends the run: the line after it never runs";
}

TEST_F(ScriptRunTest, AWaitHoldsAsSoonAsItsConditionDoesAndFailsAfterItsSeconds) {
  // Looked up through its parent while it is still inactive; the pointer is handed to the
  // component below.
  engine::SceneObject* off = world.Find("Canvas")->Find("Off");
  // The game turns it on at 2 s, once armed by the first line.
  actions.Add("arm", {}, [this](ScriptContext&) {
    armed = true;
    return StepResult::Done();
  });
  // Plays the part of the game: a component that switches its target on during its own update. It
  // gets pointers because it cannot reach the fixture's members itself.
  struct Turner : engine::Component {
    engine::SceneObject* target = nullptr;
    bool* armed = nullptr;
    void OnUpdate() override {
      if (*armed && world().time().time >= 2) target->SetActive(true);
    }
  };
  Turner& turner = world.CreateObject("Turner").AddComponent<Turner>();
  turner.target = off;
  turner.armed = &armed;

  // The wait begins at 0.5 s and could last until 3.5 s, but its condition becomes true at 2 s, so
  // the mark must come there and not at the end of the allowance.
  Play("0.5 arm\n0.5 wait-active Canvas/Off 3\n+0 mark");
  EXPECT_EQ(run->exitCode(), 0);
  ASSERT_EQ(marks.size(), 1u);
  // The object is switched on inside the frame and the script looks after it, so the wait ends in
  // the very frame that ends at 2 s.
  EXPECT_NEAR(marks[0], FrameEndAtOrAfter(2), 1e-6);

  // Its time has passed: the wait starts after the first frame of this run.
  const double start = world.time().time + kFrame;
  Play("0.1 wait-inactive Canvas/Label 1.5\n+0 mark");
  EXPECT_EQ(run->exitCode(), 1);
  EXPECT_EQ(run->failure()->expected, "Canvas/Label inactive within 1.5 s");
  EXPECT_EQ(run->failure()->found, "still active");
  // The wait fails at the first frame end that is at least 1.5 s after its start, hence less than
  // one frame late.
  EXPECT_GE(world.time().time, start + 1.5 - 1e-6);
  EXPECT_LT(world.time().time, start + 1.5 + kFrame);
  // The single mark is the one from the first script; the line after the failed wait did not run.
  EXPECT_EQ(marks.size(), 1u);
}

TEST_F(ScriptRunTest, InputLinesFinishOnceTheNextFrameDeliveredThem) {
  // Stands in for the object that receives replies from the platform, and notes what arrived and
  // when.
  struct Host : engine::Component {
    std::vector<std::string> replies;
    double at = -1;
    bool keyA = false;
    void FormAndroid(std::string tag) {
      replies.push_back(tag);
      at = world().time().time;
    }
    // GetKeyDown holds just for the frame of the press, so the flag is kept once it has been set.
    void OnUpdate() override { keyA = keyA || world().input().GetKeyDown(engine::Key::A); }
  };
  // Registering the method under its name, on an object called SDKManager, is what lets the reply
  // find it.
  world.types().Register<Host>("TestHost").Method("FormAndroid", &Host::FormAndroid);
  Host& host = world.CreateObject("SDKManager").AddComponent<Host>();

  Play("1 reply ShowRewardedAd_1\n+0 mark\n+0 key A\n+0 mark");
  // The whole list is compared, so a reply delivered twice would fail as well.
  ASSERT_EQ(host.replies, std::vector<std::string>{"ShowRewardedAd_1"});
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_NEAR(host.at, FrameEndAtOrAfter(1) + kFrame, 1e-6) << "delivered in the frame after the line";
  EXPECT_NEAR(marks[0], host.at, 1e-9) << "the line after the reply sees it delivered";
  EXPECT_TRUE(host.keyA);
  // The key takes one frame of its own, just as the reply did, before the line after it may run.
  EXPECT_NEAR(marks[1], marks[0] + kFrame, 1e-6);
}

TEST_F(ScriptRunTest, QuitEndsTheRunWithEveryLineHeld) {
  // The last two lines would cost another five seconds and then fail. Quitting at 1 s takes about
  // 60 frames, so the bound of 70 shows that the run did not wait for them.
  const int frames = Play("0.5 mark\n1 quit\n5 mark\n6 expect-active Canvas/Nope");
  EXPECT_EQ(run->exitCode(), 0);
  EXPECT_EQ(marks.size(), 1u);
  EXPECT_NEAR(world.time().time, FrameEndAtOrAfter(1), 1e-6);
  EXPECT_LT(frames, 70);
}

// A script counts the frames' own seconds: under a pause (time scale 0) and in slow motion its
// lines come at the same frames as at full speed, while game time stands or crawls.
TEST_F(ScriptRunTest, LinesCountTheFramesSecondsWhateverTheTimeScale) {
  // Changes the game's speed from inside the script, so that the same run goes through a pause,
  // slow motion and full speed.
  actions.Add("scale", {{{ScriptArgKind::Number, "SCALE"}}}, [](ScriptContext& c) {
    c.world.time().timeScale = static_cast<float>(c.line.Num(0));
    return StepResult::Done();
  });
  Play("0.5 scale 0\n+2 mark\n+0 scale 0.1\n+1 mark\n+0 scale 1\n+1 mark");
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_NEAR(marks[0], FrameEndAtOrAfter(2.5), 1e-6) << "two seconds of frames under the pause";
  EXPECT_NEAR(marks[1], marks[0] + 1, 1e-6);
  EXPECT_NEAR(marks[2], marks[1] + 1, 1e-6);
  // Game time adds up to half a second at full speed, nothing for the two seconds of pause, 0.1
  // for the slowed second and 1 for the last: 1.6 s in all. The tolerance leaves room for a few
  // frames at the changes.
  EXPECT_NEAR(world.time().time, 0.5 + 0.1 + 1, 0.05) << "game time: none paused, a tenth slowed";
}

// The game asked to end (its quit question answered yes): the session is over there. A line
// still to run fails, and so does one still waiting; a last "quit" line (a recording's) holds.
TEST_F(ScriptRunTest, AGameThatQuitEndsTheRun) {
  // Raises the quit request from within a line, so the following line meets a game that is already
  // over in the same frame.
  actions.Add("leave", {}, [](ScriptContext& c) {
    c.world.platform().quitRequested = true;
    return StepResult::Done();
  });
  struct Leaver : engine::Component {  // the game quitting at 1 s, while a line waits
    void OnUpdate() override {
      if (world().time().time >= 1) world().platform().quitRequested = true;
    }
  };
  struct Case {
    const char* script;
    int failedLine;  // 0: the run holds
    bool leaver = false;
  };
  const Case cases[] = {{"0.5 leave\n+0 mark\n", 2},
                        {"0.5 leave\n3 mark\n", 2},
                        {"0.5 wait-active Canvas/Off 3\n+0 mark\n", 1, true},
                        {"0.5 leave\n+0 quit\n+0 mark\n", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // The request stays set on the platform after a run, so it has to be cleared or the next case
    // would begin with a game that is already over.
    world.platform().quitRequested = false;
    engine::SceneObject* leaver = c.leaver ? &world.CreateObject("Leaver") : nullptr;
    if (leaver) leaver->AddComponent<Leaver>();
    const int frames = Play(c.script);
    // Its update would raise the request again on the next frame, so it must be gone before the
    // following case starts.
    if (leaver) world.Destroy(*leaver);
    // Waiting for the line at 3 s or for the end of the wait would take many more frames, so a low
    // count shows that the run ended early.
    EXPECT_LT(frames, 70) << "no waiting on a game that is over";
    EXPECT_TRUE(marks.empty());
    if (c.failedLine == 0) {
      EXPECT_EQ(run->exitCode(), 0);
      continue;
    }
    EXPECT_EQ(run->exitCode(), 1);
    ASSERT_TRUE(run->failure());
    EXPECT_EQ(run->failure()->line, c.failedLine);
    EXPECT_EQ(run->failure()->expected, "the game still running");
    EXPECT_EQ(run->failure()->found, "the game quit");
  }
}

TEST_F(ScriptRunTest, TheResultLineTellsTheFailure) {
  Play("0.25 expect-active Canvas/Off");
  const std::string out = events.str();
  // Compared as raw text, which also fixes the order of the fields: event, result, line, expected,
  // found.
  EXPECT_NE(out.find(R"("event":"result","result":"fail","line":1,"expected":"Canvas/Off active","found":"inactive")"),
            std::string::npos)
      << out;
}

// ---- pointer actions: through the UI event system ---------------------------------------

// Canvas units are screen pixels here (headless: the reference size). Elements are anchored at
// the canvas's bottom-left corner, positions are their centres.
constexpr const char* kWidgets = R"({"roots": [
  {"name": "Canvas", "tag": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Btn", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [200, 100], "anchoredPosition": [200, 1700]},
      {"type": "Image"}, {"type": "Button"}],
     "children": [{"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "Go", "raycastTarget": true}]}]},
    {"name": "Locked", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [200, 100], "anchoredPosition": [500, 1700]},
      {"type": "Image"}, {"type": "Button", "interactable": false}]},
    {"name": "Off", "active": false, "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [200, 100], "anchoredPosition": [800, 1700]},
      {"type": "Image"}, {"type": "Button"}]},
    {"name": "Under", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [200, 100], "anchoredPosition": [200, 1500]},
      {"type": "Image"}, {"type": "Button"}]},
    {"name": "Cover", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [300, 300], "anchoredPosition": [200, 1500]},
      {"type": "Image", "color": [0, 0, 0, 0]}]},
    {"name": "Clip", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [100, 100], "anchoredPosition": [800, 1400]},
      {"type": "Image"}, {"type": "Mask"}],
     "children": [{"name": "Outside", "components": [
       {"type": "RectTransform", "sizeDelta": [80, 80], "anchoredPosition": [150, 0]}, {"type": "Image"}, {"type": "Button"}]}]},
    {"name": "Field", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [400, 100], "anchoredPosition": [540, 1100]},
      {"type": "Image"}, {"type": "InputField", "contentType": "integerNumber"}],
     "children": [{"name": "Text", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
    {"name": "List", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [400, 600], "anchoredPosition": [540, 500]},
      {"type": "Image"}, {"type": "ScrollRect", "content": "Content", "horizontal": false, "inertia": false}],
     "children": [{"name": "Content", "components": [
       {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 3000]}]}]}
  ]}]})";

/// Counts the touches no UI element takes, as the game's touch surface does.
using TouchCounter = testsupport::TouchSurface;

// Adds real widgets to the playing fixture. Clicks that reach a button go into `clicks` by name,
// and touches that no widget takes are counted by `touches`, so a test can tell where a touch
// ended up.
class ScriptPointerTest : public ScriptRunTest {
 protected:
  ScriptPointerTest() {
    assets.Write("Scenes/Widgets.scene", kWidgets);
    EXPECT_TRUE(world.LoadScene("Scenes/Widgets"));  // in place of the plain canvas
    touches = &world.CreateObject("Touch").AddComponent<TouchCounter>();
    // Buttons that must not react are listened to as well, so a click that slips through to a
    // locked, covered or masked one shows up in the list.
    for (const char* name : {"Btn", "Locked", "Under", "Clip/Outside"})
      Find(name).GetComponent<engine::ui::Button>()->onClick.AddListener([this, name] { clicks.push_back(name); });
  }
  // Paths are relative to the canvas, unlike those in the scripts, which begin with it. The object
  // must exist, since the result is dereferenced unchecked; an inactive one can be found too.
  engine::SceneObject& Find(const std::string& path) { return *world.Find("Canvas")->Find(path); }

  // Points at a component that belongs to the world, so there is nothing to delete here.
  TouchCounter* touches = nullptr;
  std::vector<std::string> clicks;
};

TEST_F(ScriptPointerTest, AClickGoesDownAndUpAtTheTargetsCentreAndTheNextLineSeesIt) {
  // Stores how many clicks had arrived when the line ran. The values 1 and 2 below show that a
  // click is complete before the next line starts.
  actions.Add("count", {}, [this](ScriptContext&) {
    marks.push_back(static_cast<double>(clicks.size()));
    return StepResult::Done();
  });
  // The second click aims at the label inside the button. That text takes touches itself, so it is
  // what gets hit.
  Play("0.1 click Canvas/Btn\n+0 count\n+0 click Canvas/Btn/Label\n+0 count");
  EXPECT_EQ(run->exitCode(), 0) << (run->failure() ? run->failure()->found : "");
  EXPECT_EQ(clicks, (std::vector<std::string>{"Btn", "Btn"})) << "a hit child bubbles to its button";
  EXPECT_EQ(marks, (std::vector<double>{1, 2}));
  EXPECT_EQ(touches->downs, 0) << "a click on a button never reaches the game";
}

TEST_F(ScriptPointerTest, AClickThatWouldNotReachItsTargetFailsAndIsNeverClickedAround) {
  struct Case {
    const char* path;
    const char* found;
  };
  // One case for each obstacle. The cover is fully transparent and still blocks, because its image
  // takes the touch whatever its colour.
  const Case cases[] = {
      {"Canvas/Locked", "Canvas/Locked is not interactable"},
      {"Canvas/Off", "Canvas/Off is not active"},
      {"Canvas/Under", "Canvas/Under is covered by 'Canvas/Cover'"},
      {"Canvas/Clip/Outside", "Canvas/Clip/Outside is outside its mask"},
      {"Canvas/Missing", "no such object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Play(std::string("0 click ") + c.path);
    ASSERT_TRUE(run->failure());
    EXPECT_EQ(run->failure()->expected, std::string("a click on ") + c.path);
    EXPECT_EQ(run->failure()->found, c.found);
    // Input is delivered in the frame after the line, so a click queued despite the failure would
    // appear in the checks below after this extra frame.
    world.Frame(kFrame);  // nothing was queued for it
  }
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(touches->downs, 0);
}

// A tap is a click the widget may refuse: it reaches a button that is not interactable (which
// then does nothing, and the handlers beside it hear it), and fails as a click does otherwise.
TEST_F(ScriptPointerTest, ATapReachesAWidgetThatRefusesItAndNothingElse) {
  // Sits on the same object as the locked button and counts the clicks that arrive there, which
  // the button's own listener cannot show.
  struct Heard : engine::Component, engine::PointerClickHandler {
    int taps = 0;
    void OnPointerClick(const engine::PointerEventData&) override { ++taps; }
  };
  Heard& heard = Find("Locked").AddComponent<Heard>();
  Play("0.1 tap Canvas/Locked\n+0 tap Canvas/Btn");
  EXPECT_EQ(run->exitCode(), 0) << (run->failure() ? run->failure()->found : "");
  EXPECT_EQ(heard.taps, 1) << "the refused tap reached the widget";
  EXPECT_EQ(clicks, std::vector<std::string>{"Btn"}) << "the locked button did nothing with it";
  // Being refused by the widget is the sole thing a tap tolerates: an inactive target or a covered
  // one still fails.
  for (const char* path : {"Canvas/Off", "Canvas/Under"}) {
    Play(std::string("0 tap ") + path);
    ASSERT_TRUE(run->failure()) << path;
    EXPECT_EQ(run->failure()->expected, std::string("a tap on ") + path);
  }
  EXPECT_EQ(heard.taps, 1);
}

TEST_F(ScriptPointerTest, DownAndUpTouchTheGameScreenOutsideEveryElement) {
  // A touch without a target goes to a spot where no widget is, so the touch surface gets both
  // halves.
  Play("0.1 down\n+0.5 up");
  EXPECT_EQ(run->exitCode(), 0);
  EXPECT_EQ(touches->downs, 1);
  EXPECT_EQ(touches->ups, 1);
  EXPECT_TRUE(clicks.empty());

  // The finger was lifted by the script before, so there is nothing left to lift.
  Play("0 up");
  ASSERT_TRUE(run->failure());
  EXPECT_EQ(run->failure()->found, "no finger down");
  // The first line succeeds and the second fails, which leaves the finger down when this run ends.
  Play("0 down\n+0 down");
  ASSERT_TRUE(run->failure());
  EXPECT_EQ(run->failure()->line, 2);
  EXPECT_EQ(run->failure()->found, "a finger already down");
  // A click may come while the game is held: it is another finger.
  Play("0 click Canvas/Btn\n+0 up");
  EXPECT_EQ(run->exitCode(), 0);
  EXPECT_EQ(clicks, std::vector<std::string>{"Btn"});
  // One down came from the first script and one from the script that failed on its second line.
  // That finger outlived its run and was lifted by the "up" of the next, which makes two ups as
  // well.
  EXPECT_EQ(touches->downs, 2);
  EXPECT_EQ(touches->ups, 2);
}

// down-at puts the game's finger down where an element is: on the element when it takes the
// touch, on the game screen when nothing does there (here: outside a mask).
TEST_F(ScriptPointerTest, DownAtTouchesWhatTakesTheTouchAtTheElementsCentre) {
  // The finger goes down on the button but is lifted at another place, and a click needs both on
  // the same element.
  Play("0.1 down-at Canvas/Btn\n+0.2 up");
  EXPECT_EQ(run->exitCode(), 0);
  EXPECT_EQ(touches->downs, 0) << "the button took it";
  EXPECT_TRUE(clicks.empty()) << "lifted elsewhere";
  // The mask reaches 50 units from its centre, while this child is centred 150 to the right and 80
  // wide, so it begins at 110. Nothing visible is there to take the touch.
  Play("0 down-at Canvas/Clip/Outside\n+0 up");
  EXPECT_EQ(run->exitCode(), 0);
  EXPECT_EQ(touches->downs, 1) << "masked out: the game's";
  EXPECT_EQ(touches->ups, 1);
  // The element is needed for its position, so one that is inactive or missing fails before a
  // finger goes down.
  for (const auto& [path, found] : {std::pair{"Canvas/Off", "inactive"}, {"Canvas/Missing", "no such object"}}) {
    Play(std::string("0 down-at ") + path);
    ASSERT_TRUE(run->failure());
    EXPECT_EQ(run->failure()->found, found);
  }
}

// A finger can always be lifted, also when a pop-up has come over the whole screen meanwhile.
TEST_F(ScriptPointerTest, UpLiftsTheFingerWhereverTheUiCoversTheScreen) {
  actions.Add("cover", {}, [this](ScriptContext&) {
    engine::SceneObject& cover = world.CreateObject("FullCover", world.Find("Canvas"));
    auto& rect = cover.AddComponent<engine::ui::RectTransform>();
    // Anchors at opposite corners with a size delta of zero stretch the rectangle over the whole
    // canvas, so no free spot is left on the screen.
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetSizeDelta({0, 0});
    cover.AddComponent<engine::ui::Image>();
    return StepResult::Done();
  });
  Play("0 down\n+0 cover\n+0.1 up");
  EXPECT_EQ(run->exitCode(), 0) << (run->failure() ? run->failure()->found : "");
  EXPECT_EQ(touches->downs, 1);
  // The surface that took the down also gets the up, although by now an image lies over it.
  EXPECT_EQ(touches->ups, 1);
}

// Buttons inside the list's content (3000 high in a view of 600): one in view, one 2500 down.
class ScriptScrollTest : public ScriptPointerTest {
 protected:
  ScriptScrollTest() {
    // Both hang from the top edge of the content by their centres, so y is the distance below that
    // edge: 100 is inside the view of 600 and 2500 is far outside it.
    for (const auto& [name, y] : {std::pair{"Near", -100.0f}, {"Far", -2500.0f}}) {
      engine::SceneObject& o = world.CreateObject(name, &Find("List/Content"));
      auto& rect = o.AddComponent<engine::ui::RectTransform>();
      rect.SetAnchors({0.5f, 1}, {0.5f, 1});
      rect.SetSizeDelta({200, 100});
      rect.SetAnchoredPosition({0, y});
      o.AddComponent<engine::ui::Image>();
      o.AddComponent<engine::ui::Button>().onClick.AddListener(
          [this, name = std::string(name)] { clicks.push_back(name); });
    }
    // Pushes 1 when the far button lies wholly inside the list's view and 0 otherwise. The two
    // rectangles intersect to the button itself only if no part of it sticks out.
    actions.Add("far-shown", {}, [this](ScriptContext&) {
      const engine::ui::Rect view = engine::ui::RectTransform::Of(Find("List"))->worldRect();
      const engine::ui::Rect far = engine::ui::RectTransform::Of(Find("List/Content/Far"))->worldRect();
      marks.push_back(view.Intersection(far) == far ? 1 : 0);
      return StepResult::Done();
    });
  }
  // The content is anchored at the top of the list, so this value grows as the content moves up
  // and lower entries come into view.
  float ContentY() { return engine::ui::RectTransform::Of(Find("List/Content"))->anchoredPosition().y; }
};

TEST_F(ScriptScrollTest, AClickOnAnElementOutOfViewScrollsItIntoViewFirst) {
  const float before = ContentY();
  Play("0 click Canvas/List/Content/Near\n+0 mark\n+0 click Canvas/List/Content/Far\n+0 far-shown");
  EXPECT_EQ(run->exitCode(), 0) << (run->failure() ? run->failure()->found : "");
  EXPECT_EQ(clicks, (std::vector<std::string>{"Near", "Far"}));
  ASSERT_EQ(marks.size(), 2u);
  // Two frames: one in which the click line runs and one that delivers the click. Scrolling would
  // have added more.
  EXPECT_NEAR(marks[0], 2 * kFrame, 1e-6) << "one in view is clicked at once: no scrolling";
  EXPECT_EQ(marks[1], 1) << "the far one shown whole";
  // The button's lower edge is 2500 + 50 = 2550 below the top of the content. With a view of 600,
  // the content has to rise by at least 1950 to show it whole.
  EXPECT_GT(ContentY() - before, 1900) << "the content moved up";
  EXPECT_EQ(touches->downs, 0);
}

TEST_F(ScriptScrollTest, ScrollToShowsTheElementOrSaysWhyNot) {
  // The second scroll-to goes the other way, back up to the near button, so both directions are
  // covered.
  Play("0 scroll-to Canvas/List/Content/Far\n+0 far-shown\n+0 scroll-to Canvas/List/Content/Near");
  EXPECT_EQ(run->exitCode(), 0) << (run->failure() ? run->failure()->found : "");
  EXPECT_EQ(marks, std::vector<double>{1});
  EXPECT_TRUE(clicks.empty()) << "scrolling clicks nothing";
  struct Case {
    const char* path;
    const char* found;
  };
  // An element that is present and active can still fail: the plain button has no scroll view
  // above it that could move.
  for (const Case& c : {Case{"Canvas/List/Content/Nowhere", "no such object"},
                        Case{"Canvas/Btn", "it is in no scroll view"}, Case{"Canvas/Off", "inactive"}}) {
    SCOPED_TRACE(c.path);
    Play(std::string("0 scroll-to ") + c.path);
    ASSERT_TRUE(run->failure());
    EXPECT_EQ(run->failure()->found, c.found);
  }
}

TEST_F(ScriptPointerTest, ADragMovesTheScrollViewsContentByTheDistanceInCanvasUnits) {
  // A reference into the loaded scene, so the position read after the drag is the live one.
  engine::ui::RectTransform& content = *engine::ui::RectTransform::Of(Find("List/Content"));
  const float before = content.anchoredPosition().y;
  Play("0 drag Canvas/List 0 300\n+0 mark");
  EXPECT_EQ(run->exitCode(), 0);
  // The first move past the drag threshold starts the drag, so a few units go to the threshold.
  EXPECT_NEAR(content.anchoredPosition().y - before, 300, 30);
  EXPECT_GT(content.anchoredPosition().y - before, 250);
  ASSERT_EQ(marks.size(), 1u);
  // The line runs in frame 1 and its touch takes the next eleven, so the mark comes after 12
  // frames, at 0.2 s.
  EXPECT_NEAR(marks[0], kFrame * (1 + 11), 1e-6) << "down, ten moves (the last with the up), then done";
  EXPECT_TRUE(clicks.empty());

  // A drag has the same condition as a click: the touch must land on the named element, and the
  // cover would take this one.
  Play("0 drag Canvas/Under 0 100");
  ASSERT_TRUE(run->failure());
  EXPECT_EQ(run->failure()->found, "Canvas/Under is covered by 'Canvas/Cover'");
}

TEST_F(ScriptPointerTest, TypingFocusesTheFieldAndTypesAtTheCaret) {
  // The letter in "12a3" is dropped by the integer field, which leaves 123. The second line types
  // into the field again with the caret at the end, so the 4 is appended and replaces nothing.
  Play(
      "0 type Canvas/Field 12a3\n+0 expect-text Canvas/Field 123\n+0 type Canvas/Field 4\n+0 expect-text Canvas/Field "
      "1234");
  EXPECT_EQ(run->exitCode(), 0) << (run->failure() ? run->failure()->expected + " / " + run->failure()->found : "");
  EXPECT_EQ(Find("Field").GetComponent<engine::ui::InputField>()->text(), "1234") << "digits only: an integer field";

  // The button could be clicked, but it has no input field to receive the text, and that is the
  // failure reported.
  Play("0 type Canvas/Btn 1");
  ASSERT_TRUE(run->failure());
  EXPECT_EQ(run->failure()->found, "no input field on Canvas/Btn");
}

}  // namespace Orvane::ScriptTest
