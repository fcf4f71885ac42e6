/*
 * Saves small records through Util into a temporary data directory and compares the files byte for
 * byte with what Nrbf::Write gives for the same record. The fixture opens a World on that
 * directory and captures the log, so a test can check the returned value, the file and the logged
 * lines together. Two hooks steer Util from inside: the save hook sees each step of a save and can
 * stop it there, the read hook can put an error number in place of a successful step. Both are set
 * through static calls, so they must be cleared before anything they refer to is gone. Cases
 * without a World, or without a usable folder, stand outside the fixture.
 */
#include "orvane/core/util.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "orvane/core/nrbf.h"
#include "tests/orvane/temp_data_dir.h"

namespace Orvane {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::ListNames;
using testing::ReadBytes;
using testing::WriteBytes;

struct Gem {
  int count = 3;
  bool shiny = false;
  // The layout is built once, on the first call, and later calls share it. The order of the list
  // is the order of the record's members: members[0] is count and members[1] is shiny, which the
  // tests below rely on when they spoil a record by index.
  static const RecordLayout<Gem>& Layout() {
    static const RecordLayout<Gem> layout{
        "Orvane.Gem", GameLibrary::kDisplayName, {{"count", &Gem::count}, {"shiny", &Gem::shiny}}};
    return layout;
  }
  // Lets EXPECT_EQ compare the optional that ReadData returns directly with an expected Gem; an
  // empty optional then counts as unequal.
  friend bool operator==(const Gem&, const Gem&) = default;
};

// Has the same member names and types as Gem, so a Stone stream read as a Gem can be refused for
// its class name and nothing else.
struct Stone {
  int count = 0;
  bool shiny = false;
  static const RecordLayout<Stone>& Layout() {
    static const RecordLayout<Stone> layout{
        "Orvane.Stone", GameLibrary::kDisplayName, {{"count", &Stone::count}, {"shiny", &Stone::shiny}}};
    return layout;
  }
};

class UtilTest : public ::testing::Test {
 protected:
  UtilTest() : world_(engine::WorldOptions{.assetRoots = {}, .dataDir = dir_.path()}) {}
  // Hooks capture locals of the test body by reference, and a failed ASSERT leaves the body early.
  // Clearing them here keeps such a hook from running in a later test with references to variables
  // that no longer exist.
  ~UtilTest() override {
    Util::SetSaveStepHookForTesting({});
    Util::SetReadFaultHookForTesting({});
  }

  // Builds the path without creating anything, so tests can also use it to check that the folder
  // does not exist yet.
  fs::path Folder() const { return dir_.path() / "GAMEDATA"; }
  fs::path File(const std::string& name) const { return Folder() / name; }

