// The resource store: roots, path safety, malformed content, caching and unloading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/content/content.h"
#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "engine/scene/world.h"
#include "tests/engine/scene/probe.h"
#include "tests/support/temp_assets.h"

namespace enginetest {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::World;

// The second root is base/Config, not base, so a name counts from inside its own root: the file
// written as Config/Level/00002 is reached there as Level/00002.
TEST(ResourcesTest, EarlierRootWinsAndPathsCannotLeaveTheRoots) {
  testsupport::TempAssets overlay, base;
  overlay.Write("Config/Level/00001.asset", R"({"from":"overlay"})");
  base.Write("Config/Level/00001.asset", R"({"from":"base"})");
  base.Write("Config/Level/00002.asset", R"({"from":"base"})");
  // This file sits one folder above the second root. "../secret" and "Level/../../secret" would
  // both land on it if the dots were followed, so their refusal below cannot be put down to a
  // missing file.
  base.Write("secret.asset", R"({"from":"outside"})");
  World w(engine::WorldOptions{.assetRoots = {overlay.root(), base.root() / "Config"}});
  auto& r = w.resources();
  EXPECT_EQ((*r.LoadAsset("Config/Level/00001"))["from"], "overlay");
  EXPECT_EQ(r.LoadAsset("Config/Level/00002"), nullptr);  // base root is base/Config
  EXPECT_EQ((*r.LoadAsset("Level/00002"))["from"], "base");
  for (const char* bad : {"../secret", "Level/../../secret", "/etc/passwd", ""})
    EXPECT_FALSE(r.Locate(bad, ".asset").has_value()) << bad;
}

// List returns bare names: the extension is taken off, the names are sorted, and a name found in
// two roots appears once.
TEST(ResourcesTest, ListNamesAFoldersFilesOfOneKindOnceAcrossTheRoots) {
  testsupport::TempAssets overlay, base;
  // The first root holds 00002 and the second holds 00001 and 00002. Joining the listings root by
  // root would give 00002, 00001, 00002, so the expected result shows both the merge and the sort.
  overlay.Write("Config/Level/00002.asset", "{}");
  base.Write("Config/Level/00001.asset", "{}");
  base.Write("Config/Level/00002.asset", "{}");
  base.Write("Config/Level/notes.txt", "");
  // A listing does not go down into subfolders, so 00003 must stay out of it, as must 00004 from
  // the folder beside it.
  base.Write("Config/Level/Deeper/00003.asset", "{}");
  base.Write("Config/Other/00004.asset", "{}");
  World w(engine::WorldOptions{.assetRoots = {overlay.root(), base.root()}});
  const auto& r = w.resources();
  EXPECT_EQ(r.List("Config/Level", ".asset"), (std::vector<std::string>{"00001", "00002"}));
  EXPECT_EQ(r.List("Config/Level/", ".asset"), (std::vector<std::string>{"00001", "00002"}));
  EXPECT_EQ(r.List("Config/Level", ".txt"), (std::vector<std::string>{"notes"}));
  // In turn: a missing folder, a file where a folder is expected, a climb out of the root, an
  // absolute path, an empty name and a control character. List answers with an empty vector for
  // these, so a caller gets no separate failure to handle.
  for (const char* none : {"Config/Missing", "Config/Level/00001.asset", "../Config/Level", "/etc", "", "Config\n"})
    EXPECT_TRUE(r.List(none, ".asset").empty()) << none;
}

// A control character in a name would reach the OS: a NUL cuts the name there (the extension
// goes, and another file would be parsed), others are taken literally.
TEST(ResourcesTest, NamesWithControlCharactersAreRefused) {
  testsupport::TempAssets root;
  // X.asset is there to be found by mistake: "Prefabs/X.asset\0" with ".prefab" added, cut at the
  // NUL, would open this file and parse it as a template. The refusals below are therefore not
  // plain misses.
  root.Write("Prefabs/X.asset", R"({"name": "X"})");
  root.Write("Prefabs/X.prefab", R"({"name": "X"})");
  World w(engine::WorldOptions{.assetRoots = {root.root()}});
  auto& r = w.resources();
  using namespace std::string_literals;
  // The name is a std::string, with the s suffix on literals that hold a NUL, because a const
  // char* would end at that NUL and the case would test nothing. The expected text writes the byte
  // as two capital hex digits, so a newline is \x0A.
  const struct {
    std::string name;
    const char* shown;
  } cases[] = {
      {"Prefabs/X.asset\0"s, "Prefabs/X.asset\\x00"},
      {"Prefabs/X\0.txt"s, "Prefabs/X\\x00.txt"},
      {"Prefabs/\nX", "Prefabs/\\x0AX"},
      {"Prefabs/X\x7F", "Prefabs/X\\x7F"},
      {"\tPrefabs/X", "\\x09Prefabs/X"},
  };
  for (const auto& c : cases) {
    // A new capture for each case keeps the count below to the lines of this one name.
    LogCapture log;
    EXPECT_EQ(r.LoadTemplate(c.name), nullptr) << c.shown;
    EXPECT_FALSE(r.Exists(c.name, ".asset")) << c.shown;
    // Two lines, one from LoadTemplate and one from Exists: the second lookup of a refused name is
    // logged again.
    EXPECT_EQ(log.Count(LogLevel::Error, "Resource name \""s + c.shown + "\" has a control character; refused"), 2u)
        << c.shown;
  }
  // The plain name still loads from the same store, which shows that the files themselves are good
  // and that the refusals were about the names.
  EXPECT_NE(r.LoadTemplate("Prefabs/X"), nullptr);
}

// Names and keys from content reach the error lines written \xNN: every line stays one line.
TEST(ResourcesTest, ControlCharactersFromContentKeepErrorLinesOnOneLine) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {R"({"children": [{"template": "Prefabs/X\u0000.txt"}]})",
       ": /children/0/template: no usable template Prefabs/X\\x00.txt"},
      {R"({"template": "Prefabs/\nX"})", ": /template: no usable template Prefabs/\\x0AX"},
      {R"({"na\nme": 1})", ": /na\\x0Ame: unknown key"},
      {R"({"components": [{"type": "No\u0007pe"}]})", ": /components/0/type: unknown component type 'No\\x07pe'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    testsupport::TempAssets dir;
    const auto file = dir.Write("Prefabs/Bad.prefab", c.text);
    World w(engine::WorldOptions{.assetRoots = {dir.root()}});
    LogCapture log;
    EXPECT_EQ(w.Instantiate("Prefabs/Bad"), nullptr);
    // The template's own path, the JSON path and the escaped name must stand together in one line,
    // and that line must appear once.
    EXPECT_EQ(log.Count(LogLevel::Error, "Malformed template " + file.string() + c.shown), 1u);
    for (const engine::LogLine& line : log.Lines())
      EXPECT_TRUE(std::none_of(line.text.begin(), line.text.end(), [](char ch) {
        // The cast matters where char is signed: a byte of 0x80 or more, as in a UTF-8 path, would
        // be negative, fall below 0x20 and be taken for a control character.
        return static_cast<unsigned char>(ch) < 0x20;
      })) << line.text;
  }
}

