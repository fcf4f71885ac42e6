/*
 * Checks how a level's track is built from its configuration, torn down and rebuilt, and scrolled
 * while a run is on. Most tests set up a TrackWorld, make the track from its template, choose a
 * level through UserManager and call UpdateLayer, then read the built objects, the captured log
 * and the progress events. Levels come from the fixture's configurations or from a TempAssets
 * overlay, which has to be written before the TrackWorld that mounts it is created. The current
 * level, the run flags and the speed factor are reached through singletons and statics, so a test
 * sets them after creating its world. Time moves only through Steps, Frame and RunFor, which is
 * why deferred destruction and timed gold placement can be observed between calls.
 */
#include "orvane/game/barrier_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/ui/text.h"
#include "orvane/data/level_config.h"
#include "orvane/data/user_manager.h"
#include "orvane/game/barriers.h"
#include "orvane/game/game_manager.h"
#include "orvane/game/movers.h"
#include "tests/orvane/game/track_support.h"
#include "tests/support/memory_limit.h"

namespace {

using engine::LogLevel;
using engine::SceneObject;
using Orvane::BarrierLayer;
using Orvane::GameManager;
using Orvane::UserManager;
using testsupport::TempAssets;
using tracktest::BusRecorder;
using tracktest::TrackWorld;

// Opening part of the title's rich text; TitleFor adds the number and closes both tags. Level 1
// gives "level\n<size=7><color=#000000>1</color></size>", whose plain text is "level\n1".
constexpr const char* kTitleFormat = "level\n<size=7><color=#000000>";

std::string TitleFor(int level) { return std::string(kTitleFormat) + std::to_string(level) + "</color></size>"; }

// The list holds weak references, so an entry whose object is gone is written as a placeholder
// instead of being dereferenced. That keeps the positions of the other names and makes a dead
// entry show up in a comparison.
std::vector<std::string> Names(const BarrierLayer& layer) {
  std::vector<std::string> names;
  for (const auto& r : layer.BarrierObjList()) names.push_back(r ? r->name() : "<gone>");
  return names;
}

// The gold items of the track that are not on their way out, by track x.
std::vector<float> LiveGold(BarrierLayer& layer) {
  std::vector<float> xs;
  SceneObject& track = layer.object();
  for (std::size_t i = 0; i < track.childCount(); ++i) {
    SceneObject* c = track.child(i);
    // Destruction is deferred to the end of the frame, so items of a torn-down build are still
    // children right after a rebuild. Without the pending test they would be counted together with
    // the new ones.
    if (c->name() == "8000000" && !c->destroyPending()) xs.push_back(c->transform().localPosition().x);
  }
  return xs;
}

// Returns the full texts in logging order, so a test can demand exactly these lines of a level and
// no others, which a count of matching lines cannot do.
std::vector<std::string> LinesOf(const engine::LogCapture& log, LogLevel level) {
  std::vector<std::string> lines;
  for (const auto& l : log.Lines())
    if (l.level == level) lines.push_back(l.text);
  return lines;
}

// One barrierList entry as JSON. The defaults describe a plain barrier with its attack cue on and
// no speed change. Floats are written with six decimals, so 0.5 goes in as 0.500000; the "0.5"
// expected in the log is therefore the parsed value printed again, not the text from the file.
std::string Entry(int id, float x, bool isATK = true, bool isChangeSpeed = false, float changeSpeed = 0) {
  return "{\"id\": " + std::to_string(id) + ", \"positionX\": " + std::to_string(x) +
         ", \"isATK\": " + (isATK ? "true" : "false") + ", \"isChangeSpeed\": " + (isChangeSpeed ? "true" : "false") +
         ", \"changeSpeed\": " + std::to_string(changeSpeed) + "}";
}

// Writes a level's configuration under its zero-padded key, so level 1 becomes
// Config/Level/00001.asset. The entries are joined here, while gold must already be a complete
// JSON array such as "[]" because it is pasted in unchanged.
void WriteLevel(const TempAssets& root, int level, const std::vector<std::string>& entries, const std::string& gold,
                float end) {
  std::string list;
  // The separator goes before an entry once the list has text, so no entries give an empty array
  // and there is never a trailing comma, which JSON does not allow.
  for (const std::string& e : entries) list += (list.empty() ? "" : ", ") + e;
  char name[16];
  std::snprintf(name, sizeof name, "%05d", level);
  root.Write(std::string("Config/Level/") + name + ".asset", "{\"barrierList\": [" + list +
                                                                 "], \"goldPosXList\": " + gold +
                                                                 ", \"endPositionX\": " + std::to_string(end) + "}");
}

// ---- building ----------------------------------------------------------------------------

TEST(LevelTrackBuild, BuildsTheCurrentLevelFromItsConfiguration) {
  TrackWorld tw;
  BarrierLayer& layer = tw.MakeTrack();
  // Starts away from the origin on all three axes, so the check below can tell a reset of x and y
  // from a z that is left alone.
  layer.transform().SetLocalPosition({3, 4, 7});
  engine::LogCapture log;
  layer.UpdateLayer();

  EXPECT_EQ(layer.transform().localPosition(), (engine::Vec3{0, 0, 7})) << "start position, z kept";
  EXPECT_EQ(Names(layer), (std::vector<std::string>{"1001", "1002", "1005", "1003", "1004", "1001", "8000000"}))
      << "barriers in list order, then the first gold item in the same call";

  struct Expect {
    float x, y;
  };
  // Barriers stand at height 0 and the gold item at height 1; the order is that of the names
  // checked above.
  const Expect placed[] = {{10, 0}, {20, 0}, {24, 0}, {40, 0}, {55, 0}, {62, 0}, {5, 1}};
  for (std::size_t i = 0; i < layer.BarrierObjList().size(); ++i) {
    SceneObject* o = layer.BarrierObjList()[i].get();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->parent(), &layer.object());
    EXPECT_EQ(o->transform().localPosition(), (engine::Vec3{placed[i].x, placed[i].y, 0})) << o->name() << " #" << i;
  }

