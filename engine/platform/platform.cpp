/*
 * Picks the data folder and passes messages between threads. Post queues under the mutex and
 * raises any_; Take looks at any_ before it locks and empties the queue.
 */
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
  any_.store(true, std::memory_order_release);
}

std::vector<InboxMessage> Inbox::Take() {
  std::vector<InboxMessage> out;
  if (!any_.load(std::memory_order_acquire)) return out;
  std::lock_guard lock(mutex_);
  out.swap(waiting_);
  // Cleared while the lock is held; clearing it later could wipe out the mark of a message posted
  // in between.
  any_.store(false, std::memory_order_relaxed);
  return out;
}

}  // namespace engine