  // The order of these members matters: world_ is constructed from dir_.path(), so dir_ comes
  // first. Destruction runs the other way round, and the World is gone before its directory object
  // is.
  testing::TempDataDir dir_;
  engine::World world_;
  engine::LogCapture log_;
};

TEST_F(UtilTest, SaveFolderIsTheDataDirectoryFollowedByDataPath) {
  EXPECT_EQ(Util::SaveFolder(), fs::path(dir_.path().string() + "/GAMEDATA"));
  EXPECT_EQ(Util::SavePath("UserInfo"), fs::path(dir_.path().string() + "/GAMEDATA/UserInfo"));
}

TEST_F(UtilTest, SavingCreatesTheFolderAndTheFile) {
  // Opening the World has not made the folder, so finding it later is the work of the save.
  ASSERT_FALSE(fs::exists(Folder()));
  Util::SavaData("Gem", Gem{7, true});
  EXPECT_EQ(ReadBytes(File("Gem")), Nrbf::Write(ToRecord(Gem{7, true})));
  EXPECT_EQ(Util::ReadData<Gem>("Gem"), (Gem{7, true}));
  EXPECT_EQ(ListNames(Folder()), std::vector<std::string>{"Gem"});  // no temporary file left
  EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(UtilTest, SavingOverAnyOldFileLeavesExactlyTheNewStream) {
  const Bytes fresh = Nrbf::Write(ToRecord(Gem{1, false}));
  // A valid stream with other values, a long run of junk and an empty file. Bytes of the junk left
  // behind the new stream would show if the file were written over in place without being cut.
  for (const Bytes& old : {Nrbf::Write(ToRecord(Gem{9, true})), Bytes(1000, 0xAB), Bytes{}}) {
    WriteBytes(File("Gem"), old);
    Util::SavaData("Gem", Gem{1, false});
    EXPECT_EQ(ReadBytes(File("Gem")), fresh) << old.size();
  }
  EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(UtilTest, ReadingAMissingFileGivesNothingLogsNothingAndMakesTheFolder) {
  // Unlike HasData in the next test, a read creates the save folder even when there is no file to
  // read.
  EXPECT_FALSE(Util::ReadData<Gem>("Gem"));
  EXPECT_TRUE(fs::is_directory(Folder()));
  EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(UtilTest, HasDataSeesOnlyAnExistingFileAndMakesNoFolder) {
  EXPECT_FALSE(Util::HasData("Gem"));
  EXPECT_FALSE(fs::exists(Folder()));
  Util::SavaData("Gem", Gem{});
  EXPECT_TRUE(Util::HasData("Gem"));
  EXPECT_FALSE(Util::HasData("Other"));
}

TEST_F(UtilTest, UnreadableFilesLogAnErrorGiveNothingAndStayAsTheyAre) {
  // Gem{} has count 3 and shiny false. Each record below departs from it in one respect, so the
  // logged fault can be tied to that one change.
  Bytes valid = Nrbf::Write(ToRecord(Gem{}));
  Bytes otherClass = Nrbf::Write(ToRecord(Stone{}));
  SavedRecord lib = ToRecord(Gem{});
  lib.libraryName = "Orvane.Gameplay, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
  SavedRecord renamed = ToRecord(Gem{});
  renamed.members[1].name = "shine";
  SavedRecord retyped = ToRecord(Gem{});
  retyped.members[0].value = true;
  SavedRecord extra = ToRecord(Gem{});
  extra.members.push_back({"more", std::int32_t{1}});
  struct Case {
    const char* what;
    Bytes bytes;
    const char* fault;
  };
  // Each fault is a fragment to be found in the logged line. The last row holds 1048577 zero
  // bytes, one more than 1 MiB, and is refused for its size, not for what the bytes say.
  const Case cases[] = {
      {"empty", {}, "stream ends before header record type"},
      {"truncated", Bytes(valid.begin(), valid.end() - 1), "message end"},
      {"other class", otherClass, "class name \"Orvane.Stone\""},
      {"other library", Nrbf::Write(lib), "library name"},
      {"other member name", Nrbf::Write(renamed), "\"shine\""},
      {"other member type", Nrbf::Write(retyped), "wrong primitive type"},
      {"extra member", Nrbf::Write(extra), "3 members"},
      {"too large", Bytes((1 << 20) + 1, 0), "larger than"},
  };
  for (const Case& c : cases) {
    WriteBytes(File("Gem"), c.bytes);
    log_.Clear();
    EXPECT_FALSE(Util::ReadData<Gem>("Gem")) << c.what;
    // Fatal on purpose: the checks after it index the first line, which must exist.
    ASSERT_EQ(log_.Lines().size(), 1u) << c.what;
    EXPECT_EQ(log_.Lines()[0].level, engine::LogLevel::Error);
    EXPECT_NE(log_.Lines()[0].text.find(c.fault), std::string::npos) << c.what << ": " << log_.Lines()[0].text;
    // A failed read neither repairs, moves nor deletes the file; that is left to callers such as
    // those using SetAside.
    EXPECT_EQ(ReadBytes(File("Gem")), c.bytes) << c.what;
  }
}

// Callers that decide what to do with a bad file learn which kind of failure it was: bytes that
// are not the record, or a file the system could not hand over.
TEST_F(UtilTest, LoadDataTellsBadContentFromAFailedRead) {
  using Status = Util::ReadStatus;
  // The arrange function puts the file in place, then the hook answers the given step with the
  // injected error number. Where injected is 0 no fault is raised, and the step named in that row
  // has no effect.
  struct Case {
    const char* what;
    std::function<void()> arrange;
    Util::ReadStep step;
    int injected;
    Status expected;
    std::string error;  // part of the error text
  };
  // The system's own text for an error (each C library words them its own way).
  const auto text = [](int code) { return std::error_code(code, std::generic_category()).message(); };
  // Returns a function holding its own copy of the bytes, because the writing happens later,
  // inside the loop, after the folder has been emptied.
  const auto write = [this](Bytes b) { return [this, b] { WriteBytes(File("Gem"), b); }; };
  const Bytes valid = Nrbf::Write(ToRecord(Gem{4, true}));
  const Case cases[] = {
      {"no file", [] {}, Util::ReadStep::Open, 0, Status::Missing, ""},
      {"a Gem", write(valid), Util::ReadStep::Open, 0, Status::Read, ""},
      {"cut short", write(Bytes(valid.begin(), valid.end() - 1)), Util::ReadStep::Open, 0, Status::BadContent,
       "message end"},
      {"another class", write(Nrbf::Write(ToRecord(Stone{}))), Util::ReadStep::Open, 0, Status::BadContent,
       "class name"},
      {"far too large", write(Bytes((1 << 20) + 1, 0)), Util::ReadStep::Open, 0, Status::BadContent, "larger than"},
      {"permission denied", write(valid), Util::ReadStep::Open, EACCES, Status::Failed, text(EACCES)},
      {"too many open files", write(valid), Util::ReadStep::Open, EMFILE, Status::Failed, text(EMFILE)},
      {"an I/O error", write(valid), Util::ReadStep::Read, EIO, Status::Failed, text(EIO)},
      {"a folder in its place", [this] { fs::create_directories(File("Gem")); }, Util::ReadStep::Open, 0,
       Status::Failed, "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes what the previous row left, so that the next one does not find an old file or, after
    // the last row's kind of setup, a folder under the same name.
    fs::remove_all(Folder());
    c.arrange();
    // Returning 0 lets the real step go on. For the I/O error row, Open gets 0 and succeeds, then
    // Read gets EIO, which must come out as Failed and not as BadContent.
    Util::SetReadFaultHookForTesting(
        [&](Util::ReadStep step, const fs::path&) { return step == c.step ? c.injected : 0; });
    Util::ReadResult<Gem> r = Util::LoadData<Gem>("Gem");
    Util::SetReadFaultHookForTesting({});
    EXPECT_EQ(r.status, c.expected);
    // Data is present for the status Read and for no other, so a caller cannot pick up a half-read
    // record.
    EXPECT_EQ(r.data.has_value(), c.expected == Status::Read);
    if (r.data) {
      EXPECT_EQ(*r.data, (Gem{4, true}));
    }
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    if (!c.error.empty()) {
      EXPECT_NE(r.error.find(File("Gem").string()), std::string::npos) << r.error;
    }
  }
  // LoadData hands the reason back in its result and logs nothing, whereas ReadData logs an error
  // for the same kinds of bad content.
  EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(UtilTest, ReadingAFolderInPlaceOfTheFileIsAnError) {
  fs::create_directories(File("Gem"));
  EXPECT_FALSE(Util::ReadData<Gem>("Gem"));
  EXPECT_EQ(log_.Count(engine::LogLevel::Error, "not a regular file"), 1u);
}

// A crash at any point before the rename leaves the old file whole.
TEST_F(UtilTest, ASaveStoppedBeforeTheRenameLeavesTheOldFileWhole) {
  Util::SavaData("Gem", Gem{5, true});
  const Bytes old = ReadBytes(File("Gem"));
  const Bytes next = Nrbf::Write(ToRecord(Gem{6, false}));
  for (Util::SaveStep stopAt :
       {Util::SaveStep::TempCreated, Util::SaveStep::TempWritten, Util::SaveStep::TempFlushed}) {
    fs::path temp;
    // Returning false at stopAt abandons the save on the spot without tidying up, which stands in
    // for a crash. The path is noted at each step so that the leftover can be examined afterwards.
    Util::SetSaveStepHookForTesting([&](Util::SaveStep step, const fs::path& t) {
      temp = t;
      return step != stopAt;
    });
    Util::SavaData("Gem", Gem{6, false});
    // The hook refers to temp and stopAt, which end with this pass of the loop.
    Util::SetSaveStepHookForTesting({});

    EXPECT_EQ(ReadBytes(File("Gem")), old);
    EXPECT_EQ(Util::ReadData<Gem>("Gem"), (Gem{5, true}));
    // The temporary file has to be in the same folder as its target, since a rename cannot move a
    // file from one filesystem to another.
    ASSERT_EQ(temp.parent_path(), Folder());
    ASSERT_TRUE(fs::exists(temp));  // left behind, as by a crash
    // At TempCreated the file exists but is still empty; at the two later steps it already holds
    // the complete new stream.
    EXPECT_EQ(ReadBytes(temp), stopAt == Util::SaveStep::TempCreated ? Bytes{} : next);
  }
  EXPECT_TRUE(log_.Lines().empty());

  Util::SavaData("Gem", Gem{6, false});  // leftovers do not get in the way of the next save
  EXPECT_EQ(ReadBytes(File("Gem")), next);
}

// A player's save waits for the disk at every step; in a tool's throw-away data folder the
// same save (the same file, replaced whole) is not flushed: the step after the flush never comes.
TEST_F(UtilTest, OnlyAThrowAwayDataFolderSavesWithoutFlushing) {
  for (const bool scratch : {false, true}) {
    SCOPED_TRACE(scratch ? "a throw-away folder" : "a player's folder");
    testing::TempDataDir dir;
    // This World is opened while the fixture's is still alive, and the save below goes to the
    // folder of this newer one.
    engine::World world(engine::WorldOptions{.dataDir = dir.path(), .scratchData = scratch});
    std::vector<Util::SaveStep> steps;
    Util::SetSaveStepHookForTesting([&](Util::SaveStep step, const fs::path&) {
      steps.push_back(step);
      return true;
    });
    Util::SavaData("Gem", Gem{9, true});
    Util::SetSaveStepHookForTesting({});
    const fs::path folder = dir.path() / "GAMEDATA";
    EXPECT_EQ(ReadBytes(folder / "Gem"), Nrbf::Write(ToRecord(Gem{9, true})));
    EXPECT_EQ(ListNames(folder), std::vector<std::string>{"Gem"});
    std::vector<Util::SaveStep> expected = {Util::SaveStep::TempCreated, Util::SaveStep::TempWritten};
    if (!scratch) expected.push_back(Util::SaveStep::TempFlushed);
    // Comparing the whole list checks the order as well, and that no step is reported twice.
    EXPECT_EQ(steps, expected);
  }
  EXPECT_TRUE(log_.Lines().empty());
}

// Anything but a regular file where the save goes is left as it is: never replaced, never
// written into (a pipe or a device there would take the bytes, or block).
TEST_F(UtilTest, FailedSavesAreLoggedAndLeaveNoTemporaryFile) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& file)> arrange;
    fs::file_type type;
    const char* reason;
  };
  const Case cases[] = {
      {"a folder", [](const fs::path& file) { fs::create_directories(file / "inside"); }, fs::file_type::directory,
       "is a folder, not a regular file; it was left as it is"},
      {"a named pipe", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, fs::file_type::fifo,
       "is a named pipe, not a regular file; it was left as it is"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Folder());
    // The folder is made again at once because mkfifo does not create missing parents.
    fs::create_directories(Folder());
    c.arrange(File("Gem"));
    log_.Clear();
    Util::SavaData("Gem", Gem{});
    EXPECT_EQ(log_.Count(engine::LogLevel::Error, "SavaData(\"Gem\"): \"" + File("Gem").string() + "\" " + c.reason),
              1u);
    EXPECT_EQ(ListNames(Folder()), std::vector<std::string>{"Gem"}) << "no temporary file left";
    // Looks at the entry itself without opening it; opening a pipe that has no writer could block
    // the test.
    EXPECT_EQ(fs::symlink_status(File("Gem")).type(), c.type);
  }
}

TEST(UtilWithoutFolder, SavingWhereNoFolderCanBeMadeIsLogged) {
  testing::TempDataDir dir;
  fs::path notAFolder = dir.path() / "file";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the World is given its path as a data directory.
  std::ofstream(notAFolder) << "x";
  engine::World world(engine::WorldOptions{.assetRoots = {}, .dataDir = notAFolder});
  engine::LogCapture log;
  Util::SavaData("Gem", Gem{});
  EXPECT_FALSE(Util::ReadData<Gem>("Gem"));
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "SavaData(\"Gem\"): cannot create the save folder \"" +
                                                   notAFolder.string() + "/GAMEDATA\": Not a directory"),
            1u);
  // The one error belongs to the save, so the read in between has added none.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);  // reading a file that cannot exist finds nothing
}

TEST(UtilWithoutWorld, EveryOperationFailsQuietlyForTheCaller) {
  // The reason for staying out of the fixture, whose World would be the current one here.
  ASSERT_EQ(engine::World::Current(), nullptr);
  engine::LogCapture log;
  Util::SavaData("Gem", Gem{});
  EXPECT_FALSE(Util::ReadData<Gem>("Gem"));
  EXPECT_FALSE(Util::HasData("Gem"));
  // Three calls leave two such lines, so at least one of them fails without logging.
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "no World"), 2u);
}