  // Entries 0 and 5 share template 1001, so the difference in their BossShow child can only come
  // from the isATK value of their configuration entries.
  SceneObject* cued = layer.BarrierObjList()[0].get();
  SceneObject* plain = layer.BarrierObjList()[5].get();
  EXPECT_TRUE(cued->Find("BossShow")->activeSelf()) << "isATK true";
  EXPECT_FALSE(plain->Find("BossShow")->activeSelf()) << "isATK false";

  auto* speed = layer.BarrierObjList()[3]->GetComponent<Orvane::BarrierBySpeed>();
  ASSERT_NE(speed, nullptr);
  EXPECT_FLOAT_EQ(speed->SpeedChange(), 0.5f);
  // Compares the whole list of information lines: the level has six barriers, but only the 1003
  // entry asks for a speed change, so one line is expected.
  EXPECT_EQ(LinesOf(log, LogLevel::Info), (std::vector<std::string>{"0.5"})) << "the speed entry's value alone";
  EXPECT_EQ(log.Count(LogLevel::Error), 0u) << "a speed zone is normal play, not a fault";

  SceneObject* end = layer.End_9001001();
  ASSERT_NE(end, nullptr);
  EXPECT_TRUE(end->activeSelf());
  EXPECT_EQ(end->transform().localPosition(), (engine::Vec3{70, 0, 0}));
  EXPECT_FLOAT_EQ(layer.EndPosX(), 70) << "set through the SetEndPosX message";

  ASSERT_NE(layer.LevelTitle(), nullptr);
  EXPECT_TRUE(layer.LevelTitle()->activeSelf());
  ASSERT_NE(layer.LevelTXT(), nullptr);
  EXPECT_EQ(layer.LevelTXT()->text(), TitleFor(1));
  EXPECT_EQ(layer.LevelTXT()->PlainText(), "level\n1");
  EXPECT_TRUE(layer.IsTitleShow());
}

// Gold is placed over time: one item during UpdateLayer, the rest as frames pass. The test notes
// the time at which each item is first seen and compares the gaps between sightings.
TEST(LevelTrackBuild, GoldItemsFollowOneEvery0_3Seconds) {
  TrackWorld tw;
  BarrierLayer& layer = tw.MakeTrack();
  layer.UpdateLayer();
  std::vector<float> seenAt = {0};  // the first one in the build itself
  std::size_t count = LiveGold(layer).size();
  ASSERT_EQ(count, 1u);
  // Five items take 4 * 0.3 = 1.2 s. Running on to 2 s leaves room for a wrong sixth item to
  // appear and break the count.
  while (tw.world().time().time < 2) {
    tw.world().Frame(0.05f);
    const std::size_t now = LiveGold(layer).size();
    // Adds one entry per new item, so two items arriving in the same frame give a gap of 0 and
    // fail the spacing check instead of passing unnoticed.
    for (; count < now; ++count) seenAt.push_back(static_cast<float>(tw.world().time().time));
  }
  ASSERT_EQ(seenAt.size(), 5u);
  // Items can only be seen at frame ends, 0.05 s apart, so a gap may be off by up to one frame;
  // the extra 0.001 absorbs rounding.
  for (std::size_t i = 1; i < seenAt.size(); ++i) EXPECT_NEAR(seenAt[i] - seenAt[i - 1], 0.3f, 0.051f) << i;
  EXPECT_EQ(LiveGold(layer), (std::vector<float>{5, 13, 23, 33, 45})) << "in list order at their track x";
  EXPECT_EQ(Names(layer).back(), "8000000");
  // Six barriers and five gold items: later gold joins the same list, which is also what a
  // teardown works from.
  EXPECT_EQ(layer.BarrierObjList().size(), 11u);
}

