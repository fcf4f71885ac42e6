#pragma once
// What the Java VM tests share: the process's one VM (started before the first test, destroyed
// after the last) with the engine's classes and the host double (tests/orvane/sdk/jni/java), and
// a bridge of the tests' own to the double, for steering it and reading what it got.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "orvane/sdk/host_bridge.h"
#include "orvane/sdk/jni/java_vm.h"
#include "orvane/sdk/jni/jni_host_bridge.h"

namespace Orvane::JavaTest {

using Lines = std::vector<std::string>;

class JavaVmEnvironment : public ::testing::Environment {
 public:
  static JavaVmHandle* vm() { return vm_->vm(); }
  void SetUp() override {
    std::string error;
    vm_ = EmbeddedJavaVm::Start({ORVANE_ENGINE_JAR, ORVANE_HOST_DOUBLE_JAR}, error);
    ASSERT_NE(vm_, nullptr) << error;
  }
  void TearDown() override { vm_.reset(); }

 private:
  static inline std::unique_ptr<EmbeddedJavaVm> vm_;
};
inline const auto* const kJavaVm = ::testing::AddGlobalTestEnvironment(new JavaVmEnvironment);

/// Polls `done` in real time (no frames run) for at most 10 seconds; whether it came to hold.
inline bool WaitFor(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

/// The host double, reset when made: it answers advertisements with "1" 20 ms after the request.
class HostDouble {
 public:
  HostDouble() : bridge_(MakeJniHostBridgeFactory(JavaVmEnvironment::vm())()) { Command("reset"); }
  std::string Command(const std::string& command, const std::string& argument = "") {
    return bridge_->AddFirebaseEvent("Double", command, argument);
  }
  /// The calls the host got since the last look, one entry each ("CallSDKFunc(ShowRewarded)").
  Lines Calls() { return Split(Command("journal")); }
  /// The replies it sent since the last look ("ShowRewardedAd_1 from host-replies").
  Lines Replies() { return Split(Command("replies")); }
  /// Waits (no frames run) for the next reply the double sends; "" when none comes in 10 s.
  /// Once it is noted the message is in the engine's inbox: the next frame delivers it.
  std::string NextReply() {
    Lines got;
    WaitFor([&] { return !(got = Replies()).empty(); });
    return got.empty() ? "" : got.front();
  }

 private:
  static Lines Split(const std::string& text) {
    Lines out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) out.push_back(line);
    return out;
  }
  std::unique_ptr<HostBridge> bridge_;
};

}  // namespace Orvane::JavaTest
