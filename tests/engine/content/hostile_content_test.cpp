// Content written to crash or exhaust the engine: every case loads with one clear error line
// naming the file and the JSON path (or the object), and the world runs on.
//
// Small reproducers are kept as files under tests/fixtures/hostile/ (also a seed corpus for the
// template reader); the large ones are generated here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/content/json_read.h"
#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "engine/scene/world.h"
#include "engine/time/time.h"
#include "engine/ui/ui_types.h"
#include "tests/support/memory_limit.h"
#include "tests/support/stack_use.h"
#include "tests/support/temp_assets.h"

namespace {

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;

const fs::path kHostile = fs::path(ORVANE_FIXTURES) / "hostile";

std::string Nested(std::size_t levels, const std::string& open, const std::string& leaf, const std::string& close) {
  std::string s;
  s.reserve(levels * (open.size() + close.size()) + leaf.size());
  for (std::size_t i = 0; i < levels; ++i) s += open;
  s += leaf;
  for (std::size_t i = 0; i < levels; ++i) s += close;
  return s;
}

struct Hostile {
  const char* name;
  const char* load;                                  // template resource path instantiated
  bool loads;                                        // whether an instance comes out
  std::vector<std::vector<std::string>> errors;      // the error lines, each holding these texts
  const char* file = nullptr;                        // the file every line names (under its root)
  std::function<void(const testsupport::TempAssets&)> write = {};  // generated content
};

TEST(HostileContent, EachCaseIsOneClearErrorAndNothingAborts) {
  const std::string deepController =
      R"({"components": [{"type": "Animator", "controller": {"states": ["A"], "parameters": )" +
      Nested(10000, "[", "1", "]") + "}}]}";
  const Hostile cases[] = {
      {"position 1e300: the default position",
       "Prefabs/Position1e300",
       true,
       {{"/position/0: number out of range", "; the default is kept"}},
       "Prefabs/Position1e300.prefab"},
      {"rotation 1e300: no turn",
       "Prefabs/Rotation1e300",
       true,
       {{"/rotation: number out of range"}},
       "Prefabs/Rotation1e300.prefab"},
      {"field values 1e300 and 1e39: the fields' defaults",
       "Prefabs/Field1e300",
       true,
       {{"/components/0/intensity: number out of range"}, {"/components/1/size/0: number out of range"}},
       "Prefabs/Field1e300.prefab"},
      {"scales of 1e38 that overflow once composed: the body is left out",
       "Prefabs/Scale1e38",
       true,
       {{"Physics2D: the collider on 'Huger' has a pose that is not finite"}}},
      {"children 300 deep",
       "Prefabs/DeepChildren",
       false,
       {{": objects nested more than 64 deep"}},
       "Prefabs/DeepChildren.prefab"},
      {"children 10000 deep",
       "Prefabs/Deeper",
       false,
       {{": objects nested more than 64 deep"}},
       "Prefabs/Deeper.prefab",
       [](const auto& dir) { dir.Write("Prefabs/Deeper.prefab", Nested(10000, R"({"children": [)", "{}", "]}")); }},
      {"controller JSON 300 deep",
       "Prefabs/DeepController",
       false,
       {{"/components/0/controller: nested more than 256 levels deep"}},
       "Prefabs/DeepController.prefab"},
      {"controller JSON 10000 deep",
       "Prefabs/DeeperController",
       false,
       {{"/components/0/controller: nested more than 256 levels deep"}},
       "Prefabs/DeeperController.prefab",
       [&](const auto& dir) { dir.Write("Prefabs/DeeperController.prefab", deepController); }},
      {"a document 100000 deep",
       "Prefabs/DeepDocument",
       false,
       {{": /children/0: expected an object"}},
       "Prefabs/DeepDocument.prefab",
       [](const auto& dir) {
         dir.Write("Prefabs/DeepDocument.prefab", R"({"children": [)" + Nested(100000, "[", "", "]") + "]}");
       }},
      // The issue's chain was 10000 long; every chain past the cap is refused at the same link.
      {"a chain of 1000 templates",
       "Prefabs/Chain/0",
       false,
       {{": /template: no usable template Prefabs/Chain/1: Malformed template ",
         "/Chain/63.prefab: /template: templates refer to one another more than 64 deep"}},
       "Prefabs/Chain/0.prefab",
       [](const auto& dir) {
         for (int i = 0; i < 1000; ++i)
           dir.Write("Prefabs/Chain/" + std::to_string(i) + ".prefab",
                     R"({"template": "Prefabs/Chain/)" + std::to_string(i + 1) + "\"}");
         dir.Write("Prefabs/Chain/1000.prefab", "{}");
       }},
      {"objects nested too deep only through a template",
       "Prefabs/Through",
       false,
       {{"/template: no usable template Prefabs/Forty: ", "Forty.prefab: /children/0",
         ": objects nested more than 64 deep, with 32 objects above it where it is used"}},
       "Prefabs/Through.prefab",
       [](const auto& dir) {
         dir.Write("Prefabs/Forty.prefab", Nested(39, R"({"children": [)", "{}", "]}"));
         dir.Write("Prefabs/Through.prefab", Nested(32, R"({"children": [)", R"({"template": "Prefabs/Forty"})", "]}"));
       }},
      {"templates of two of the one before, 20 times over",
       "Prefabs/Twofold/20",
       false,
       {{": /children/0/template: no usable template Prefabs/Twofold/19: ",
         "Twofold/16.prefab: /children/1/template: more than 100000 objects once its templates are expanded"}},
       "Prefabs/Twofold/20.prefab"},
      // Few objects, but each a copy of a long name: 2^16 copies of 1 MiB would be 64 GiB.
      {"a 1 MiB name in templates of two of the one before, 16 times over",
       "Prefabs/Wide/16",
       false,
       {{": /children/0/template: no usable template Prefabs/Wide/15: ",
         "Wide/4.prefab: /children/1/template: more than 16777216 bytes of content once its templates are expanded"}},
       "Prefabs/Wide/16.prefab",
       [](const auto& dir) {
         dir.Write("Prefabs/Wide/0.prefab", R"({"name": ")" + std::string(1 << 20, 'n') + "\"}");
         for (int k = 1; k <= 16; ++k) {
           const std::string below = R"({"template": "Prefabs/Wide/)" + std::to_string(k - 1) + "\"}";
           dir.Write("Prefabs/Wide/" + std::to_string(k) + ".prefab",
                     R"({"children": [)" + below + ", " + below + "]}");
         }
       }},
      {"one file larger than the expansion cap",
       "Prefabs/Huge",
       false,
       {{"Huge.prefab: /: more than 16777216 bytes of content once its templates are expanded"}},
       "Prefabs/Huge.prefab",
       [](const auto& dir) {
         dir.Write("Prefabs/Huge.prefab", R"({"name": ")" + std::string(engine::Resources::kMaxBytes, 'n') + "\"}");
       }},
      // Sparse: were it read, its text would be NULs, not JSON.
      {"a file of 64 MiB is refused before it is read",
       "Prefabs/Sparse",
       false,
       {{"Sparse.prefab: /: more than 16777216 bytes of content once its templates are expanded"}},
       "Prefabs/Sparse.prefab",
       [](const auto& dir) { fs::resize_file(dir.Write("Prefabs/Sparse.prefab", ""), std::uintmax_t{64} << 20); }},
  };
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempAssets generated;
    if (c.write) c.write(generated);
    const fs::path root = c.write ? generated.root() : kHostile;
    engine::World w(engine::WorldOptions{.assetRoots = {root}});
    LogCapture log;
    engine::SceneObject* o = w.Instantiate(c.load);
    EXPECT_EQ(o != nullptr, c.loads);
    for (int i = 0; i < 3; ++i) w.Frame(engine::Time::kFixedStep);  // physics steps, animators, ...

    ASSERT_EQ(log.Count(LogLevel::Error), c.errors.size());
    EXPECT_EQ(log.Lines().size(), c.errors.size()) << "and nothing else";
    for (std::size_t i = 0; i < c.errors.size(); ++i) {
      const std::string& line = log.Lines()[i].text;
      EXPECT_LT(line.size(), 4096u) << "bounded, whatever the content";
      for (const std::string& part : c.errors[i]) EXPECT_NE(line.find(part), std::string::npos) << line;
      if (c.file) {
        EXPECT_EQ(line.rfind("Malformed template " + (root / c.file).string() + ": ", 0), 0u) << line;
      }
    }
    if (!c.file) continue;
    // Reported once: the verdict stays with the store's copy.
    log.Clear();
    EXPECT_EQ(w.Instantiate(c.load) != nullptr, c.loads);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  }
}

