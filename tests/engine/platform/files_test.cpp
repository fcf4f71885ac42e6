// Opening files the game did not make (never blocking, a regular file or an error) and replacing
// files whole (every step checked, nothing partial left).
#include "engine/platform/files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "tests/support/temp_assets.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const Bytes kTheirs = {'t', 'h', 'e', 'i', 'r', 's'};  // what a link leads to, never written

Bytes ReadAll(const fs::path& p) {
  std::string error;
  const std::optional<std::string> text = ReadRegularFile(p, Links::Follow, error);
  EXPECT_TRUE(text.has_value()) << error;
  return text ? Bytes(text->begin(), text->end()) : Bytes{};
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// What stands in a file's place, made by each case under `root` as "file".
struct Hostile {
  const char* what;
  std::function<void(const fs::path& file, const fs::path& root)> make;
  const char* refused;   // the reason under Links::Refuse
  const char* followed;  // the reason under Links::Follow; nullptr: it opens
  const char* forWriting = nullptr;  // the reason when opened for writing, when it is another
};

const Hostile kHostile[] = {
    {"nothing", [](const fs::path&, const fs::path&) {}, "No such file or directory", "No such file or directory"},
    {"a folder", [](const fs::path& f, const fs::path&) { fs::create_directories(f); },
     "is not a regular file (it is a folder)", "is not a regular file (it is a folder)", "Is a directory"},
    // A pipe opened for writing with nobody reading fails in the open itself.
    {"a named pipe", [](const fs::path& f, const fs::path&) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
     "is not a regular file (it is a named pipe)", "is not a regular file (it is a named pipe)",
     "No such device or address"},
    {"a link to a device", [](const fs::path& f, const fs::path&) { fs::create_symlink("/dev/zero", f); },
     "it is a symbolic link, which is not followed", "is not a regular file (it is a device)"},
    {"a link to a regular file",
     [](const fs::path& f, const fs::path& root) {
       std::ofstream(root / "target") << "theirs";
       fs::create_symlink("target", f);
     },
     "it is a symbolic link, which is not followed", nullptr},
    {"a link that leads nowhere", [](const fs::path& f, const fs::path&) { fs::create_symlink("nowhere", f); },
     "it is a symbolic link, which is not followed", "No such file or directory"},
};

// Each open returns at once: a pipe with nobody at its other end is an error, not a wait.
TEST(Files, OnlyARegularFileOpensAndNothingBlocks) {
  for (const Hostile& c : kHostile) {
    for (int flags : {O_RDONLY, O_WRONLY | O_APPEND}) {
      SCOPED_TRACE(std::string(c.what) + (flags == O_RDONLY ? ", read" : ", append"));
      testsupport::TempAssets dir;
      const fs::path file = dir.root() / "file";
      c.make(file, dir.root());
      for (Links links : {Links::Refuse, Links::Follow}) {
        const char* reason = links == Links::Refuse ? c.refused : c.followed;
        std::string error;
        FileDescriptor f = OpenRegularFile(file, flags, links, error);
        if (!reason) {
          EXPECT_TRUE(f) << error;
          continue;
        }
        EXPECT_FALSE(f);
        if (flags != O_RDONLY && c.forWriting) reason = c.forWriting;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
      }
      if (fs::exists(dir.root() / "target")) {
        EXPECT_EQ(ReadAll(dir.root() / "target"), kTheirs);
      }
      EXPECT_FALSE(fs::exists(dir.root() / "nowhere")) << "nothing is made where a link leads";
    }
  }
}

TEST(Files, ReadingToTheEndKeepsToItsBound) {
  testsupport::TempAssets dir;
  const fs::path file = dir.Write("f", std::string(10000, 'x'));
  for (std::size_t bound : {std::size_t{10000}, std::size_t{9999}, std::size_t{0}}) {
    std::string error;
    FileDescriptor f = OpenRegularFile(file, O_RDONLY, Links::Refuse, error);
    ASSERT_TRUE(f) << error;
    Bytes out;
    const ReadEnd end = ReadToEnd(f, file, bound, out, error);
    EXPECT_EQ(end, bound == 10000 ? ReadEnd::Read : ReadEnd::TooLarge) << bound;
    EXPECT_LE(out.size(), bound);
  }
  std::string error;
  FileDescriptor f = OpenRegularFile(file, O_RDONLY, Links::Refuse, error);
  Bytes out;
  EXPECT_EQ(ReadToEnd(f, file, 1 << 20, out, error, [] { return EIO; }), ReadEnd::Failed);
  EXPECT_NE(error.find(std::error_code(EIO, std::generic_category()).message()), std::string::npos) << error;
}

TEST(Files, ReplacingLeavesTheNewFileOrRefusesAndLeavesWhatIsThere) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& target, const fs::path& root)> make;
    const char* refused;  // nullptr: replaced
  };
  const Case cases[] = {
      {"nothing", [](const fs::path&, const fs::path&) {}, nullptr},
      {"an old file", [](const fs::path& t, const fs::path&) { std::ofstream(t) << "old contents, longer"; }, nullptr},
      // The link itself is replaced; what it leads to is never written.
      {"a link to another file",
       [](const fs::path& t, const fs::path& root) {
         std::ofstream(root / "theirs") << "theirs";
         fs::create_symlink("theirs", t);
       },
       nullptr},
      {"a folder", [](const fs::path& t, const fs::path&) { fs::create_directories(t / "inside"); },
       "is a folder, not a regular file; it was left as it is"},
      {"a named pipe", [](const fs::path& t, const fs::path&) { ASSERT_EQ(::mkfifo(t.c_str(), 0600), 0); },
       "is a named pipe, not a regular file; it was left as it is"},
  };
  const Bytes bytes = {'n', 'e', 'w'};
  // Unflushed (a throw-away folder's files) the replacement is the same but for the flushes:
  // the step after the flush is never reached.
  const std::pair<Flush, std::vector<ReplaceStep>> flushes[] = {
      {Flush::ToDisk, {ReplaceStep::TempCreated, ReplaceStep::TempWritten, ReplaceStep::TempFlushed}},
      {Flush::NotFlushed, {ReplaceStep::TempCreated, ReplaceStep::TempWritten}}};
  for (const auto& [flush, steps] : flushes)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (flush == Flush::ToDisk ? ", flushed" : ", not flushed"));
      testsupport::TempAssets dir;
      const fs::path target = dir.root() / "out.png";
      c.make(target, dir.root());
      const fs::file_type before = fs::symlink_status(target).type();
      std::vector<std::string> names = Names(dir.root());
      std::string error;
      std::vector<ReplaceStep> seen;
      const auto record = [&seen](ReplaceStep step, const fs::path&) {
        seen.push_back(step);
        return true;
      };
      const bool ok = ReplaceFile(target, bytes, error, record, flush);
      EXPECT_EQ(ok, c.refused == nullptr) << error;
      if (c.refused) {
        EXPECT_NE(error.find("\"" + target.string() + "\" " + c.refused), std::string::npos) << error;
        EXPECT_EQ(fs::symlink_status(target).type(), before);
        EXPECT_TRUE(seen.empty());
      } else {
        EXPECT_EQ(fs::symlink_status(target).type(), fs::file_type::regular);
        EXPECT_EQ(ReadAll(target), bytes);
        EXPECT_EQ(seen, steps);
        if (names.empty()) names.push_back("out.png");
      }
      EXPECT_EQ(Names(dir.root()), names) << "no temporary file left";
      if (fs::exists(dir.root() / "theirs")) {
        EXPECT_EQ(ReadAll(dir.root() / "theirs"), kTheirs);
      }
    }
  std::string error;
  EXPECT_FALSE(ReplaceFile("/dev/null", bytes, error));
  EXPECT_NE(error.find("\"/dev/null\" is a device, not a regular file"), std::string::npos) << error;
}