TEST(LevelTrackBuild, PastTheLastLevelTheNearestBelowIsBuiltWithNoneNothingWithOneErrorLine) {
  // One level number and the outcome expected of it. Where built is false the end marker and the
  // title stay off and a reason for the missing track is kept.
  struct Case {
    int level;
    std::vector<std::string> names;  // right after the build
    bool built;
  };
  // The fixture has levels 1, 2 and 50.
  const Case cases[] = {
      {51, {"1001", "1002", "8000000"}, true},  // level 50 is built
      {52, {"1001", "1002", "8000000"}, true},
      {100000, {"1001", "1002", "8000000"}, true},
      {std::numeric_limits<int>::max(), {"1001", "1002", "8000000"}, true},
      {2, {"8000000"}, true},  // no barriers, but gold, the end and the title
      {0, {}, false},
      {std::numeric_limits<int>::min(), {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    TrackWorld tw;
    BarrierLayer& layer = tw.MakeTrack();
    layer.transform().SetLocalPosition({-3, 1, 0});
    UserManager::Instance().SetCurLevel(c.level);
    engine::LogCapture log;
    layer.UpdateLayer();
    EXPECT_EQ(Names(layer), c.names);
    EXPECT_EQ(layer.transform().localPosition(), (engine::Vec3{0, 0, 0})) << "start position either way";
    EXPECT_EQ(layer.End_9001001()->activeSelf(), c.built);
    EXPECT_EQ(layer.IsTitleShow(), c.built);
    if (c.built) {
      EXPECT_EQ(log.Count(LogLevel::Error), 0u) << "falling back is not an error";
      EXPECT_EQ(layer.NoTrackReason(), "");
      // The title shows the level the user is on, not the one whose configuration was used: level
      // 52 is built from 00050 but is titled 52.
      EXPECT_EQ(layer.LevelTXT()->text(), TitleFor(c.level)) << "the current level's number";
    } else {
      ASSERT_EQ(log.Count(LogLevel::Error), 1u);
      const std::string reason = "no usable level configuration at or below " + Orvane::LevelConfigKey(c.level);
      // The reason is stored without the logged prefix and suffix, so the same string is checked
      // here inside the log line and below on its own.
      EXPECT_EQ(log.Count(LogLevel::Error, "BarrierLayer: " + reason + ": the track stays empty"), 1u)
          << log.Lines().back().text;
      EXPECT_EQ(layer.NoTrackReason(), reason);
      EXPECT_EQ(layer.EndPosX(), 0) << "nothing changed";
    }
  }
}

// The objects a level's build would create are counted first; past the cap nothing is built.
// Each build runs in a process that may grow by 256 MiB: a level built regardless would take
// gigabytes there.
TEST(LevelTrackBuild, ALevelPastTheObjectCapBuildsNothingWithOneErrorLine) {
  if (!testsupport::kMemoryLimits) GTEST_SKIP() << "no memory limit under AddressSanitizer";
  // A template of `objects` objects: a root and its children.
  const auto wide = [](std::size_t objects) {
    // The root counts as one object, so the loop starts at 1 and adds objects - 1 empty children:
    // 3 objects give "{}, {}".
    std::string children;
    for (std::size_t i = 1; i < objects; ++i) children += i > 1 ? ", {}" : "{}";
    return R"({"components": [{"type": "BarrierDefault"}], "children": [)" + children + "]}";
  };
  struct Case {
    const char* name;
    std::vector<std::string> entries;
    std::string gold;
    std::size_t goldObjects;  // of the gold item's template
    const char* error;        // nullptr: built
  };
  // The array is left open here and gets its closing bracket in the case table. The positions run
  // from 1 to 1 + 100 * 0.1 = 11.
  std::string gold101 = "[";
  for (int i = 0; i < 101; ++i) gold101 += (i ? ", " : "") + std::to_string(1 + i * 0.1);
  // The count is the sum of template sizes over all entries: 2 * 50000 = 100000 equals the cap and
  // is built, 3 * 50000 = 150000 is refused, and so is 20 * 99000 = 1980000. Gold counts in full
  // although it is placed over time, so 101 * 1000 = 101000 is refused before the first item
  // appears.
  const Case cases[] = {
      {"two barriers of 50000 objects: at the cap", {Entry(4001, 4), Entry(4001, 8)}, "[]", 1, nullptr},
      {"three of them",
       {Entry(4001, 4), Entry(4001, 8), Entry(4001, 12)},
       "[]",
       1,
       "builds 150000 objects, more than the 100000 a level may: the track stays empty"},
      {"20 barriers of 99000 objects", std::vector<std::string>(20, Entry(4002, 4)), "[]", 1,
       "builds 1980000 objects, more than the 100000"},
      {"101 gold items of 1000 objects", {}, gold101 + "]", 1000, "builds 101000 objects, more than the 100000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempAssets overlay;
    overlay.Write("Prefabs/BarrierSpine/4001.prefab", wide(50'000));
    overlay.Write("Prefabs/BarrierSpine/4002.prefab", wide(99'000));
    if (c.goldObjects > 1) overlay.Write("Prefabs/BarrierSpine/8000000.prefab", wide(c.goldObjects));
    WriteLevel(overlay, 1, c.entries, c.gold, 30);
    TrackWorld tw({overlay.root()});
    BarrierLayer& layer = tw.MakeTrack();
    // The build runs in the limited process, so its outcome comes back as text: a first line with
    // the number built and whether a run is blocked, then one line per logged error. The
    // expectations are made on that text out here.
    const testsupport::Limited r = testsupport::RunWithMemoryLimit(256 << 20, [&] {
      engine::LogCapture log;
      layer.UpdateLayer();
      // Half a second lets a timed gold step come due, so gold that was still scheduled after a
      // refusal would be in the reported count.
      tw.world().RunFor(0.5);
      std::string report = std::to_string(layer.BarrierObjList().size()) + " built" +
                           (layer.NoTrackReason().empty() ? "" : ", a run cannot start") + "\n";
      for (const std::string& line : LinesOf(log, LogLevel::Error)) report += line + "\n";
      return report;
    });
    ASSERT_TRUE(r.exited) << "the build aborted";
    if (!c.error) {
      // An exact match, so a level at the cap must also have produced no error line.
      EXPECT_EQ(r.text, std::to_string(c.entries.size()) + " built\n");
    } else {
      // A reverse search limited to position 0 is a prefix test: the text has to begin with the
      // refusal and the key of the level.
      EXPECT_EQ(r.text.rfind("0 built, a run cannot start\nBarrierLayer: level configuration Config/Level/00001 ", 0),
                0u)
          << r.text;
      EXPECT_NE(r.text.find(c.error), std::string::npos) << r.text;
      // Two line breaks are the report's first line plus exactly one error line.
      EXPECT_EQ(std::count(r.text.begin(), r.text.end(), '\n'), 2) << "one error line: " << r.text;
    }
  }
}

// Which configuration a level's track comes from: its own, else the nearest configured level
// below (of every root), passing over malformed ones and names that are no level's key.
TEST(LevelTrackSource, TheLevelsOwnElseTheNearestConfiguredBelow) {
  TempAssets overlay;
  // Only 00005, 00009, 00011 and -00003 are keys of a level: at least five digits with an optional
  // minus sign. 0012 and 13 are too short, 00014.5 and 00020x have something after the digits, so
  // level 12 falls back to 11 instead of using 0012.
  for (const char* name : {"00005", "00009", "00011", "0012", "13", "00014.5", "00020x", "-00003"})
    overlay.Write(std::string("Config/Level/") + name + ".asset", R"({"endPositionX": 5})");
  overlay.Write("Config/Level/00007.asset", R"({"endPositionX": "far"})");  // malformed
  // A valid key with another extension. Level 31 must pass over it and end at 11.
  overlay.Write("Config/Level/00030.prefab", "{}");
  TrackWorld tw({overlay.root()});  // over the fixture's 1, 2 and 50
  struct Case {
    int level;
    int source;  // 0: none
  };
  // Negative levels follow the same search: 0 and -2 fall to -3, while -4 has nothing configured
  // at or below it. Level 3 finds 2, which shows that the fixture's files and the overlay's are
  // searched together.
  const Case cases[] = {{5, 5},   {6, 5},      {8, 5}, {10, 9}, {12, 11}, {13, 11}, {15, 11}, {31, 11}, {50, 50},
                        {51, 50}, {99999, 50}, {3, 2}, {1, 1},  {0, -3},  {-2, -3}, {-3, -3}, {-4, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    engine::LogCapture log;
    const Orvane::LevelTrack track = Orvane::LoadLevelTrack(c.level);
    EXPECT_EQ(track.config ? track.source : 0, c.source);
    // The condition holds for level 8 alone. Its search meets 00007 on the way down to 5, whereas
    // level 10 stops at 9 and levels 5 and 6 start below it, so those never report the malformed
    // file.
    EXPECT_EQ(log.Count(LogLevel::Error, "00007"), c.level > 7 && c.level < 9 ? 1u : 0u) << "the malformed one";
  }
}

TEST(LevelTrackBuild, EmptyBarrierListStillPlacesEveryGoldItem) {
  TrackWorld tw;
  BarrierLayer& layer = tw.MakeTrack();
  UserManager::Instance().SetCurLevel(2);
  layer.UpdateLayer();
  // Three items are due at 0, 0.3 and 0.6 s, so one second is enough for the whole list.
  tw.world().RunFor(1.0);
  EXPECT_EQ(LiveGold(layer), (std::vector<float>{3, 6, 9}));
  EXPECT_EQ(layer.End_9001001()->transform().localPosition().x, 20);
  EXPECT_FLOAT_EQ(layer.EndPosX(), 20);
}

// Builds twice without a frame in between. The values must be logged again by the second build,
// while the barrier list must hold that build's three barriers only.
TEST(LevelTrackBuild, SpeedEntriesLogTheirValueOnEveryBuild) {
  TempAssets overlay;
  WriteLevel(overlay, 1,
             {Entry(1003, 4, true, true, 0.5f), Entry(1003, 8, true, true, 1), Entry(1003, 12, true, true, 1.25f)},
             "[]", 30);
  TrackWorld tw({overlay.root()});
  BarrierLayer& layer = tw.MakeTrack();
  engine::LogCapture log;
  layer.UpdateLayer();
  layer.UpdateLayer();
  EXPECT_EQ(LinesOf(log, LogLevel::Info), (std::vector<std::string>{"0.5", "1", "1.25", "0.5", "1", "1.25"}));
  std::vector<float> speeds;
  for (const auto& r : layer.BarrierObjList())
    speeds.push_back(r->GetComponent<Orvane::BarrierBySpeed>()->SpeedChange());
  EXPECT_EQ(speeds, (std::vector<float>{0.5f, 1, 1.25f}));
}

// Two different faults in one level. Barrier 1001 is built but has no component to take its 0.75,
// and 7777 cannot be created at all, so its value 2 is neither applied nor logged. Barrier 1002
// after them shows that the loop carries on.
TEST(LevelTrackBuild, ContentFaultsSkipTheirStepWithOneErrorLine) {
  TempAssets overlay;
  // 1001 has no BarrierBySpeed; 7777 has no template at all.
  WriteLevel(overlay, 1, {Entry(1001, 4, true, true, 0.75f), Entry(7777, 6, true, true, 2), Entry(1002, 8)}, "[]", 30);
  TrackWorld tw({overlay.root()});
  BarrierLayer& layer = tw.MakeTrack();
  engine::LogCapture log;
  layer.UpdateLayer();

  EXPECT_EQ(Names(layer), (std::vector<std::string>{"1001", "1002"})) << "the missing template is left out";
  EXPECT_EQ(log.Count(LogLevel::Error), 2u);
  EXPECT_EQ(log.Count(LogLevel::Error, "BarrierBySpeed"), 1u);
  EXPECT_EQ(log.Count(LogLevel::Error, "barrier 1001"), 1u) << "names the barrier";
  EXPECT_EQ(log.Count(LogLevel::Error, "7777"), 1u) << "reported once, by the loader";
  EXPECT_EQ(LinesOf(log, LogLevel::Info), std::vector<std::string>{"0.75"})
      << "the entry's value is still written; a skipped entry writes no value line";
  EXPECT_FLOAT_EQ(layer.EndPosX(), 30) << "the rest of the build goes on";
}

// Replaces the track's own template with one that lacks a single part, so the one error expected
// must name that part. The barriers and the end position do not depend on it.
TEST(LevelTrackBuild, MissingEndMarkerOrTitleIsReportedOncePerBuild) {
  struct Case {
    const char* name;
    const char* children;  // the track template's children
    const char* missing;
  };
  const Case cases[] = {
      {"no end marker",
       R"([ { "name": "LevelTitle", "children": [ { "name": "Spine", "children": [ { "name": "root", "children": [
              { "name": "LevelTXT", "components": [ { "type": "Text" } ] } ] } ] } ] } ])",
       "End_9001001"},
      {"no title", R"([ { "template": "Prefabs/BarrierSpine/9001001", "name": "End_9001001", "active": false } ])",
       "LevelTitle"},
      {"title without its label",
       R"([ { "template": "Prefabs/BarrierSpine/9001001", "name": "End_9001001", "active": false },
            { "name": "LevelTitle", "children": [ { "name": "Spine" } ] } ])",
       "Spine/root/LevelTXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempAssets overlay;
    overlay.Write("Prefabs/Field/BarrierLayer.prefab", std::string(R"({ "name": "BarrierLayer",
        "components": [ { "type": "BarrierLayer", "moveSpeed": 5 } ], "children": )") +
                                                           c.children + "}");
    TrackWorld tw({overlay.root()});
    BarrierLayer& layer = tw.MakeTrack();
    engine::LogCapture log;
    layer.UpdateLayer();
    EXPECT_EQ(layer.BarrierObjList().size(), 7u) << "the barriers are built anyway";
    EXPECT_FLOAT_EQ(layer.EndPosX(), 70);
    EXPECT_EQ(log.Count(LogLevel::Error, c.missing), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u) << "the speed entry's value line is information";
    // Clearing between phases lets the first build, the scrolling and the rebuild each be counted
    // from zero.
    log.Clear();
    tracktest::TrackWorld::SetRunning(true);
    // At 0.1 units a step this reaches about -15, beyond the -10 at which the title would be
    // hidden, so the hiding code runs with the title or the marker absent.
    tw.Steps(150);  // far past the title's hiding point
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << "scrolling adds nothing";
    tracktest::TrackWorld::SetRunning(false);
    layer.UpdateLayer();
    EXPECT_EQ(log.Count(LogLevel::Error, c.missing), 1u) << "a rebuild reports it once again, not twice";
  }
}

