#pragma once
// Messages from other threads (the host bridge) to a named method of a named scene object.
// Post from any thread; the World delivers them on the main thread in its input phase.
//
//   world.inbox().Post({"SDKManager", "FormAndroid", "ShowRewardedAd_1"});  // from the host's thread
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

struct InboxMessage {
  std::string object;  // name of an active scene object
  std::string method;  // method registered on one of its components, taking a string
  std::string text;
};

class Inbox {
 public:
  void Post(InboxMessage m);
  /// Takes every waiting message (main thread). With none waiting it takes no lock: a message
  /// posted meanwhile waits for the next call, as one posted a moment later would.
  std::vector<InboxMessage> Take();
  /// Whether a message may be waiting (Take would take one); no lock.
  bool Waiting() const { return any_.load(std::memory_order_acquire); }

 private:
  std::mutex mutex_;
  std::vector<InboxMessage> waiting_;
  std::atomic<bool> any_{false};  // waiting_ is not empty; set under the lock
};

}  // namespace engine