// Links are followed only as far as the roots reach: a link to a file in another root is content,
// a link (to a file or a folder) that leads outside every root is refused.
TEST(ResourcesTest, FilesWhoseRealPathIsOutsideEveryRootAreRefused) {
  // The first two folders become asset roots further down; the third does not, and it holds the
  // file that the bad links lead to.
  testsupport::TempAssets root, other, outside;
  root.Write("Prefabs/Real.prefab", R"({"name": "Real"})");
  other.Write("Shared/Other.prefab", R"({"name": "Other"})");
  outside.Write("secret.prefab", R"({"name": "Secret"})");
  namespace fs = std::filesystem;
  fs::create_symlink(root.root() / "Prefabs/Real.prefab", root.root() / "Prefabs/Alias.prefab");
  // A relative target is resolved from the folder of the link, here Prefabs, and not from the root
  // or the working directory.
  fs::create_symlink("Real.prefab", root.root() / "Prefabs/Relative.prefab");
  fs::create_symlink(other.root() / "Shared/Other.prefab", root.root() / "Prefabs/FromOther.prefab");
  fs::create_symlink(outside.root() / "secret.prefab", root.root() / "Prefabs/Escape.prefab");
  // From root/Prefabs, "../../" reaches the folder that holds the root. The link leads to the
  // secret file only if both temporary folders lie side by side there.
  fs::create_symlink("../../" + outside.root().filename().string() + "/secret.prefab",
                     root.root() / "Prefabs/Climb.prefab");
  // Here the link is a folder in the middle of the path. In "Linked/secret" the last part is an
  // ordinary file, so looking only at whether the file itself is a link would miss it.
  fs::create_symlink(outside.root(), root.root() / "Linked");
  World w(engine::WorldOptions{.assetRoots = {root.root(), other.root()}});
  auto& r = w.resources();

  for (const char* good : {"Prefabs/Real", "Prefabs/Alias", "Prefabs/Relative", "Prefabs/FromOther", "Shared/Other"})
    EXPECT_NE(r.LoadTemplate(good), nullptr) << good;
  for (const char* bad : {"Prefabs/Escape", "Prefabs/Climb", "Linked/secret"}) {
    LogCapture log;
    EXPECT_EQ(r.LoadTemplate(bad), nullptr) << bad;
    // One lookup gives one line, even though two roots are set.
    EXPECT_EQ(log.Count(LogLevel::Error, "outside every asset root; refused"), 1u) << bad;
    // The line gives both the name as it lies under the root and the real file behind it, so that
    // whoever reads the log can find the link at fault.
    EXPECT_EQ(log.Count(LogLevel::Error, (root.root() / bad).string() + ".prefab leads to " +
                                             (outside.root() / "secret.prefab").string()),
              1u)
        << bad;
  }
}

