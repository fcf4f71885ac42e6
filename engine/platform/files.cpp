/*
 * Opens, reads and replaces files, turning failures into text in `error`. Reading goes through
 * OpenRegularFile, which checks the kind of what it opened, and then ReadToEnd. ReplaceFile asks
 * CanReplace, fills a temporary file with WriteAll, closes it and renames it over the target; with
 * Flush::ToDisk the file is synced before the rename and its folder after it. That order keeps
 * unfinished bytes from ever appearing under the target's name. FileDescriptor owns the
 * descriptors, so early returns close them.
 */
#include "engine/platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace engine {
namespace fs = std::filesystem;
namespace {

constexpr int kMaxNameAttempts = 1000;
// Temporary files of a replacement are "<name>.tmp.<pid>.<n>".
constexpr std::string_view kTempMarker = ".tmp.";

std::string Describe(int error) { return std::error_code(error, std::generic_category()).message(); }

std::string Quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

bool AllDigits(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

// The name stays in the target's folder because rename cannot cross file systems. For "save.dat",
// process 412 and n = 3 it gives "save.dat.tmp.412.3", a form IsTemporaryNameOf has to keep
// recognising.
fs::path TemporaryName(const fs::path& target, unsigned n) {
  return target.parent_path() /
         (target.filename().string() + std::string(kTempMarker) + std::to_string(::getpid()) + "." + std::to_string(n));
}

const char* Kind(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a file";
}

}  // namespace

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

// Closes the descriptor held so far before taking the other's. Without the self check, a self-move
// would close the file and leave the object empty.
FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

int FileDescriptor::Close() {
  if (fd_ < 0) return 0;
  const int rc = ::close(fd_);
  // Emptied even when close fails, so the destructor does not close the same number again after
  // the system may have given it to another file.
  fd_ = -1;
  return rc == 0 ? 0 : errno;
}

FileDescriptor OpenRegularFile(const fs::path& path, int flags, Links links, std::string& error, int* errorCode) {
  if (errorCode) *errorCode = 0;
  // Not blocking: opening a named pipe waits for the other end forever. Reads and writes of a
  // regular file never block, so the flag changes nothing for the file itself.
  flags |= O_NONBLOCK | O_CLOEXEC;
  if (links == Links::Refuse) flags |= O_NOFOLLOW;
  FileDescriptor file(::open(path.c_str(), flags, 0666));
  if (!file) {
    const int code = errno;
    if (errorCode) *errorCode = code;
    struct stat st{};
    // ELOOP can also come from links in the folders leading to the file, so lstat confirms that
    // the last name itself is a link before the message says so.
    const bool link = code == ELOOP && links == Links::Refuse && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    error = "cannot open " + Quoted(path) + ": " +
            (link ? std::string("it is a symbolic link, which is not followed") : Describe(code));
    return {};
  }
  struct stat st{};
  // Inspects the open descriptor, not the path, so the file checked is the one returned even if
  // the path is changed meanwhile.
  if (::fstat(file.get(), &st) != 0) {
    const int code = errno;
    if (errorCode) *errorCode = code;
    error = "cannot inspect " + Quoted(path) + ": " + Describe(code);
    return {};
  }
  if (!S_ISREG(st.st_mode)) {
    error = Quoted(path) + " is not a regular file (it is " + Kind(st.st_mode) + ")";
    return {};
  }
  return file;
}

ReadEnd ReadToEnd(const FileDescriptor& file, const fs::path& path, std::size_t maxBytes,
                  std::vector<std::uint8_t>& out, std::string& error, const std::function<int()>& injectedError) {
  std::uint8_t chunk[4096];
  for (;;) {
    const int injected = injectedError ? injectedError() : 0;
    const ssize_t n = injected ? -1 : ::read(file.get(), chunk, sizeof chunk);
    if (n < 0) {
      const int code = injected ? injected : errno;
      // An interrupted read is retried, and an injected EINTR likewise asks the hook again.
      if (code == EINTR) continue;
      error = "cannot read " + Quoted(path) + ": " + Describe(code);
      return ReadEnd::Failed;
    }
    if (n == 0) return ReadEnd::Read;
    // The min keeps the subtraction from wrapping when `out` already holds more than the limit,
    // since bytes present before the call count too. With maxBytes 5000 and an empty `out`, a
    // first chunk of 4096 fits and leaves 904; a next chunk of 1000 is TooLarge and is not
    // appended, but the first 4096 bytes stay in `out`.
    if (static_cast<std::size_t>(n) > maxBytes - std::min(maxBytes, out.size())) {
      error = Quoted(path) + " is larger than " + std::to_string(maxBytes) + " bytes";
      return ReadEnd::TooLarge;
    }
    out.insert(out.end(), chunk, chunk + n);
  }
}

std::optional<std::string> ReadRegularFile(const fs::path& path, Links links, std::string& error) {
  FileDescriptor file = OpenRegularFile(path, O_RDONLY, links, error);
  if (!file) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  // The largest std::size_t stands for no limit.
  if (ReadToEnd(file, path, static_cast<std::size_t>(-1), bytes, error) != ReadEnd::Read) return std::nullopt;
  return std::string(bytes.begin(), bytes.end());
}

int WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A write may accept only part of the bytes: if 6 of 10 go through, the next call sends the
    // remaining 4 from offset 6.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;  // no progress on a regular file: give up rather than spin
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

bool CanReplace(const fs::path& target, std::string& error) {
  struct stat st{};
  // lstat looks at a link itself, so a link whose target is missing still counts as present and
  // replaceable.
  if (::lstat(target.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;
    error = "cannot inspect " + Quoted(target) + ": " + Describe(errno);
    return false;
  }
  if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) return true;
  error = Quoted(target) + " is " + Kind(st.st_mode) + ", not a regular file; it was left as it is";
  return false;
}

bool ReplaceFile(const fs::path& target, std::span<const std::uint8_t> bytes, std::string& error,
                 const ReplaceStepHook& hook, Flush flush) {
  if (!CanReplace(target, error)) return false;
  static unsigned counter = 0;
  fs::path temp;
  FileDescriptor file;
  for (int attempt = 0; attempt < kMaxNameAttempts && !file; ++attempt) {
    temp = TemporaryName(target, counter++);
    // O_EXCL turns a taken name into EEXIST, so a file left by an earlier process with the same id
    // is skipped for the next number and never overwritten. Any other error ends the search at
    // once.
    file = FileDescriptor(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file && errno != EEXIST) {
      error = "cannot create " + Quoted(temp) + ": " + Describe(errno);
      return false;
    }
  }
  if (!file) {
    error = "no free temporary file name next to " + Quoted(target);
    return false;
  }
  // `code` is passed in by value before the cleanup runs, because closing and removing can change
  // errno.
  auto fail = [&](const std::string& what, int code) {
    error = what + " " + Quoted(temp) + ": " + Describe(code);
    file.Close();
    std::error_code ignored;
    fs::remove(temp, ignored);
    return false;
  };
  auto proceed = [&](ReplaceStep step) { return !hook || hook(step, temp); };

  if (!proceed(ReplaceStep::TempCreated)) return true;
  if (int code = WriteAll(file.get(), bytes)) return fail("cannot write", code);
  if (!proceed(ReplaceStep::TempWritten)) return true;
  const bool toDisk = flush == Flush::ToDisk;
  if (toDisk && ::fsync(file.get()) != 0) return fail("cannot flush", errno);
  // Closed before the rename, so a write error first reported by close still leaves the target
  // untouched.
  if (int code = file.Close()) return fail("cannot close", code);
  if (toDisk && !proceed(ReplaceStep::TempFlushed)) return true;

  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int code = errno;
    std::error_code ignored;
    fs::remove(temp, ignored);
    error = "cannot replace " + Quoted(target) + ": " + Describe(code);
    return false;
  }
  if (!toDisk) return true;
  // The rename itself reaches the disk only with the folder's entry.
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The rename has already happened here, so this false return comes with the new bytes in place
  // under the target's name.
  if (!dir || ::fsync(dir.get()) != 0) {
    error = "replaced " + Quoted(target) + ", but cannot flush its folder: " + Describe(errno);
    return false;
  }
  return true;
}

bool IsTemporaryNameOf(std::string_view entryName, std::string_view fileName) {
  if (fileName.empty() || !entryName.starts_with(fileName)) return false;
  std::string_view rest = entryName.substr(fileName.size());
  if (!rest.starts_with(kTempMarker)) return false;
  rest.remove_prefix(kTempMarker.size());
  // Splits at the first dot: "412.3" gives "412" and "3" and matches, while "412.3.4" leaves
  // "3.4", which is not all digits. An empty part on either side fails too.
  const std::size_t dot = rest.find('.');
  return dot != std::string_view::npos && AllDigits(rest.substr(0, dot)) && AllDigits(rest.substr(dot + 1));
}

}  // namespace engine