TEST(LevelTrackBuild, EndPositionReachesEveryComponentOfTheTrackObject) {
  TrackWorld tw;
  BarrierLayer& layer = tw.MakeTrack();
  // A second component with its own SetEndPosX on the same object. If the build set the layer's
  // field directly, the layer would still read 70 but this one would not.
  auto& follower = layer.object().AddComponent<Orvane::MoveByBarrier>();
  layer.UpdateLayer();
  EXPECT_FLOAT_EQ(layer.EndPosX(), 70);
  EXPECT_FLOAT_EQ(follower.EndPosX(), 70) << "the SetEndPosX message goes to the whole object";
}

// ---- rebuilding --------------------------------------------------------------------------

TEST(LevelTrackRebuild, FirstBuildPostsNoProgressARebuildPostsZeroFirst) {
  TrackWorld tw;
  BarrierLayer& layer = tw.MakeTrack();
  BusRecorder bus;
  std::vector<std::size_t> listSizeAtPost;
  std::vector<bool> endActiveAtPost;
  // Samples the track at the moment of the post, inside UpdateLayer. This is the only way to see
  // the state between teardown and build, since both are finished when the call returns.
  bus.onProgress = [&](float) {
    listSizeAtPost.push_back(layer.BarrierObjList().size());
    endActiveAtPost.push_back(layer.End_9001001()->activeSelf());
  };
  layer.UpdateLayer();
  EXPECT_TRUE(bus.progress.empty()) << "nothing to tear down";

  // Scrolls the track to about -3 so that the rebuild has a position to reset. The run is stopped
  // and the recordings are cleared afterwards, because the moving steps post progress too and
  // would hide the single 0 of the rebuild.
  tracktest::TrackWorld::SetRunning(true);
  tw.Steps(30);
  tracktest::TrackWorld::SetRunning(false);
  bus.progress.clear();
  listSizeAtPost.clear();
  endActiveAtPost.clear();

  // Copies the references, since the rebuild empties the layer's list. The copies show the old
  // objects as pending at first and as empty after the next step.
  std::vector<engine::Ref<SceneObject>> old(layer.BarrierObjList().begin(), layer.BarrierObjList().end());
  layer.UpdateLayer();
  EXPECT_EQ(bus.progress, (std::vector<float>{0}));
  EXPECT_EQ(listSizeAtPost, (std::vector<std::size_t>{0})) << "posted after the teardown, before the build";
  EXPECT_EQ(endActiveAtPost, (std::vector<bool>{false})) << "the end marker was switched off first";
  for (const auto& r : old) EXPECT_TRUE(r && r->destroyPending());
  EXPECT_EQ(layer.transform().localPosition().x, 0);
  EXPECT_TRUE(layer.End_9001001()->activeSelf());
  EXPECT_EQ(layer.BarrierObjList().size(), 7u);
  tw.Steps(1);
  for (const auto& r : old) EXPECT_FALSE(r) << "the old build is gone after the frame";
}