// A store whose files are fixed asks the file system once per name: what it found, or that no
// root has the name, holds after the files change (a store not fixed sees the change, and new
// roots are looked in afresh); a refused name is refused and logged at every lookup.
TEST(ResourcesTest, FixedFilesAreFoundOnceAndRefusalsStayLoud) {
  namespace fs = std::filesystem;
  // Both kinds of store go through the same steps, and the conditional expectations below mark
  // exactly where their answers part.
  for (const bool fixed : {false, true}) {
    SCOPED_TRACE(fixed ? "fixed" : "not fixed");
    testsupport::TempAssets root, outside;
    const fs::path a = root.Write("Config/A.asset", "{}");
    outside.Write("secret.asset", "{}");
    fs::create_symlink(outside.root() / "secret.asset", root.root() / "Config/Escape.asset");
    World w(engine::WorldOptions{.assetRoots = {root.root()}});
    auto& r = w.resources();
    // The switch comes before the first lookup, so the answers for A and B are both gathered under
    // the fixed rule.
    if (fixed) r.SetFilesFixed();
    EXPECT_EQ(r.Locate("Config/A", ".asset"), a);
    // B does not exist yet. This miss is what a fixed store has to remember, just as it remembers
    // where A was.
    EXPECT_EQ(r.Locate("Config/B", ".asset"), std::nullopt);
    // Deleting A and creating B turns both earlier answers around, so each lookup below shows
    // whether it came from memory or from the disk.
    fs::remove(a);
    const fs::path b = root.Write("Config/B.asset", "{}");
    // A fixed store hands back the path of a file that is gone. A caller gets the remembered
    // location, not a promise that the file can still be opened.
    EXPECT_EQ(r.Locate("Config/A", ".asset"), fixed ? std::optional(a) : std::nullopt);
    EXPECT_EQ(r.Locate("Config/B", ".asset"), fixed ? std::nullopt : std::optional(b));
    EXPECT_EQ(r.Locate("Config/A", ".prefab"), std::nullopt) << "the extension is part of the name";
    // The second round is the one that counts: if the refusal were remembered like an ordinary
    // miss, it would return nothing without logging and the count would be 0.
    for (int i = 0; i < 2; ++i) {
      LogCapture log;
      EXPECT_EQ(r.Locate("Config/Escape", ".asset"), std::nullopt);
      EXPECT_EQ(log.Count(LogLevel::Error, "outside every asset root; refused"), 1u);
    }
    // Setting the roots drops what a fixed store remembers, even when the root is the same one.
    // Both modes now agree with the disk: B is found and A is gone.
    r.SetRoots({root.root()});
    EXPECT_EQ(r.Locate("Config/B", ".asset"), b);
    EXPECT_EQ(r.Locate("Config/A", ".asset"), std::nullopt);
  }
}

