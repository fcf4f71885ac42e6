/*
 * Keeps the VM that the system passes to JNI_OnLoad, for later bridge making.
 */
#include "orvane/sdk/jni/android_vm.h"

#include <jni.h>

#include <atomic>
#include <string>

#include "engine/base/log.h"
#include "orvane/sdk/jni/jni_support.h"
#include "orvane/sdk/jni/native_bridge.h"

namespace Orvane {
namespace {
std::atomic<JavaVM*> systemVm{nullptr};  // set by the system's call of JNI_OnLoad
}

JavaVmHandle* AndroidJavaVm() { return jni::Handle(systemVm.load()); }

}  // namespace Orvane

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
  Orvane::systemVm = vm;
  std::string error;
  // A failed registration is only logged: the version is still returned, and the VM stays
  // recorded.
  if (!Orvane::RegisterNativeBridge(Orvane::jni::Handle(vm), error)) engine::LogError("Java host: " + error);
  return JNI_VERSION_1_6;
}