// Covers the states an entry can be in at teardown: already gone for 2 and 6, whose destruction a
// step has completed, still pending for 0, and alive for the rest.
TEST(LevelTrackRebuild, InstancesThatDestroyedThemselvesDoNotDisturbIt) {
  TrackWorld tw;
  BarrierLayer& layer = tw.MakeTrack();
  layer.UpdateLayer();
  tw.world().Destroy(*layer.BarrierObjList()[2]);  // the flying barrier, after its flight
  tw.world().Destroy(*layer.BarrierObjList()[6]);  // and a gold item, destroyed this very frame
  tw.Steps(1);
  tw.world().Destroy(*layer.BarrierObjList()[0]);  // pending at the rebuild
  engine::LogCapture log;
  layer.UpdateLayer();
  EXPECT_EQ(Names(layer), (std::vector<std::string>{"1001", "1002", "1005", "1003", "1004", "1001", "8000000"}));
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  EXPECT_EQ(LinesOf(log, LogLevel::Info), std::vector<std::string>{"0.5"}) << "only the speed entry's value";
  tw.Steps(1);
  // Checked after a step, when pending destruction has been carried out, so a new object caught by
  // the old teardown would show up as an empty reference.
  for (const auto& r : layer.BarrierObjList()) EXPECT_TRUE(r) << "the new build is intact";
}