// One broken template and a part of the error text it must produce. The last field may hold a JSON
// path with its problem, or just the problem, as for "integer out of range".
struct MalformedCase {
  const char* name;
  const char* text;
  const char* where;  // JSON path or problem the error line must name
};

TEST(ResourcesTest, MalformedTemplateIsReportedWithFileAndPathAndLoadsAsNothing) {
  // Every text is saved as Prefabs/Bad, which is why the last case, naming Prefabs/Bad, refers to
  // itself. In the overflow case 3000000000 is beyond 2147483647, the largest signed 32-bit value,
  // and must be refused rather than wrapped.
  const MalformedCase cases[] = {
      {"not json", R"({"name": )", "invalid JSON"},
      {"root not object", R"([1,2])", ": /: expected an object"},
      {"unknown key", R"({"name":"a","colour":1})", "/colour: unknown key"},
      {"bad position", R"({"position":[1]})", "/position: expected 2 or 3 numbers"},
      {"unknown component", R"({"components":[{"type":"Nope"}]})", "/components/0/type: unknown component type 'Nope'"},
      {"wrong field type", R"({"children":[{"components":[{"type":"Probe","value":"x"}]}]})",
       "/children/0/components/0/value: expected an integer"},
      {"unknown field", R"({"components":[{"type":"Probe","valeu":1}]})", "/components/0/valeu: 'Probe' has no field"},
      {"integer overflow", R"({"components":[{"type":"Probe","value":3000000000}]})", "integer out of range"},
      {"missing nested template", R"({"template":"Prefabs/Nowhere"})", "/template: no usable template Prefabs/Nowhere"},
      {"self reference", R"({"template":"Prefabs/Bad"})", "template refers to itself"},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempAssets dir;
    const auto file = dir.Write("Prefabs/Bad.prefab", c.text);
    World w(engine::WorldOptions{.assetRoots = {dir.root()}});
    // Without this, Probe would be an unknown component and the cases about its fields would fail
    // at the type, before their fields were looked at.
    RegisterProbe(w.types());
    LogCapture log;
    EXPECT_EQ(w.Instantiate("Prefabs/Bad"), nullptr);
    // A failure deep in the file, such as the one in a child's component, must not leave a
    // half-built object in the World.
    EXPECT_EQ(w.rootCount(), 0u);
    // This has to be an ASSERT: the messages below call Lines().back(), which must not be done on
    // an empty list.
    ASSERT_GE(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(file.string())) << log.Lines().back().text;
    EXPECT_TRUE(log.Contains(c.where)) << log.Lines().back().text;
  }
}

// The files form a chain, Other to Outer to Inner, and only Inner has a fault: its name is a
// number.
TEST(ResourcesTest, ATemplateFailingThroughAnotherIsOneLineNamingBothFiles) {
  testsupport::TempAssets dir;
  const auto inner = dir.Write("Prefabs/Inner.prefab", R"({"name": 5})");
  const auto outer = dir.Write("Prefabs/Outer.prefab", R"({"children": [{"template": "Prefabs/Inner"}]})");
  const auto other = dir.Write("Prefabs/Other.prefab", R"({"template": "Prefabs/Outer"})");
  World w(engine::WorldOptions{.assetRoots = {dir.root()}});
  LogCapture log;
  const std::string cause = "Malformed template " + inner.string() + ": /name: expected a string";
  EXPECT_EQ(w.Instantiate("Prefabs/Outer"), nullptr);
  // The exact size shows that Inner gets no line of its own when it fails on behalf of Outer; its
  // message is the tail of Outer's line.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].text, "Malformed template " + outer.string() +
                                     ": /children/0/template: no usable template Prefabs/Inner: " + cause);

  // Inner is now asked for directly. It fails again, but adds no line because its cause has
  // already been logged.
  EXPECT_EQ(w.Instantiate("Prefabs/Inner"), nullptr);
  EXPECT_EQ(log.Lines().size(), 1u) << "reported already, as the cause";
  // Further up the chain the line still names the file at fault, and only it.
  EXPECT_EQ(w.Instantiate("Prefabs/Other"), nullptr);
  ASSERT_EQ(log.Lines().size(), 2u);
  // Outer's own step, /children/0/template, is left out: the line goes from Other's reference
  // straight to the cause in Inner, so it does not grow with each level of nesting.
  EXPECT_EQ(log.Lines()[1].text,
            "Malformed template " + other.string() + ": /template: no usable template Prefabs/Outer: " + cause);
}