constexpr std::size_t kMiB = std::size_t{1} << 20;

// The load's error lines, one a line, and whether it gave anything ("loaded").
std::string LoadReport(const std::function<bool()>& load) {
  LogCapture log;
  std::string report = load() ? "loaded\n" : "";
  for (const engine::LogLine& line : log.Lines()) report += line.text + "\n";
  return report;
}

// Configuration assets: one file each, loaded in a process that may grow by only `memory`
// bytes, so that a file whose load would take more fails there instead of passing unseen.
TEST(HostileContent, EachAssetCaseIsOneClearErrorWithinItsMemory) {
  if (!testsupport::kMemoryLimits) GTEST_SKIP() << "no memory limit under AddressSanitizer";
  struct Case {
    const char* name;
    std::size_t memory;
    const char* report;  // its start: "loaded", or the error line after the file's name
    std::function<void(const testsupport::TempAssets&)> write;
  };
  const auto sparse = [](std::uintmax_t bytes) {
    // Were it read, its text would be NULs, not JSON.
    return [bytes](const testsupport::TempAssets& dir) { fs::resize_file(dir.Write("Config/A.asset", ""), bytes); };
  };
  const Case cases[] = {
      {"100 MB, refused before it is read", 64 * kMiB, ": /: more than 16777216 bytes", sparse(100'000'000)},
      {"400 MB", 64 * kMiB, ": /: more than 16777216 bytes", sparse(400'000'000)},
      {"one byte over the cap", 64 * kMiB, ": /: more than 16777216 bytes", sparse(engine::Resources::kMaxBytes + 1)},
      // Its text is 15 MiB, more than the process may take on: an error for the file, no abort.
      {"memory runs out for its text", 8 * kMiB, "Cannot load asset ", sparse(15 * kMiB)},
      // Taken apart inner containers first: an array in an object in an array ... in an object.
      {"memory runs out deep inside objects and lists", 64 * kMiB, "Cannot load asset ",
       [](const testsupport::TempAssets& dir) {
         std::string text = Nested(1000, R"({"a": [{"b": 1}, )", "", "") + "[0";
         while (text.size() + 8000 < engine::Resources::kMaxBytes) text += ",0";
         dir.Write("Config/A.asset", text + "]" + Nested(1000, "", "", "]}"));
       }},
      // Numbers as dense as JSON allows, up to the cap: it takes between 192 and 256 MiB (16
      // bytes a number, the list's growth, the text).
      {"memory runs out while its numbers are read", 64 * kMiB, "Cannot load asset ",
       [](const testsupport::TempAssets& dir) {
         std::string text = R"({"list": [0)";
         while (text.size() + 4 < engine::Resources::kMaxBytes) text += ",0";
         dir.Write("Config/A.asset", text + "]}");
       }},
      {"a list of 8 million numbers, at the cap", 320 * kMiB, "loaded",
       [](const testsupport::TempAssets& dir) {
         std::string text = R"({"list": [0)";
         while (text.size() + 4 < engine::Resources::kMaxBytes) text += ",0";
         dir.Write("Config/A.asset", text + "]}");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempAssets dir;
    c.write(dir);
    engine::World w(engine::WorldOptions{.assetRoots = {dir.root()}});
    const testsupport::Limited r = testsupport::RunWithMemoryLimit(
        c.memory, [&] { return LoadReport([&] { return w.resources().LoadAsset("Config/A") != nullptr; }); });
    ASSERT_TRUE(r.exited) << "the load aborted";
    EXPECT_EQ(r.code, 0);
    const std::string file = (dir.root() / "Config/A.asset").string();
    std::string expected = c.report;
    if (expected.starts_with(':')) expected = "Malformed asset " + file + expected;
    if (expected.starts_with("Cannot")) expected += file + ": out of memory";
    EXPECT_EQ(r.text.rfind(expected, 0), 0u) << r.text;
    EXPECT_EQ(std::count(r.text.begin(), r.text.end(), '\n'), 1) << "one line: " << r.text;
  }
}

// Templates made from templates share them: a chain costs what its files hold, whatever each
// link expands to. Each row loads and instantiates in a process that may grow by `memory`.
TEST(HostileContent, EachTemplateChainLoadsWithinItsMemory) {
  if (!testsupport::kMemoryLimits) GTEST_SKIP() << "no memory limit under AddressSanitizer";
  struct Case {
    const char* name;
    std::size_t memory;
    const char* load;
    std::size_t objects;  // in the instance
    std::function<void(const testsupport::TempAssets&)> write;
  };
  const Case cases[] = {
      // 63 links of 1560 objects each (200 KB of files, each link inside every cap, the last one
      // 64 deep): 3.1 million objects, half a gigabyte, when each link kept its own copy.
      {"63 links of 1560 objects each", 96 * kMiB, "Prefabs/Chain/62", 98'218,
       [](const testsupport::TempAssets& dir) {
         for (int k = 0; k < 63; ++k) {
           // Link k: its root, a child made from link k - 1 and 1558 more (1559 in the first).
           std::string children = k ? R"({"template": "Prefabs/Chain/)" + std::to_string(k - 1) + "\"}" : "{}";
           for (int i = 1; i < 1559; ++i) children += ", {}";
           dir.Write("Prefabs/Chain/" + std::to_string(k) + ".prefab", R"({"children": [)" + children + "]}");
         }
       }},
      // A 4 MiB name taken on by 64 links: 256 MiB when each link copied it.
      {"a long name through 64 links", 48 * kMiB, "Prefabs/Named/63", 1,
       [](const testsupport::TempAssets& dir) {
         dir.Write("Prefabs/Named/0.prefab", R"({"name": ")" + std::string(4 * kMiB, 'n') + "\"}");
         for (int k = 1; k < 64; ++k)
           dir.Write("Prefabs/Named/" + std::to_string(k) + ".prefab",
                     R"({"template": "Prefabs/Named/)" + std::to_string(k - 1) + "\"}");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempAssets dir;
    c.write(dir);
    engine::World w(engine::WorldOptions{.assetRoots = {dir.root()}});
    const testsupport::Limited r = testsupport::RunWithMemoryLimit(c.memory, [&] {
      return LoadReport([&] {
        std::shared_ptr<const engine::Template> t = w.resources().LoadTemplate(c.load);
        if (!t || t->objects != c.objects) return false;
        w.Instantiate(*t, nullptr);
        return true;
      });
    });
    ASSERT_TRUE(r.exited) << "the load aborted";
    EXPECT_EQ(r.text, "loaded\n");
  }
}

// Refused for its place in another template, a template is still good on its own, whichever of
// the two is loaded first.
TEST(HostileContent, ATemplateTooDeepOnlyWhereItIsUsedStillLoadsOnItsOwn) {
  for (const bool throughFirst : {true, false}) {
    SCOPED_TRACE(throughFirst ? "the outer template first" : "the inner template first");
    testsupport::TempAssets dir;
    dir.Write("Prefabs/Forty.prefab", Nested(39, R"({"children": [)", "{}", "]}"));
    dir.Write("Prefabs/Through.prefab", Nested(32, R"({"children": [)", R"({"template": "Prefabs/Forty"})", "]}"));
    engine::World w(engine::WorldOptions{.assetRoots = {dir.root()}});
    LogCapture log;
    if (throughFirst) {
      EXPECT_EQ(w.resources().LoadTemplate("Prefabs/Through"), nullptr);
    }
    auto forty = w.resources().LoadTemplate("Prefabs/Forty");
    ASSERT_NE(forty, nullptr);
    EXPECT_EQ(forty->depth, 40u);
    EXPECT_EQ(forty->objects, 40u);
    if (!throughFirst) {
      EXPECT_EQ(w.resources().LoadTemplate("Prefabs/Through"), nullptr);
      EXPECT_EQ(log.Count(LogLevel::Error, "/template: objects nested more than 64 deep through Prefabs/Forty"), 1u);
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error, "Through.prefab: /children/0/children/0/"), 1u);
  }
}

