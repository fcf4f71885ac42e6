#pragma once
// Files the game did not make itself: opened without blocking, and only when they are regular
// files; and files replaced whole, through a temporary file renamed over them.
//
//   std::string error;
//   engine::FileDescriptor f = engine::OpenRegularFile(path, O_RDONLY, engine::Links::Refuse, error);
//   if (!f) ...error says why...
//   std::optional<std::string> text = engine::ReadRegularFile(script, engine::Links::Follow, error);
//   if (!engine::ReplaceFile("shot.png", bytes, error)) ...the old file is as it was...
//
// A named pipe, a device, a socket or a folder in a file's place is an error with a reason,
// never a wait for a writer or reader that does not come, nor a write into a device. With
// Links::Refuse a symbolic link in the file's place is an error too: what it points to is never
// read or written (the save folder and the files beside the profile). Paths a user names on the
// command line follow links (Links::Follow).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// An open file, closed when the object goes.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor();
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  /// Closes now; the errno of a failed close (on some file systems the first report of a failed
  /// write), else 0.
  int Close();

 private:
  int fd_ = -1;
};

enum class Links {
  Refuse,  // a symbolic link in the file's place is an error
  Follow,  // a link is followed to its target, which must be a regular file
};

/// Opens `path` with `flags` (O_RDONLY; O_WRONLY | O_APPEND | O_CREAT, ...), never blocking: an
/// empty descriptor and `error` set ("cannot open "PATH": reason", ""PATH" is not a regular
/// file") unless it is a regular file. `errorCode`, when given, gets the errno of a failed open
/// (0 for a file that is not regular).
FileDescriptor OpenRegularFile(const std::filesystem::path& path, int flags, Links links, std::string& error,
                               int* errorCode = nullptr);

/// How reading to the end went.
enum class ReadEnd { Read, TooLarge, Failed };
/// Appends what is left of `file` to `out`, at most `maxBytes` in all (TooLarge beyond that).
/// `injectedError`, when given, is asked before every read: a non-zero errno fails that read as
/// the system would (tests).
ReadEnd ReadToEnd(const FileDescriptor& file, const std::filesystem::path& path, std::size_t maxBytes,
                  std::vector<std::uint8_t>& out, std::string& error, const std::function<int()>& injectedError = {});
/// The whole of a regular file (opened as OpenRegularFile does); nothing and `error` set when it
/// cannot be read.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& path, Links links, std::string& error);

/// Writes all of `bytes`; 0, or the errno of the write that failed.
int WriteAll(int fd, std::span<const std::uint8_t> bytes);

/// True when `target` can be replaced: it is missing or a regular file (a symbolic link counts
/// as what it is, a link: it would be replaced, not written through). Else false and `error`
/// says what is in its place.
bool CanReplace(const std::filesystem::path& target, std::string& error);

/// Points of ReplaceFile at which a test can stop it as if the process had died there
/// (TempFlushed only when the replacement is flushed).
enum class ReplaceStep { TempCreated, TempWritten, TempFlushed };
/// Called at each ReplaceStep with the temporary file; false abandons the replacement there,
/// leaving the temporary file behind and the target untouched (ReplaceFile then returns true).
using ReplaceStepHook = std::function<bool(ReplaceStep step, const std::filesystem::path& tempFile)>;

/// Whether a replacement waits for the disk: ToDisk for every file that must outlive a crash;
/// NotFlushed only in a folder that is thrown away anyway (Platform::scratchData).
enum class Flush { ToDisk, NotFlushed };

/// Replaces `target` with `bytes`: they go to a new temporary file beside it (TemporaryName),
/// which is written, flushed to disk, closed and renamed over `target`, and then the folder's
/// entry is flushed; a crash leaves either the old file or the new one. Every step is checked:
/// on failure `error` says which and why, the temporary file is removed and `target` is as it
/// was. A target that is not a regular file (CanReplace) is refused and left as it is. With
/// Flush::NotFlushed the two flushes are left out: other readers still see the old file or the
/// new one whole, but after a crash of the system the file may be neither.
bool ReplaceFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes, std::string& error,
                 const ReplaceStepHook& hook = {}, Flush flush = Flush::ToDisk);
/// True when `entryName` is a name ReplaceFile gives the temporary files of `fileName`:
/// "<fileName>.tmp.<pid>.<n>".
bool IsTemporaryNameOf(std::string_view entryName, std::string_view fileName);

}  // namespace engine