TEST(LevelTrackRebuild, StopsThePreviousGoldPlacement) {
  TrackWorld tw;
  BarrierLayer& layer = tw.MakeTrack();
  layer.UpdateLayer();  // level 1: gold at 5, 13, 23, 33, 45
  // Items are due at 0 and 0.3 s and the next at 0.6 s, so at 0.35 s two are placed and three are
  // still to come. Those at 23, 33 and 45 would land on level 2 if the old placement kept running.
  tw.world().RunFor(0.35, 0.05f);
  ASSERT_EQ(LiveGold(layer).size(), 2u) << "placement under way";

  UserManager::Instance().SetCurLevel(2);  // gold at 3, 6, 9
  layer.UpdateLayer();
  tw.world().RunFor(3.0, 0.05f);
  EXPECT_EQ(LiveGold(layer), (std::vector<float>{3, 6, 9})) << "no gold of level 1 lands on level 2";
  std::vector<std::string> names = Names(layer);
  EXPECT_EQ(names, (std::vector<std::string>{"8000000", "8000000", "8000000"}));
}

// ---- scrolling ---------------------------------------------------------------------------

TEST(LevelTrackScroll, MovesOnlyWhileTheRunMovesAtItsSpeedTimesTheFactor) {
  // The last column tells moving from posting: with factor 0 the run counts as moving and posts
  // progress although the track stays where it is.
  struct Case {
    bool isStart, isMove;
    float factor;
    float dxPerStep;  // track speed 5
    bool posts;
  };
  // A step of 0.02 s at track speed 5 gives 5 * 0.02 = 0.1 units, scaled by the factor to 0.05 at
  // 0.5. With either flag off there is no movement and no post.
  const Case cases[] = {
      {false, false, 1, 0, false},  {true, false, 1, 0, false},       {false, true, 1, 0, false},
      {true, true, 1, -0.1f, true}, {true, true, 0.5f, -0.05f, true}, {true, true, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.isStart) + std::to_string(c.isMove) + " x" + std::to_string(c.factor));
    TrackWorld tw;
    BarrierLayer& layer = tw.MakeTrack();
    layer.UpdateLayer();
    GameManager::Instance().SetMoveSpeed(c.factor);
    GameManager::isStart = c.isStart;
    GameManager::isMove = c.isMove;
    BusRecorder bus;
    tw.Steps(10);
    EXPECT_NEAR(layer.transform().localPosition().x, 10 * c.dxPerStep, 1e-4);
    EXPECT_EQ(bus.progress.size(), c.posts ? 10u : 0u) << "every moving step, also at factor 0";
  }
}

