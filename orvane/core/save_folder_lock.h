#pragma once
// One running game per save folder: an exclusive lock on the folder itself, held while the
// object lives.
//
//   SaveFolderLock lock(folder);   // creates the folder when missing
//   if (lock.held()) ...save...; else if (lock.state() == SaveFolderLock::State::InUse) ...
//
// The lock is the system's advisory lock on the open folder (no file is added to it), so it
// ends with the process however the process ends: a crash or a kill leaves no stale lock.
// Claims are per object, also within one process: a second SaveFolderLock on the same folder
// finds it in use.
#include <filesystem>
#include <string>

namespace Orvane {

class SaveFolderLock {
 public:
  enum class State {
    Held,    // this object holds the folder
    InUse,   // another holder has it (another process of the game, as a rule)
    Failed,  // the folder cannot be made, opened or locked here; error() says why
  };

  /// Creates `folder` (and missing parents) when needed and claims it without waiting.
  explicit SaveFolderLock(std::filesystem::path folder);
  ~SaveFolderLock();
  SaveFolderLock(const SaveFolderLock&) = delete;
  SaveFolderLock& operator=(const SaveFolderLock&) = delete;

  State state() const { return state_; }
  bool held() const { return state_ == State::Held; }
  const std::filesystem::path& folder() const { return folder_; }
  /// Why the folder is not held; empty when it is.
  const std::string& error() const { return error_; }

 private:
  std::filesystem::path folder_;
  int fd_ = -1;
  State state_ = State::Failed;
  std::string error_;
};

}  // namespace Orvane
