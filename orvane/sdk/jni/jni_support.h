#pragma once
// The small JNI toolkit of the host bridge (this folder only; nothing outside includes jni.h):
// the calling thread's JNIEnv, a frame that frees local references, pending Java exceptions
// turned into HostBridgeError, and UTF-8 ⇄ Java string conversion. Written against what the
// JDK's jni.h and the Android NDK's have in common.
#include <jni.h>

#include <string>
#include <string_view>

#include "orvane/sdk/jni/java_vm_handle.h"

namespace Orvane::jni {

/// jni.h's VM of a handle, and back.
inline JavaVM* Native(JavaVmHandle* vm) { return reinterpret_cast<JavaVM*>(vm); }
inline JavaVmHandle* Handle(JavaVM* vm) { return reinterpret_cast<JavaVmHandle*>(vm); }

namespace detail {
template <class Vm, class EnvOut, class Args>
EnvOut AttachOut(jint (Vm::*)(EnvOut, Args));
}  // namespace detail

/// vm->AttachCurrentThread for the calling thread, with no arguments; JNI_OK once `env` is set.
/// The JDK's jni.h takes the JNIEnv** as void**, the Android NDK's as JNIEnv**: the call
/// passes it as the type `Vm` declares.
template <class Vm>
jint AttachCurrentThread(Vm* vm, JNIEnv** env) {
  using Out = decltype(detail::AttachOut(&Vm::AttachCurrentThread));
  return vm->AttachCurrentThread(reinterpret_cast<Out>(env), nullptr);
}

/// The JNIEnv of the calling thread; a thread the VM does not know is attached first, and
/// detached again when it ends. Throws HostBridgeError when attaching fails.
JNIEnv* Env(JavaVM* vm);

/// Frees every local reference made while it is alive.
class LocalFrame {
 public:
  explicit LocalFrame(JNIEnv* env, jint capacity = 16);
  ~LocalFrame() { env_->PopLocalFrame(nullptr); }
  LocalFrame(const LocalFrame&) = delete;
  LocalFrame& operator=(const LocalFrame&) = delete;

 private:
  JNIEnv* env_;
};

/// The pending Java exception's text ("java.lang.IllegalStateException: ..."), cleared; empty
/// when none is pending.
std::string TakeException(JNIEnv* env);
/// Throws HostBridgeError "`during`: <exception>" when a Java exception is pending (it is cleared).
void ThrowIfPending(JNIEnv* env, std::string_view during);

/// A Java string of UTF-8 text; bytes that are not UTF-8 become U+FFFD. Throws HostBridgeError
/// when the VM cannot make it.
jstring ToJava(JNIEnv* env, std::string_view utf8);
/// UTF-8 text of a Java string (unpaired surrogates become U+FFFD); "" for null.
std::string ToUtf8(JNIEnv* env, jstring text);

}  // namespace Orvane::jni