// Up to the caps, content loads: exactly kMaxDepth deep, a chain of kMaxDepth templates, and
// copies of a long name just under kMaxBytes together.
TEST(HostileContent, ContentAtTheCapsLoads) {
  testsupport::TempAssets dir;
  dir.Write("Prefabs/Deep.prefab", Nested(engine::Resources::kMaxDepth - 1, R"({"children": [)", "{}", "]}"));
  const int chain = static_cast<int>(engine::Resources::kMaxDepth);
  for (int i = 0; i + 1 < chain; ++i)
    dir.Write("Prefabs/Chain/" + std::to_string(i) + ".prefab",
              R"({"template": "Prefabs/Chain/)" + std::to_string(i + 1) + "\"}");
  dir.Write("Prefabs/Chain/" + std::to_string(chain - 1) + ".prefab", R"({"name": "last"})");
  // Sixteen copies of a file just under a sixteenth of the byte cap, and the file that holds them.
  const std::size_t wide = engine::Resources::kMaxBytes / 16 - 64;
  const std::string wideName(wide - std::string(R"({"name": ""})").size(), 'n');
  dir.Write("Prefabs/Wide.prefab", R"({"name": ")" + wideName + "\"}");
  std::string sixteen = R"({"children": [)";
  for (int i = 0; i < 16; ++i) sixteen += std::string(i ? ", " : "") + R"({"template": "Prefabs/Wide"})";
  dir.Write("Prefabs/Sixteen.prefab", sixteen + "]}");
  engine::World w(engine::WorldOptions{.assetRoots = {dir.root()}});
  LogCapture log;
  auto sixteenWide = w.resources().LoadTemplate("Prefabs/Sixteen");
  ASSERT_NE(sixteenWide, nullptr);
  EXPECT_EQ(sixteenWide->bytes, 16 * wide + sixteen.size() + 2);
  EXPECT_LE(sixteenWide->bytes, engine::Resources::kMaxBytes);
  EXPECT_EQ(sixteenWide->roots.front().children.at(15).Name(), wideName);
  auto deep = w.resources().LoadTemplate("Prefabs/Deep");
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(deep->depth, engine::Resources::kMaxDepth);
  engine::SceneObject* o = w.Instantiate("Prefabs/Chain/0");
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->name(), "last");
  EXPECT_TRUE(log.Lines().empty());
}