// A disk that fills up under the write (here a file-size limit, which fails the write as a full
// disk does): the replacement fails with the reason, the old file stays whole and no part of the
// new one is left.
TEST(Files, AWriteThatFailsLeavesTheOldFileAndNoPart) {
  testsupport::TempAssets dir;
  const fs::path target = dir.Write("shot.png", "the old picture");
  const Bytes big(64 * 1024, 0xAB);
  std::string error;
  bool ok = true;
  {
    struct rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit low = old;
    low.rlim_cur = 4096;
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not a killed process
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
    ok = ReplaceFile(target, big, error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
  }
  EXPECT_FALSE(ok);
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  EXPECT_NE(error.find("File too large"), std::string::npos) << error;
  EXPECT_EQ(ReadAll(target), (Bytes{'t', 'h', 'e', ' ', 'o', 'l', 'd', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'}));
  EXPECT_EQ(Names(dir.root()), std::vector<std::string>{"shot.png"});
}

TEST(Files, TemporaryNamesAreTheReplacedFilesOwn) {
  struct Case {
    const char* entry;
    bool temporary;
  };
  const Case cases[] = {
      {"UserInfo.tmp.123.0", true}, {"UserInfo.tmp.4194304.999", true},
      {"notes.tmp.1.1", false},     {"UserInfo.tmp.1.", false},
      {"UserInfo.tmp..1", false},   {"UserInfo.tmp.1.2.3", false},
      {"XUserInfo.tmp.1.2", false}, {"UserInfo.tmp.x.1", false},
      {"UserInfo", false},          {"UserInfo.unreadable.tmp.1.2", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsTemporaryNameOf(c.entry, "UserInfo"), c.temporary) << c.entry;
  // What ReplaceFile leaves when it stops half-way has such a name.
  testsupport::TempAssets dir;
  fs::path temp;
  std::string error;
  ReplaceFile(dir.root() / "UserInfo", Bytes{1}, error, [&](ReplaceStep, const fs::path& t) {
    temp = t;
    return false;
  });
  EXPECT_TRUE(IsTemporaryNameOf(temp.filename().string(), "UserInfo")) << temp;
}

}  // namespace
}  // namespace engine
