#include "orvane/core/util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <exception>
#include <system_error>
#include <vector>

#include "engine/log.h"
#include "engine/world.h"
#include "orvane/core/nrbf.h"
#include "orvane/core/save_const.h"
#include "orvane/core/save_folder_lock.h"

namespace Orvane {
namespace fs = std::filesystem;
namespace {

// A profile is a few hundred bytes; anything far larger is not a save file of this game.
constexpr std::size_t kMaxSaveFileBytes = 1 << 20;
constexpr int kMaxNameAttempts = 1000;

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

// Temporary files of a save are "<name>.tmp.<pid>.<n>".
constexpr std::string_view kTempMarker = ".tmp.";

fs::path TemporaryName(const fs::path& target, unsigned n) {
  return target.parent_path() /
         (target.filename().string() + std::string(kTempMarker) + std::to_string(::getpid()) + "." + std::to_string(n));
}

bool AllDigits(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

bool IsTemporaryName(std::string_view name) {
  const std::size_t marker = name.rfind(kTempMarker);
  if (marker == std::string_view::npos || marker == 0) return false;
  const std::string_view rest = name.substr(marker + kTempMarker.size());
  const std::size_t dot = rest.find('.');
  return dot != std::string_view::npos && AllDigits(rest.substr(0, dot)) && AllDigits(rest.substr(dot + 1));
}

std::string Describe(int error) { return std::error_code(error, std::generic_category()).message(); }

std::string Quoted(const fs::path& p) {
  std::string out(1, '"');
  out += p.string();
  out += '"';
  return out;
}

// Closes a descriptor on every path out of a scope.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  /// Closes now; the errno of a failed close, else 0.
  int Close() {
    int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes, int& error) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    if (n == 0) {  // no progress on a regular file: give up rather than spin
      error = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool Continue(Util::SaveStep step, const fs::path& temp) {
  const Util::SaveStepHook& hook = StepHook();
  return !hook || hook(step, temp);
}

// Replaces `target` with `bytes` through a temporary file in the same folder. False and
// `error` set on failure; the temporary file is then removed and `target` is unchanged.
bool ReplaceFile(const fs::path& target, const std::vector<std::uint8_t>& bytes, std::string& error) {
  static unsigned counter = 0;
  const fs::path folder = target.parent_path();
  fs::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < kMaxNameAttempts && fd < 0; ++attempt) {
    temp = TemporaryName(target, counter++);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) {
      error = "cannot create " + Quoted(temp) + ": " + Describe(errno);
      return false;
    }
  }
  if (fd < 0) {
    error = "no free temporary file name next to " + Quoted(target);
    return false;
  }
  Fd file(fd);
  auto fail = [&](const std::string& what, int code) {
    error = what + " " + Quoted(temp) + ": " + Describe(code);
    std::error_code ignored;
    fs::remove(temp, ignored);
    return false;
  };

  if (!Continue(Util::SaveStep::TempCreated, temp)) return true;
  int code = 0;
  if (!WriteAll(file.get(), bytes, code)) return fail("cannot write", code);
  if (!Continue(Util::SaveStep::TempWritten, temp)) return true;
  if (::fsync(file.get()) != 0) return fail("cannot flush", errno);
  if ((code = file.Close()) != 0) return fail("cannot close", code);
  if (!Continue(Util::SaveStep::TempFlushed, temp)) return true;

  if (::rename(temp.c_str(), target.c_str()) != 0) {
    code = errno;
    std::error_code ignored;
    fs::remove(temp, ignored);
    error = "cannot replace " + Quoted(target) + ": " + Describe(code);
    return false;
  }
  // The rename itself reaches the disk only with the folder's entry.
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 || ::fsync(dir) != 0) {
    code = errno;
    if (dir >= 0) ::close(dir);
    error = "saved " + Quoted(target) + ", but cannot flush its folder: " + Describe(code);
    return false;
  }
  ::close(dir);
  return true;
}

// Reads the whole file into `out`: Read, or Failed when the system cannot hand over its bytes,
// or BadContent when it is far too large to be a save file.
Util::ReadStatus ReadWhole(const fs::path& path, std::vector<std::uint8_t>& out, std::string& error) {
  using Status = Util::ReadStatus;
  int injected = InjectedFault(Util::ReadStep::Open, path);
  // Not blocking: opening a named pipe put in the file's place would wait for a writer forever.
  // Reads of a regular file never block, so the flag changes nothing for the file itself.
  Fd file(injected ? -1 : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) {
    error = "cannot open " + Quoted(path) + ": " + Describe(injected ? injected : errno);
    return Status::Failed;
  }
  struct stat st{};
  if (::fstat(file.get(), &st) != 0) {
    error = "cannot inspect " + Quoted(path) + ": " + Describe(errno);
    return Status::Failed;
  }
  if (!S_ISREG(st.st_mode)) {
    error = Quoted(path) + " is not a regular file";
    return Status::Failed;
  }
  std::uint8_t chunk[4096];
  for (;;) {
    injected = InjectedFault(Util::ReadStep::Read, path);
    ssize_t n = injected ? -1 : ::read(file.get(), chunk, sizeof chunk);
    if (n < 0) {
      const int code = injected ? injected : errno;
      if (code == EINTR) continue;
      error = "cannot read " + Quoted(path) + ": " + Describe(code);
      return Status::Failed;
    }
    if (n == 0) return Status::Read;
    if (out.size() + static_cast<std::size_t>(n) > kMaxSaveFileBytes) {
      error = Quoted(path) + " is larger than " + std::to_string(kMaxSaveFileBytes) + " bytes";
      return Status::BadContent;
    }
    out.insert(out.end(), chunk, chunk + n);
  }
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

void Util::SavaData(const std::string& dataName, const SavedRecord& record) {
  std::optional<fs::path> path = SavePath(dataName);
  if (!path) {
    engine::LogError("SavaData(\"" + dataName + "\"): no World is running, so there is no save folder");
    return;
  }
  std::error_code ec;
  fs::create_directories(path->parent_path(), ec);
  if (ec) {
    engine::LogError("SavaData(\"" + dataName + "\"): cannot create the save folder " + Quoted(path->parent_path()) +
                     ": " + ec.message());
    return;
  }
  try {
    std::string error;
    if (ReplaceFile(*path, Nrbf::Write(record), error))
      engine::World::Current()->platform().DataWritten();
    else
      engine::LogError("SavaData(\"" + dataName + "\"): " + error);
  } catch (const std::exception& e) {
    engine::LogError("SavaData(\"" + dataName + "\"): " + e.what());
  }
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
    struct stat st{};
    if (::stat(path->c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) return ReadStatus::Missing;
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

int Util::RemoveStaleTemporaries(const SaveFolderLock& lock) {
  if (!lock.held()) return 0;
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(lock.folder(), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fileEc;
    if (!IsTemporaryName(it->path().filename().string()) || !it->is_regular_file(fileEc)) continue;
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
