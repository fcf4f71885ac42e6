#pragma once
// The host bridge over JNI: the host's Java object, made with its no-argument constructor and
// held by a global reference for the bridge's life; method ids are looked up once. Every call
// checks for a pending Java exception, clears it and throws it on as HostBridgeError; a method
// the class lacks throws HostBridgeError when called. Calls may come from any thread: one the
// VM does not know is attached first. Local references are freed before each call returns.
//
//   world.System<HostSetup>().javaBridge = MakeJniHostBridgeFactory(vm);
//
// This header does not need jni.h.
#include <string>

#include "orvane/sdk/host_bridge.h"
#include "orvane/sdk/jni/java_vm_handle.h"

namespace Orvane {

/// Bridges over `vm`, each a new object of the Java class `className` (dotted name). The factory
/// gives nullptr when the class is not there, and throws HostBridgeError when it has no
/// public no-argument constructor or the constructor throws.
HostBridgeFactory MakeJniHostBridgeFactory(JavaVmHandle* vm, std::string className = kHostBridgeClass);

}  // namespace Orvane
