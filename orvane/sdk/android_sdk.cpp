/*
 * Turns each service request into one guarded call on the host's bridge object. The public
 * operations pass a lambda to CallHost, which gets the object from Ajo and converts exceptions
 * into warnings.
 */
#include "orvane/sdk/android_sdk.h"

#include <exception>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "orvane/sdk/host_setup.h"

namespace Orvane {

HostBridge* AndroidSDK::Ajo() {
  if (_ajo) return _ajo.get();
  // A factory given to the constructor wins; otherwise HostSetup is consulted again on each call
  // until a bridge exists, so a javaBridge set late still takes effect.
  const HostBridgeFactory* factory = &factory_;
  if (!*factory)
    if (auto* setup = world().FindSystem<HostSetup>()) factory = &setup->javaBridge;
  if (!*factory) return nullptr;
  try {
    // If the factory throws, the assignment never happens and _ajo stays null, which is what lets
    // the next call try again.
    _ajo = (*factory)();
  } catch (const std::exception& e) {
    engine::LogWarning(std::string("AndroidSDK: the host bridge object could not be made: ") + e.what());
  } catch (...) {
    engine::LogWarning("AndroidSDK: the host bridge object could not be made");
  }
  return _ajo.get();
}

template <class F>
void AndroidSDK::CallHost(std::string_view what, F&& call) {
  HostBridge* ajo = Ajo();
  if (!ajo) {
    engine::LogWarning(kNoBridgeWarning);
    return;
  }
  // A failed call leaves _ajo in place, so later calls use the same bridge object.
  try {
    call(*ajo);
  } catch (const std::exception& e) {
    engine::LogWarning("AndroidSDK: host call " + std::string(what) + " failed: " + e.what());
  } catch (...) {
    engine::LogWarning("AndroidSDK: host call " + std::string(what) + " failed");
  }
}

void AndroidSDK::JavaCall(const std::string& funcName) {
  CallHost("CallSDKFunc(\"" + funcName + "\")", [&](HostBridge& b) { b.CallSDKFunc(funcName); });
}

void AndroidSDK::OpenAPPinMarket(const std::string& appid) {
  const std::string uri = std::string(kStorePagePrefix) + appid;
  CallHost("startActivity(" + uri + ")", [&](HostBridge& b) { b.StartViewActivity(uri); });
}

void AndroidSDK::StartVibrator(int index, const std::optional<std::vector<std::int64_t>>& pattern) {
  // Only an absent pattern selects the default; one that is present but empty goes to the host as
  // it is.
  const std::vector<std::int64_t>& p = pattern ? *pattern : kDefaultVibratorPattern;
  CallHost("StartVibrator", [&](HostBridge& b) { b.StartVibrator(p, index); });
}

void AndroidSDK::AddFirebaseEventByHostra(const std::string& eventName, const std::string& eventKey,
                                          const std::string& eventValue) {
  CallHost("AddFirebaseEvent(\"" + eventName + "\")",
           [&](HostBridge& b) { b.AddFirebaseEvent(eventName, eventKey, eventValue); });
}

}  // namespace Orvane
