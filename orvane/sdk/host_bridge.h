#pragma once
// HostBridge: the Java object of the application the game runs in, "com.hostra.player.
// HostraPlayerActivityBySDK", as the game calls it. One method per call the game makes; the
// host answers later through the World's inbox ("SDKManager" → FormAndroid), never by return.
//
//   std::unique_ptr<HostBridge> ajo = factory();  // nullptr: the host class is not there
//   ajo->CallSDKFunc("ShowRewarded");
//
// Implementations: the JNI bridge (Android, or an embedded VM on a desktop) and test doubles.
// A call that fails inside the host (a Java exception, a missing method) throws
// HostBridgeError; AndroidSDK catches it and logs it.
//
// Calls are synchronous, on the game's thread, inside the frame that makes them: returning at
// once is the host's contract (long work on its own threads, the answer through the inbox). A
// host method that never returns holds the frame for good; there is no timeout, since a Java
// call cannot be stopped from outside and a late answer would arrive out of order.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

namespace Orvane {

/// Name of the host's Java class, as the JNI bridge looks it up.
inline constexpr const char* kHostBridgeClass = "com.hostra.player.HostraPlayerActivityBySDK";

class HostBridgeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class HostBridge {
 public:
  virtual ~HostBridge() = default;
  /// CallSDKFunc(String): asks the host to run one named function ("ShowRewarded", ...).
  virtual void CallSDKFunc(const std::string& funcName) = 0;
  /// AddFirebaseEvent(String, String, String): records an analytics event; returns the host's
  /// answer text (the game ignores it).
  virtual std::string AddFirebaseEvent(const std::string& eventName, const std::string& eventKey,
                                       const std::string& eventValue) = 0;
  /// StartVibrator(long[], int): vibrates with `pattern` (milliseconds off, on, ...).
  virtual void StartVibrator(std::span<const std::int64_t> pattern, int index) = 0;
  /// The running activity's (the host class's static `currentActivity`) startActivity with a
  /// view intent (Intent.ACTION_VIEW) on `uri`.
  virtual void StartViewActivity(const std::string& uri) = 0;
};

/// Makes the bridge object; nullptr (or HostBridgeError) when the host class cannot be made.
using HostBridgeFactory = std::function<std::unique_ptr<HostBridge>()>;

}  // namespace Orvane
