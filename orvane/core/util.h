#pragma once
// Save files in the save folder of the current World (persistent data directory followed
// directly by SaveConst::DATA_PATH), written and read as MS-NRBF streams of one record.
// Failures are written to the engine's error log and swallowed; Util keeps nothing between
// calls.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/files.h"
#include "orvane/core/saved_record.h"

namespace Orvane {

class SaveFolderLock;

class Util {
 public:
  Util() = delete;

  /// The save folder of the current World; nothing when no World is current.
  static std::optional<std::filesystem::path> SaveFolder();
  /// The save file `dataName` in the save folder ("{folder}/{name}").
  static std::optional<std::filesystem::path> SavePath(std::string_view dataName);

  /// Writes `data` to the save file `dataName`, creating the folder when missing. The file is
  /// replaced whole (engine::ReplaceFile): the stream goes to a temporary file in the same
  /// folder, which is flushed to disk and renamed over the old one, so a crash leaves either the
  /// old or the new file; anything but a regular file in its place is left as it is. In a
  /// tool's throw-away data folder (Platform::scratchData) nothing is flushed.
  template <SavedType T>
  static void SavaData(const std::string& dataName, const T& data) {
    SavaData(dataName, ToRecord(data));
  }
  /// As above; true when the file now holds `record` (a failure is logged as above).
  static bool SavaData(const std::string& dataName, const SavedRecord& record);

  /// How reading a save file ended.
  enum class ReadStatus {
    Read,        // the file holds a T
    Missing,     // there is no such file: nothing was saved yet
    BadContent,  // the bytes were read and are not a T: the file itself is bad
    Failed,      // the file could not be read (permission, too many open files, an I/O error,
                 // not a regular file, a symbolic link, which is never followed): nothing is
                 // known about its content
  };
  template <SavedType T>
  struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    std::optional<T> data;  // only with Read
    std::string error;      // with BadContent and Failed: the file and what went wrong
  };

  /// Reads the save file `dataName` and says how that ended; logs nothing. Creates the save
  /// folder when missing; never changes the file.
  template <SavedType T>
  static ReadResult<T> LoadData(const std::string& dataName) {
    ReadResult<T> out;
    out.status = ReadRecord(
        dataName,
        [&](const SavedRecord& r, std::string& error) {
          out.data = FromRecord<T>(r, error);
          return out.data.has_value();
        },
        out.error);
    if (out.status != ReadStatus::Read) out.data.reset();
    return out;
  }

  /// The T stored in the save file `dataName`. Nothing, without a log line, when the file is
  /// missing; nothing and an error log line when it cannot be read or holds anything but a T.
  /// Creates the save folder when missing; never changes the file.
  template <SavedType T>
  static std::optional<T> ReadData(const std::string& dataName) {
    ReadResult<T> r = LoadData<T>(dataName);
    if (r.status == ReadStatus::BadContent || r.status == ReadStatus::Failed) LogReadFailure(dataName, r.error);
    return std::move(r.data);
  }

  /// Reads and parses the save file `dataName`, then hands the record to `accept`, which fills
  /// `error` and returns false when the record is not the one wanted (BadContent). For records
  /// whose members are not a fixed layout; logs nothing, never changes the file.
  using RecordSink = std::function<bool(const SavedRecord& record, std::string& error)>;
  static ReadStatus ReadRecord(const std::string& dataName, const RecordSink& accept, std::string& error);

  /// True when a file named `dataName` exists in the save folder (does not create the folder).
  static bool HasData(const std::string& dataName);

  /// Moves the save file `dataName` aside to `dataName + suffix` in the same folder, or to
  /// `dataName + suffix + ".N"` with the first N that is free; an existing file is never
  /// replaced. The new path, or nothing and `error` says why.
  static std::optional<std::filesystem::path> SetAside(const std::string& dataName, std::string_view suffix,
                                                       std::string& error);

  /// Files under `path` (recursively) whose names do not end in ".meta"; 0 when it is missing.
  static int GetAssetsNumByDir(const std::string& path);

  /// Removes the temporary files that interrupted saves of `dataName` left in the save folder
  /// that `lock` holds (no save of another process can be under way there): the regular files
  /// named "<dataName>.tmp.<pid>.<n>", nothing else. The number removed; a file that cannot be
  /// removed is logged and left.
  static int RemoveStaleTemporaries(const SaveFolderLock& lock, std::string_view dataName);

  /// Points of a save at which a test can stop it as if the process had died there.
  using SaveStep = engine::ReplaceStep;
  /// Called at each SaveStep with the temporary file; returning false abandons the save at that
  /// point, leaving the temporary file behind and the save file untouched. Empty: no hook.
  using SaveStepHook = engine::ReplaceStepHook;
  static void SetSaveStepHookForTesting(SaveStepHook hook);

  /// Points of a read at which a test can make it fail as the system would.
  enum class ReadStep { Open, Read };
  /// Called at each ReadStep with the file; a non-zero errno makes that step fail with it.
  /// Empty: no hook.
  using ReadFaultHook = std::function<int(ReadStep step, const std::filesystem::path& file)>;
  static void SetReadFaultHookForTesting(ReadFaultHook hook);

 private:
  static void LogReadFailure(const std::string& dataName, const std::string& error);
};

}  // namespace Orvane