TEST(ResourcesTest, TemplateCarriesNamesTransformsFieldsAndNestedTemplates) {
  testsupport::TempAssets dir;
  // Gold sets a name, a tag, a position and a component. Row uses it twice and overrides different
  // parts, so what is left over in each child must have come from here.
  dir.Write("Prefabs/Gold.prefab",
            R"({"name":"Gold","tag":"Item","position":[0,1.5],"components":[{"type":"Probe","value":7}]})");
  dir.Write("Prefabs/Row.prefab", R"({"name":"Row","rotation":45,"scale":[2,2],"children":[
      {"template":"Prefabs/Gold","name":"G1","position":[3,1.5,0]},
      {"template":"Prefabs/Gold","active":false}]})");
  World w(engine::WorldOptions{.assetRoots = {dir.root()}});
  RegisterProbe(w.types());
  engine::SceneObject* row = w.Instantiate("Prefabs/Row");
  ASSERT_NE(row, nullptr);
  EXPECT_FLOAT_EQ(row->transform().localRotation(), 45);
  EXPECT_FLOAT_EQ(row->transform().localScale().x, 2);
  ASSERT_EQ(row->childCount(), 2u);
  engine::SceneObject* g1 = row->child(0);
  EXPECT_EQ(g1->name(), "G1");
  EXPECT_EQ(g1->tag(), "Item");
  EXPECT_FLOAT_EQ(g1->transform().localPosition().x, 3);
  EXPECT_EQ(g1->GetComponent<Probe>()->value, 7);
  // This child gives no name and so keeps the template's, while its "active" still overrides. An
  // override replaces single properties, not the whole object.
  EXPECT_EQ(row->child(1)->name(), "Gold");
  EXPECT_FALSE(row->child(1)->activeSelf());
  // Each instantiation is a deep copy.
  g1->GetComponent<Probe>()->value = 99;
  // The 99 was written to an object of the first Row. A second Row still starts from 7, so
  // components do not share their values with the template.
  EXPECT_EQ(w.Instantiate("Prefabs/Row")->child(0)->GetComponent<Probe>()->value, 7);
}

// Worlds handed one Content one after another: each file is parsed once for all of them, each
// World builds its own copies, and nothing a World did to its objects reaches the next one.
TEST(ResourcesTest, WorldsSharingContentParseEachFileOnceAndBuildTheirOwnCopies) {
  testsupport::TempAssets dir, dataA, dataB;
  dir.Write("Prefabs/Gold.prefab", R"({"name":"Gold","components":[{"type":"Probe","value":7}]})");
  dir.Write("Config/Level.asset", R"({"length": 3})");
  // The test keeps its own shared_ptr, so the store, its cache and its types outlive each World
  // made in the loop.
  auto content = std::make_shared<engine::Content>(std::vector<std::filesystem::path>{dir.root()});
  RegisterProbe(content->types);
  for (int play = 0; play < 3; ++play) {
    SCOPED_TRACE(play);
    // The World is local to the loop body and is destroyed before the next one is made. The data
    // folder changes between plays (dataB, dataA, dataB) while the content stays the same.
    World w(engine::WorldOptions{.content = content, .dataDir = play % 2 ? dataA.root() : dataB.root()});
    EXPECT_EQ(&w.resources(), &content->resources);
    EXPECT_EQ(&w.types(), &content->types);
    engine::SceneObject* gold = w.Instantiate("Prefabs/Gold");
    ASSERT_NE(gold, nullptr);
    ASSERT_NE(gold->GetComponent<Probe>(), nullptr) << "the type registered once serves every World";
    EXPECT_EQ(gold->GetComponent<Probe>()->value, 7) << "a copy of the template, not of the last World's";
    // Left in place on purpose: if the next World took over this object or its component, its
    // check for 7 would find 99.
    gold->GetComponent<Probe>()->value = 99;
    EXPECT_EQ(w.FindAll<Probe>().size(), 1u);
    EXPECT_EQ((*w.resources().LoadAsset("Config/Level"))["length"], 3);
    // Two files, the prefab and the asset, are parsed in the first play. The count is still 2
    // after the second and third, so those were served from the cache.
    EXPECT_EQ(content->resources.parseCount(), 2u);
  }
  // A World of its own parses for itself.
  World own(engine::WorldOptions{.assetRoots = {dir.root()}});
  EXPECT_NE(&own.resources(), &content->resources);
  ASSERT_NE(own.resources().LoadAsset("Config/Level"), nullptr);
  // The count is 1 because this World has its own store and has loaded just the asset; nothing
  // carries over from the shared one.
  EXPECT_EQ(own.resources().parseCount(), 1u);
}

