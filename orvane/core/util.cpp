#include "orvane/core/util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <exception>
#include <system_error>
#include <vector>

#include "engine/base/log.h"
#include "engine/platform/files.h"
#include "engine/scene/world.h"
#include "orvane/core/nrbf.h"
#include "orvane/core/save_const.h"
#include "orvane/core/save_folder_lock.h"

namespace Orvane {
namespace fs = std::filesystem;
namespace {

// A profile is a few hundred bytes; anything far larger is not a save file of this game.
constexpr std::size_t kMaxSaveFileBytes = 1 << 20;
constexpr int kMaxNameAttempts = 1000;  // names tried to keep a bad file aside

Util::SaveStepHook& StepHook() {
  static Util::SaveStepHook hook;
  return hook;
}

Util::ReadFaultHook& ReadHook() {
  static Util::ReadFaultHook hook;
  return hook;
}

// The errno a test injects at `step`, else 0.
int InjectedFault(Util::ReadStep step, const fs::path& file) {
  const Util::ReadFaultHook& hook = ReadHook();
  return hook ? hook(step, file) : 0;
}

std::string Describe(int error) { return std::error_code(error, std::generic_category()).message(); }

std::string Quoted(const fs::path& p) {
  std::string out(1, '"');
  out += p.string();
  out += '"';
  return out;
}

// Reads the whole file into `out`: Read, or Failed when the system cannot hand over its bytes
// (a link, a named pipe or anything else but a regular file in its place included), or
// BadContent when it is far too large to be a save file.
Util::ReadStatus ReadWhole(const fs::path& path, std::vector<std::uint8_t>& out, std::string& error) {
  using Status = Util::ReadStatus;
  const int injected = InjectedFault(Util::ReadStep::Open, path);
  engine::FileDescriptor file;
  if (injected)
    error = "cannot open " + Quoted(path) + ": " + Describe(injected);
  else
    file = engine::OpenRegularFile(path, O_RDONLY, engine::Links::Refuse, error);
  if (!file) return Status::Failed;
  switch (engine::ReadToEnd(file, path, kMaxSaveFileBytes, out, error,
                            [&path] { return InjectedFault(Util::ReadStep::Read, path); })) {
    case engine::ReadEnd::Read: return Status::Read;
    case engine::ReadEnd::TooLarge: return Status::BadContent;
    case engine::ReadEnd::Failed: break;
  }
  return Status::Failed;
}

}  // namespace

std::optional<fs::path> Util::SaveFolder() {
  engine::World* world = engine::World::Current();
  if (!world) return std::nullopt;
  // DATA_PATH begins with "/": appended as text, no separator added.
  return fs::path(world->platform().persistentDataPath.string() + SaveConst::DATA_PATH);
}

std::optional<fs::path> Util::SavePath(std::string_view dataName) {
  std::optional<fs::path> folder = SaveFolder();
  if (!folder) return std::nullopt;
  return fs::path(folder->string() + "/" + std::string(dataName));
}

bool Util::SavaData(const std::string& dataName, const SavedRecord& record) {
  std::optional<fs::path> path = SavePath(dataName);
  if (!path) {
    engine::LogError("SavaData(\"" + dataName + "\"): no World is running, so there is no save folder");
    return false;
  }
  std::error_code ec;
  fs::create_directories(path->parent_path(), ec);
  if (ec) {
    engine::LogError("SavaData(\"" + dataName + "\"): cannot create the save folder " + Quoted(path->parent_path()) +
                     ": " + ec.message());
    return false;
  }
  try {
    std::string error;
    // A tool's throw-away folder needs no flush; a player's profile gets every one.
    const engine::Platform& platform = engine::World::Current()->platform();
    const engine::Flush flush = platform.scratchData ? engine::Flush::NotFlushed : engine::Flush::ToDisk;
    if (engine::ReplaceFile(*path, Nrbf::Write(record), error, StepHook(), flush)) {
      platform.DataWritten();
      return true;
    }
    engine::LogError("SavaData(\"" + dataName + "\"): " + error);
  } catch (const std::exception& e) {
    engine::LogError("SavaData(\"" + dataName + "\"): " + e.what());
  }
  return false;
}

Util::ReadStatus Util::ReadRecord(const std::string& dataName, const RecordSink& accept, std::string& error) {
  std::optional<fs::path> path = SavePath(dataName);
  if (!path) {
    error = "no World is running, so there is no save folder";
    return ReadStatus::Failed;
  }
  // A folder that cannot be made holds no file: the stat below finds none, or says why not.
  std::error_code ec;
  fs::create_directories(path->parent_path(), ec);
  try {
    // lstat: a link in the file's place is there (and refused below), even when it leads nowhere.
    struct stat st{};
    if (::lstat(path->c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) return ReadStatus::Missing;
    std::vector<std::uint8_t> bytes;
    ReadStatus status = ReadWhole(*path, bytes, error);
    if (status == ReadStatus::Read) {
      std::optional<SavedRecord> record = Nrbf::Read(bytes, error);
      if (record && accept(*record, error)) return ReadStatus::Read;
      status = ReadStatus::BadContent;
    }
    error = Quoted(*path) + " cannot be read: " + error;
    return status;
  } catch (const std::exception& e) {
    error = e.what();
    return ReadStatus::Failed;
  }
}

void Util::LogReadFailure(const std::string& dataName, const std::string& error) {
  engine::LogError("ReadData(\"" + dataName + "\"): " + error);
}

bool Util::HasData(const std::string& dataName) {
  engine::World* world = engine::World::Current();
  if (!world) return false;
  fs::path path(world->platform().persistentDataPath.string() + SaveConst::DATA_PATH + "/" + dataName);
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

std::optional<fs::path> Util::SetAside(const std::string& dataName, std::string_view suffix, std::string& error) {
  std::optional<fs::path> path = SavePath(dataName);
  if (!path) {
    error = "no World is running, so there is no save folder";
    return std::nullopt;
  }
  for (int n = 0; n < kMaxNameAttempts; ++n) {
    std::string name = path->string();
    name += suffix;
    if (n > 0) (name += '.') += std::to_string(n);
    fs::path aside(name);
    // A hard link fails on an existing name instead of replacing it.
    if (::link(path->c_str(), aside.c_str()) == 0) {
      if (::unlink(path->c_str()) != 0) {
        error = "kept a copy as " + Quoted(aside) + " but cannot remove " + Quoted(*path) + ": " + Describe(errno);
        return std::nullopt;
      }
      return aside;
    }
    int code = errno;
    if (code == EEXIST) continue;
    if (code == ENOENT) {
      error = "cannot keep " + Quoted(*path) + ": " + Describe(code);
      return std::nullopt;
    }
    // No hard links here (another file system, or a folder): rename onto a name that is free.
    std::error_code ec;
    if (fs::exists(fs::symlink_status(aside, ec))) continue;
    if (::rename(path->c_str(), aside.c_str()) == 0) return aside;
    code = errno;
    error = code == ENOENT ? "cannot keep " + Quoted(*path) + ": " + Describe(code)
                           : "cannot move " + Quoted(*path) + " to " + Quoted(aside) + ": " + Describe(code);
    return std::nullopt;
  }
  error = "no free name to keep " + Quoted(*path) + " under";
  return std::nullopt;
}

int Util::GetAssetsNumByDir(const std::string& path) {
  std::error_code ec;
  fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, ec);
  if (ec) return 0;
  int count = 0;
  for (fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    std::error_code fileEc;
    if (!it->is_regular_file(fileEc)) continue;
    if (!it->path().filename().string().ends_with(".meta")) ++count;
  }
  return count;
}

int Util::RemoveStaleTemporaries(const SaveFolderLock& lock, std::string_view dataName) {
  if (!lock.held()) return 0;
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(lock.folder(), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fileEc;
    if (!engine::IsTemporaryNameOf(it->path().filename().string(), dataName) ||
        it->symlink_status(fileEc).type() != fs::file_type::regular)
      continue;
    if (fs::remove(it->path(), fileEc))
      ++removed;
    else if (fileEc)
      engine::LogError("Cannot remove the temporary file " + Quoted(it->path()) +
                       " of an interrupted save: " + fileEc.message());
  }
  return removed;
}

void Util::SetSaveStepHookForTesting(SaveStepHook hook) { StepHook() = std::move(hook); }
void Util::SetReadFaultHookForTesting(ReadFaultHook hook) { ReadHook() = std::move(hook); }

}  // namespace Orvane
