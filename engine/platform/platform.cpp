#include "engine/platform/platform.h"

#include <cstdlib>

#include "engine/platform/inbox.h"

namespace engine {

std::filesystem::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && std::filesystem::path(xdg).is_absolute())
    return std::filesystem::path(xdg) / "orvane";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "orvane";
  return std::filesystem::path("orvane-data");
}

void Inbox::Post(InboxMessage m) {
  std::lock_guard lock(mutex_);
  waiting_.push_back(std::move(m));
}

std::vector<InboxMessage> Inbox::Take() {
  std::lock_guard lock(mutex_);
  std::vector<InboxMessage> out;
  out.swap(waiting_);
  return out;
}

}  // namespace engine