TEST(LevelTrackScroll, ProgressIsTheTrackDistanceOverTheEndPosition) {
  struct Case {
    float startX;
    float factor;
    float progress;
  };
  // Progress is -x / 20 here: 5 / 20 = 0.25, and 25 / 20 = 1.25 since it is not clamped. The -4.9
  // case has factor 1, so the step first moves the track to -5 and must then report 0.25; dividing
  // before the move would give 0.245.
  const Case cases[] = {
      {-5, 0, 0.25f},   // level 2 ends at 20
      {-20, 0, 1.0f},    {-25, 0, 1.25f},  // goes on past the end
      {-4.9f, 1, 0.25f}, {0, 0, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startX);
    TrackWorld tw;
    BarrierLayer& layer = tw.MakeTrack();
    UserManager::Instance().SetCurLevel(2);
    layer.UpdateLayer();
    layer.transform().SetLocalPosition({c.startX, 0, 0});
    GameManager::Instance().SetMoveSpeed(c.factor);
    tracktest::TrackWorld::SetRunning(true);
    BusRecorder bus;
    tw.Steps(1);
    ASSERT_EQ(bus.progress.size(), 1u);
    EXPECT_NEAR(bus.progress[0], c.progress, 1e-6);
  }
}

// An end position of 0 cannot be divided by, so the steps post nothing, both before the first
// build and with a level that ends at 0. The build puts x back to 0, so the final negative x comes
// from the last three steps.
TEST(LevelTrackScroll, NoProgressWithoutAnEndPosition) {
  TempAssets overlay;
  WriteLevel(overlay, 1, {Entry(1001, 4)}, "[]", 0);
  TrackWorld tw({overlay.root()});
  BarrierLayer& layer = tw.MakeTrack();
  BusRecorder bus;
  tracktest::TrackWorld::SetRunning(true);
  tw.Steps(3);  // not built yet
  layer.UpdateLayer();
  tw.Steps(3);  // built, end position 0
  EXPECT_TRUE(bus.progress.empty());
  EXPECT_LT(layer.transform().localPosition().x, 0) << "it still scrolls";
}

