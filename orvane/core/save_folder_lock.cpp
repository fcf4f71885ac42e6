/*
 * Claims a folder in the constructor by creating, opening and locking it in that order, and gives
 * it up in the destructor. The first step to fail sets error_, and state_ stays at its default
 * Failed unless the lock is obtained or found taken. The descriptor stays open only while the lock
 * is held.
 */
#include "orvane/core/save_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace Orvane {
namespace {

std::string Describe(int error) { return std::error_code(error, std::generic_category()).message(); }

}  // namespace

SaveFolderLock::SaveFolderLock(std::filesystem::path folder) : folder_(std::move(folder)) {
  const std::string quoted = "\"" + folder_.string() + "\"";
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) {
    error_ = "cannot create the save folder " + quoted + ": " + ec.message();
    return;
  }
  fd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = "cannot open the save folder " + quoted + ": " + Describe(errno);
    return;
  }
  int rc;
  // Asks without waiting, and repeats only when a signal interrupted the call.
  do rc = ::flock(fd_, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    state_ = State::Held;
    return;
  }
  // Saved first, since close may change errno.
  const int code = errno;
  ::close(fd_);
  // Keeps the destructor from closing this number again, when it may already belong to another
  // file.
  fd_ = -1;
  if (code == EWOULDBLOCK) {
    state_ = State::InUse;
    error_ = "the save folder " + quoted + " is in use by another running game";
  } else {
    error_ = "cannot lock the save folder " + quoted + ": " + Describe(code);
  }
}

SaveFolderLock::~SaveFolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

}  // namespace Orvane
