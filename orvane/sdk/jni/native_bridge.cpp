#include "orvane/sdk/jni/native_bridge.h"

#include <mutex>

#include "engine/base/log.h"
#include "orvane/sdk/jni/jni_support.h"

namespace Orvane {
namespace {

// The inbox Java's messages go to. Native methods carry no context of their own, so the link
// is process-wide (there is one VM per process); the mutex keeps a World from going away while
// a Java thread posts into its inbox.
std::mutex linkMutex;
engine::Inbox* linkedInbox = nullptr;

void JNICALL SendMessage(JNIEnv* env, jclass, jstring objectName, jstring methodName, jstring text) {
  try {
    std::string object = jni::ToUtf8(env, objectName);
    std::string method = jni::ToUtf8(env, methodName);
    if (object.empty() || method.empty()) {
      engine::LogWarning("NativeBridge.sendMessage without an object or method name (\"" + object + "\", \"" + method +
                         "\"): dropped");
      return;
    }
    std::lock_guard lock(linkMutex);
    if (!linkedInbox) {
      engine::LogWarning("NativeBridge.sendMessage(\"" + object + "\", \"" + method +
                         "\") before the engine runs: dropped");
      return;
    }
    linkedInbox->Post({std::move(object), std::move(method), jni::ToUtf8(env, text)});
  } catch (const std::exception& e) {
    // Nothing may unwind into the VM.
    engine::LogWarning(std::string("NativeBridge.sendMessage failed: ") + e.what());
  } catch (...) {
    engine::LogWarning("NativeBridge.sendMessage failed");
  }
}

}  // namespace

bool RegisterNativeBridge(JavaVmHandle* vm, std::string& error) {
  try {
    JNIEnv* env = jni::Env(jni::Native(vm));
    jni::LocalFrame frame(env);
    jclass bridge = env->FindClass("org/orvane/engine/NativeBridge");
    if (!bridge) {
      error = std::string(kNativeBridgeClass) + " is not on the class path: " + jni::TakeException(env);
      return false;
    }
    static const JNINativeMethod methods[] = {
        {const_cast<char*>("sendMessage"),
         const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
         reinterpret_cast<void*>(&SendMessage)},
    };
    if (env->RegisterNatives(bridge, methods, 1) != JNI_OK) {
      error = "RegisterNatives on " + std::string(kNativeBridgeClass) + " failed: " + jni::TakeException(env);
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

NativeBridgeLink::NativeBridgeLink(engine::World& world) : inbox_(world.inbox()) {
  std::lock_guard lock(linkMutex);
  linkedInbox = &inbox_;
}

NativeBridgeLink::~NativeBridgeLink() {
  std::lock_guard lock(linkMutex);
  if (linkedInbox == &inbox_) linkedInbox = nullptr;
}

}  // namespace Orvane