TEST_F(UtilTest, SetAsideTakesTheFirstFreeNameAndNeverReplacesOne) {
  fs::create_directories(Folder());
  std::ofstream(File("Gem.bad")) << "kept 0";
  std::ofstream(File("Gem.bad.1")) << "kept 1";
  // With .bad and .bad.1 taken, the first pass gets .bad.2. That name is then occupied too, so the
  // second pass moves on to .bad.3.
  for (const char* expected : {"Gem.bad.2", "Gem.bad.3"}) {
    WriteBytes(File("Gem"), Bytes{1, 2, 3});
    std::string error;
    EXPECT_EQ(Util::SetAside("Gem", ".bad", error), File(expected)) << error;
    EXPECT_FALSE(fs::exists(File("Gem")));
    EXPECT_EQ(ReadBytes(File(expected)), (Bytes{1, 2, 3}));
  }
  EXPECT_EQ(ReadBytes(File("Gem.bad")), (Bytes{'k', 'e', 'p', 't', ' ', '0'}));
  EXPECT_EQ(ReadBytes(File("Gem.bad.1")), (Bytes{'k', 'e', 'p', 't', ' ', '1'}));

  std::string error;
  // The last pass has moved Gem away, so there is no source file; the result is empty and the
  // reason is in error.
  EXPECT_FALSE(Util::SetAside("Gem", ".bad", error));  // nothing left to move
  EXPECT_NE(error.find("cannot keep"), std::string::npos) << error;
}