// A store whose Worlds share it keeps a larger budget of files nobody holds; the files beyond
// any budget still go, least recently used first.
TEST(ResourcesTest, TheBudgetOfUnusedFilesCanBeSet) {
  testsupport::TempAssets dir;
  for (int i = 0; i < 6; ++i) dir.Write("Config/A" + std::to_string(i) + ".asset", R"({"pad": "0123456789"})");
  World w(engine::WorldOptions{.assetRoots = {dir.root()}});
  auto& r = w.resources();
  // The returned pointers are dropped at once, so nobody holds these files. Loading them in order
  // makes A0 the least recently used and A5 the most.
  for (int i = 0; i < 6; ++i) r.LoadAsset("Config/A" + std::to_string(i));
  r.UnloadUnused();
  EXPECT_EQ(r.cachedCount(), 6u) << "within the default budget";
  // The first limit is a number of files, the second an amount of text, which is left unlimited
  // here. With six files and room for four, A0 and A1 have to go.
  r.SetUnusedBudget(4, SIZE_MAX);
  r.UnloadUnused();
  EXPECT_EQ(r.cachedCount(), 4u);
  // The cache size cannot tell which files stayed. The parse counter can: it stands still for a
  // file that is cached and goes up by one for a file read again.
  const auto before = r.parseCount();
  r.LoadAsset("Config/A5");  // among the most recent: kept
  EXPECT_EQ(r.parseCount(), before);
  r.LoadAsset("Config/A0");  // the least recent: it went
  EXPECT_EQ(r.parseCount(), before + 1);
  // Now the limits are the other way round: any number of files, but no text. Since each file has
  // some text, none can stay.
  r.SetUnusedBudget(SIZE_MAX, 0);  // no text at all
  r.UnloadUnused();
  EXPECT_EQ(r.cachedCount(), 0u);
}

TEST(ResourcesTest, UnloadUnusedKeepsNoMoreThanItsBudgetOfTextForFilesNobodyHolds) {
  testsupport::TempAssets dir;
  // A level far longer than the budget, and a small one.
  std::string big = R"({"pad": ")";
  // The padding alone is as long as the whole text budget, so with the JSON around it this one
  // file is over the limit by itself.
  big.append(engine::Resources::kKeepUnusedBytes, 'x');
  big += R"("})";
  dir.Write("Config/Big.asset", big);
  dir.Write("Config/Small.asset", R"({"pad": ""})");
  World w(engine::WorldOptions{.assetRoots = {dir.root()}});
  auto& r = w.resources();
  // The pointer kept here is what holds Big; the result of the next load is thrown away, so Small
  // is unused from the start.
  auto held = r.LoadAsset("Config/Big");
  r.LoadAsset("Config/Small");
  r.UnloadUnused();
  // Big is over the budget but held, so it stays, and its size does not push Small out either.
  EXPECT_EQ(r.cachedCount(), 2u) << "held, and small enough";
  held.reset();
  r.UnloadUnused();
  EXPECT_EQ(r.cachedCount(), 1u) << "the big one goes once nobody holds it";
  const auto before = r.parseCount();
  // These two loads show which file was left: Small comes from the cache, while Big has to be
  // parsed again.
  r.LoadAsset("Config/Small");
  EXPECT_EQ(r.parseCount(), before);
  ASSERT_NE(r.LoadAsset("Config/Big"), nullptr);
  EXPECT_EQ(r.parseCount(), before + 1);
}

