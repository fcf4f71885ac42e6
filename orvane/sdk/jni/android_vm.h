#pragma once
// On Android: the VM the system loaded the game into. JNI_OnLoad (run when the activity loads
// the game's library) records it and registers NativeBridge on it.
//
//   world.System<HostSetup>().javaBridge = MakeJniHostBridgeFactory(AndroidJavaVm());
//
// Make bridges on the game's main thread (a thread started by Java): a thread of the game's
// own sees only the system's classes, not the application's. This header does not need jni.h.
#include "orvane/sdk/jni/java_vm_handle.h"

namespace Orvane {

/// nullptr until the system has loaded the game's library.
JavaVmHandle* AndroidJavaVm();

}  // namespace Orvane