TEST_F(UtilTest, GetAssetsNumByDirCountsFilesBelowAFolderExceptMetaFiles) {
  struct Case {
    const char* what;
    std::vector<const char*> files;  // relative to the counted folder
    int expected;
  };
  // The ending decides, not the mere presence of "meta". The nested row has five files, two of
  // them ending in .meta, which leaves 3; a.metadata and b.meta.bak both count.
  const Case cases[] = {
      {"empty", {}, 0},
      {"asset and companion", {"a.asset", "a.asset.meta"}, 1},
      {"nested", {"a.asset", "sub/b.prefab", "sub/b.prefab.meta", "sub/deeper/c", "sub.meta"}, 3},
      {"only companions", {"x.meta", "y/z.meta"}, 0},
      {"meta inside a name", {"a.metadata", "b.meta.bak"}, 2},
  };
  for (const Case& c : cases) {
    testing::TempDataDir assets;
    for (const char* f : c.files) WriteBytes(assets.path() / f, Bytes{0});
    EXPECT_EQ(Util::GetAssetsNumByDir(assets.path().string()), c.expected) << c.what;
  }
  // A folder that does not exist counts as 0 and is not an error for the caller.
  EXPECT_EQ(Util::GetAssetsNumByDir((dir_.path() / "missing").string()), 0);
}

}  // namespace
}  // namespace Orvane