TEST(LevelTrackScroll, TitleHidesOnTheFirstMovingStepBelowMinus10) {
  struct Case {
    float x;  // track x before the step (factor 0: the step does not move it)
    bool running;
    bool hidden;
  };
  const Case cases[] = {
      {-9.5f, true, false},  {-10, true, false},  // not at exactly -10
      {-10.01f, true, true}, {-30, false, false},  // tested only on moving steps
      {-30, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + (c.running ? " running" : " still"));
    TrackWorld tw;
    BarrierLayer& layer = tw.MakeTrack();
    layer.UpdateLayer();
    layer.transform().SetLocalPosition({c.x, 0, 0});
    // With factor 1 the step would take -10 to -10.1 and hide the title, so the exact limit could
    // not be tested. Factor 0 keeps x in place while the step still counts as moving.
    GameManager::Instance().SetMoveSpeed(0);
    tracktest::TrackWorld::SetRunning(c.running);
    tw.Steps(1);
    EXPECT_EQ(layer.IsTitleShow(), !c.hidden);
    EXPECT_EQ(layer.LevelTitle()->activeSelf(), !c.hidden);
  }
}

TEST(LevelTrackScroll, TitleStaysHiddenUntilTheNextBuild) {
  TrackWorld tw;
  BarrierLayer& layer = tw.MakeTrack();
  layer.UpdateLayer();
  tracktest::TrackWorld::SetRunning(true);
  float before = 0, after = 0;
  // The title should go after about 101 steps of 0.1. The limit of 150 ends the loop if it never
  // does, and the assertion after the loop then fails.
  for (int step = 1; step <= 150 && layer.IsTitleShow(); ++step) {
    before = layer.transform().localPosition().x;
    tw.Steps(1);
    after = layer.transform().localPosition().x;
  }
  ASSERT_FALSE(layer.IsTitleShow());
  EXPECT_GE(before, -10) << "still shown on the step before";
  EXPECT_LT(after, -10) << "hidden on the first step that goes below -10";
  // Puts the track back above the limit, where the title would return if its visibility simply
  // followed x.
  layer.transform().SetLocalPosition({0, 0, 0});
  tw.Steps(5);
  EXPECT_FALSE(layer.LevelTitle()->activeSelf()) << "never shown again by scrolling";
  layer.UpdateLayer();
  EXPECT_TRUE(layer.LevelTitle()->activeSelf());
  EXPECT_TRUE(layer.IsTitleShow());
}

TEST(LevelTrackTypes, RegisteredByNameWithTheirFieldsAndMethods) {
  TrackWorld tw;
  BarrierLayer& layer = tw.MakeTrack();
  EXPECT_FLOAT_EQ(layer.moveSpeed, 5) << "authored in the field template";
  // CallMethod returns how many components took the call, so 1 means the layer is registered with
  // that method and is the only one on the object to answer.
  EXPECT_EQ(tw.world().CallMethod(layer.object(), "SetEndPosX", engine::Value(12.5f)), 1);
  EXPECT_FLOAT_EQ(layer.EndPosX(), 12.5f);
  EXPECT_EQ(tw.world().CallMethod(layer.object(), "CreateLayer", {}), 1);
  EXPECT_EQ(layer.BarrierObjList().size(), 7u);
  // Still 7 and not 14: called by name, UpdateLayer also tears the previous build down before it
  // builds.
  EXPECT_EQ(tw.world().CallMethod(layer.object(), "UpdateLayer", {}), 1);
  EXPECT_EQ(layer.BarrierObjList().size(), 7u);
  for (const char* name : {"BarrierDefault", "BarrierByGold", "BarrierBySpeed", "BarrierByEnd", "BarrierByMove",
                           "BarrierByFly", "BarrierLayer"})
    EXPECT_NE(tw.world().types().Find(name), nullptr) << name;
}

}  // namespace
