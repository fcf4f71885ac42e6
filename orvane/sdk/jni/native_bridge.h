#pragma once
// The engine's native side of org.orvane.engine.NativeBridge: sendMessage(objectName,
// methodName, text), called from any Java thread, posts the text into the inbox of the World
// linked now; the World delivers it on its main thread. Without a linked World, or without an
// object name, the message is logged and dropped.
//
//   RegisterNativeBridge(vm, error);        // once per VM, after it has started
//   world.System<NativeBridgeLink>();       // this World receives from now on, until it goes
//
// This header does not need jni.h.
#include <string>

#include "engine/scene/world.h"
#include "orvane/sdk/jni/java_vm_handle.h"

namespace Orvane {

inline constexpr const char* kNativeBridgeClass = "org.orvane.engine.NativeBridge";

/// Registers the native sendMessage with the class org.orvane.engine.NativeBridge of `vm`.
/// False, and `error` says why, when the class is not on the VM's class path.
bool RegisterNativeBridge(JavaVmHandle* vm, std::string& error);

/// While it lives, messages from Java go to its World's inbox (the newest link wins; when it
/// goes, nothing is linked). As a World system it goes with its World, before the inbox does.
class NativeBridgeLink : public engine::WorldSystem {
 public:
  explicit NativeBridgeLink(engine::World& world);
  ~NativeBridgeLink() override;
  NativeBridgeLink(const NativeBridgeLink&) = delete;
  NativeBridgeLink& operator=(const NativeBridgeLink&) = delete;

 private:
  engine::Inbox& inbox_;
};

}  // namespace Orvane