// Content at every depth cap, loaded, instantiated, played and destroyed on a thread with a
// phone game thread's stack (1 MB): it fits, and outside the sanitizers within a quarter of it.
TEST(HostileContent, ContentAtTheDepthCapsFitsAPhoneThreadsStack) {
  constexpr std::size_t kMax = engine::Resources::kMaxDepth;
  testsupport::TempAssets dir;
  // Objects nested to the cap in one file, as UI elements under a canvas.
  dir.Write("Prefabs/Deep.prefab",
            R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
                Nested(kMax - 2, R"({"components": [{"type": "RectTransform"}, {"type": "Image"}], "children": [)",
                       R"({"components": [{"type": "RectTransform"}, {"type": "Text", "text": "deep"}]})", "]}") +
                "]}");
  // Templates referring to templates to the cap, each a level deeper: both caps reached at once.
  for (std::size_t i = 0; i + 1 < kMax; ++i)
    dir.Write("Prefabs/Ladder/" + std::to_string(i) + ".prefab",
              R"({"children": [{"template": "Prefabs/Ladder/)" + std::to_string(i + 1) + "\"}]}");
  dir.Write("Prefabs/Ladder/" + std::to_string(kMax - 1) + ".prefab", R"({"name": "top"})");
  // A JSON-valued field nested to its own cap (walked and copied; refused for its content).
  dir.Write("Prefabs/Controller.prefab",
            R"({"components": [{"type": "Animator", "controller": {"states": ["A"], "parameters": )" +
                Nested(engine::kMaxJsonDepth - 2, "[", "1", "]") + "}}]}");
  struct Case {
    const char* load;
    std::size_t depth;  // of the instance; 0: refused
  };
  for (const Case& c : {Case{"Prefabs/Deep", kMax}, Case{"Prefabs/Ladder/0", kMax}, Case{"Prefabs/Controller", 0}}) {
    SCOPED_TRACE(c.load);
    std::size_t depth = 0, errors = 0;
    const std::size_t used = testsupport::RunOnStack(1 << 20, [&] {
      engine::World w(engine::WorldOptions{.assetRoots = {dir.root()}});
      engine::ui::RegisterTypes(w.types());
      LogCapture log;
      if (engine::SceneObject* o = w.Instantiate(c.load)) {
        for (engine::SceneObject* n = o; n; n = n->childCount() ? n->child(0) : nullptr) ++depth;
        for (int i = 0; i < 3; ++i) w.Frame(engine::Time::kFixedStep);
        w.Destroy(*o);
        w.Frame(engine::Time::kFixedStep);
      }
      errors = log.Count(LogLevel::Error);
    });
    EXPECT_EQ(depth, c.depth);
    EXPECT_EQ(errors, c.depth ? 0u : 1u);
    if (testsupport::kMemoryLimits) {
      EXPECT_LE(used, std::size_t{256} << 10) << "a quarter of the stack";
    }
    std::printf("%s: %zu KB of stack\n", c.load, used >> 10);
  }
}

}  // namespace