TEST(ResourcesTest, UnloadUnusedBoundsTheCacheWithoutReparsingHotTemplates) {
  testsupport::TempAssets dir;
  // Three times the number of files the cache keeps, so that most of them must be dropped along
  // the way.
  const std::size_t files = engine::Resources::kKeepUnused * 3;
  for (std::size_t i = 0; i < files; ++i) dir.Write("Prefabs/P" + std::to_string(i) + ".prefab", R"({"name":"p"})");
  dir.Write("Prefabs/Hot.prefab", R"({"name":"hot"})");
  World w(engine::WorldOptions{.assetRoots = {dir.root()}});
  auto& r = w.resources();
  // Each round uses one new template and then Hot. Hot is thus among the latest used whenever
  // UnloadUnused runs, and dropping the least recent first never reaches it.
  for (std::size_t i = 0; i < files; ++i) {
    w.Destroy(*w.Instantiate("Prefabs/P" + std::to_string(i)));
    w.Destroy(*w.Instantiate("Prefabs/Hot"));
    r.UnloadUnused();
    EXPECT_LE(r.cachedCount(), engine::Resources::kKeepUnused);
  }
  w.Frame(0);
  EXPECT_EQ(r.parseCount(), files + 1);  // "Hot" parsed once, however often it was used

  auto held = r.LoadTemplate("Prefabs/P0");  // parsed again, then held
  // Loading all the others after P0 makes it the least recently used file, the first to go if
  // holding it did not count.
  for (std::size_t i = 1; i < files; ++i) r.LoadTemplate("Prefabs/P" + std::to_string(i));
  r.UnloadUnused();
  const auto before = r.parseCount();
  // The pointers are compared, not the contents: while someone holds the template, a new load must
  // give the same object and not a second copy.
  EXPECT_EQ(r.LoadTemplate("Prefabs/P0"), held);  // never dropped while held
  EXPECT_EQ(r.parseCount(), before);
}

TEST(ResourcesTest, AssetMustBeAJsonObject) {
  testsupport::TempAssets dir;
  // A is valid JSON but an array, and B is not JSON at all; both count as malformed. C is not
  // written, and a missing file is no error here.
  dir.Write("Config/A.asset", "[]");
  dir.Write("Config/B.asset", "{oops");
  World w(engine::WorldOptions{.assetRoots = {dir.root()}});
  LogCapture log;
  EXPECT_EQ(w.resources().LoadAsset("Config/A"), nullptr);
  EXPECT_EQ(w.resources().LoadAsset("Config/B"), nullptr);
  EXPECT_EQ(w.resources().LoadAsset("Config/C"), nullptr);  // missing: silent
  EXPECT_EQ(log.Count(LogLevel::Error, "Malformed asset"), 2u);
}

TEST(ResourcesTest, DefaultRootsFindTheAssetsNextToTheExecutableOrItsParent) {
  testsupport::TempAssets dir;
  dir.Write("Assets/Resources/Scenes/Main.scene", "{}");
  // Just the build folder is created. The executable's path is used to work out where to look, and
  // no file needs to exist there.
  std::filesystem::create_directories(dir.root() / "build");
  const auto roots = engine::Resources::DefaultRoots(dir.root() / "build" / "orvane");
  ASSERT_EQ(roots.size(), 1u);
  // Both sides are made canonical because the same folder can be spelt differently, for example
  // through ".." or through a link in the temporary path.
  EXPECT_EQ(std::filesystem::weakly_canonical(roots[0]),
            std::filesystem::weakly_canonical(dir.root() / "Assets/Resources"));
}

}  // namespace
}  // namespace enginetest
