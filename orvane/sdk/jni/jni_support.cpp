/*
 * Carries threads, errors and text across the JNI boundary. Env supplies the calling thread's
 * environment, which the other functions take as a parameter. Java failures are cleared before
 * they leave as HostBridgeError, and text is converted through code points, since Java strings
 * hold UTF-16 units.
 */
#include "orvane/sdk/jni/jni_support.h"

#include <vector>

#include "engine/base/utf8.h"
#include "orvane/sdk/host_bridge.h"

namespace Orvane::jni {
namespace {

/// Detaches the thread at its end if Env attached it.
struct AttachedThread {
  JavaVM* vm = nullptr;
  ~AttachedThread() {
    if (vm) vm->DetachCurrentThread();
  }
};
// Its destructor runs at thread exit. Threads that were already known to the VM keep a null vm
// here and are not detached.
thread_local AttachedThread attached;

constexpr char32_t kReplacement = 0xFFFD;

/// The next code point of `s` from `i` (advanced); kReplacement for a malformed sequence.
char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i++);
  if (b0 < 0x80) return b0;
  int extra;
  char32_t cp, min;
  if ((b0 & 0xE0) == 0xC0)
    extra = 1, cp = b0 & 0x1F, min = 0x80;
  else if ((b0 & 0xF0) == 0xE0)
    extra = 2, cp = b0 & 0x0F, min = 0x800;
  else if ((b0 & 0xF8) == 0xF0)
    extra = 3, cp = b0 & 0x07, min = 0x10000;
  else
    return kReplacement;
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed, so it is decoded next: C3 41 gives U+FFFD and then "A".
    if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return kReplacement;
    cp = (cp << 6) | (byte(i++) & 0x3F);
  }
  // Rejects overlong forms (C0 80 yields 0, below min 0x80), values past Unicode's end, and
  // encoded surrogates (ED A0 80 yields D800).
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return cp;
}

}  // namespace

JNIEnv* Env(JavaVM* vm) {
  void* known = nullptr;
  const jint state = vm->GetEnv(&known, JNI_VERSION_1_6);
  if (state == JNI_OK) return static_cast<JNIEnv*>(known);
  JNIEnv* env = nullptr;
  if (state != JNI_EDETACHED || AttachCurrentThread(vm, &env) != JNI_OK)
    throw HostBridgeError("this thread cannot be attached to the Java VM");
  // Set only after a successful attach, as this is what arms the detach at thread end.
  attached.vm = vm;
  return env;
}

LocalFrame::LocalFrame(JNIEnv* env, jint capacity) : env_(env) {
  // Throwing from the constructor means the destructor does not run, so a frame that was never
  // pushed is not popped.
  if (env_->PushLocalFrame(capacity) != 0) {
    env_->ExceptionClear();
    throw HostBridgeError("out of Java local references");
  }
}

std::string TakeException(JNIEnv* env) {
  jthrowable thrown = env->ExceptionOccurred();
  if (!thrown) return {};
  // Has to come before the lookups below, because JNI forbids most calls while an exception is
  // pending.
  env->ExceptionClear();
  std::string text = "a Java exception";
  jclass throwable = env->FindClass("java/lang/Throwable");
  jmethodID toString = throwable ? env->GetMethodID(throwable, "toString", "()Ljava/lang/String;") : nullptr;
  if (toString) {
    auto described = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
    // toString is Java code and may throw as well; the generic text then stands.
    if (env->ExceptionCheck())
      env->ExceptionClear();
    else if (described)
      text = ToUtf8(env, described);
    env->DeleteLocalRef(described);
  } else {
    // A failed class or method lookup leaves an exception of its own pending.
    env->ExceptionClear();
  }
  env->DeleteLocalRef(throwable);
  env->DeleteLocalRef(thrown);
  return text;
}

void ThrowIfPending(JNIEnv* env, std::string_view during) {
  if (!env->ExceptionCheck()) return;
  throw HostBridgeError(std::string(during) + ": " + TakeException(env));
}

jstring ToJava(JNIEnv* env, std::string_view utf8) {
  std::vector<jchar> units;
  units.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t cp = DecodeUtf8(utf8, i);
    // Code points past 0xFFFF need a surrogate pair: U+1F600 leaves 0xF600, giving D83D and DE00.
    if (cp >= 0x10000) {
      units.push_back(static_cast<jchar>(0xD800 + ((cp - 0x10000) >> 10)));
      units.push_back(static_cast<jchar>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<jchar>(cp));
    }
  }
  // An empty vector's data() may be null, so empty text passes a valid pointer with length 0.
  static const jchar kNone = 0;
  jstring s = env->NewString(units.empty() ? &kNone : units.data(), static_cast<jsize>(units.size()));
  ThrowIfPending(env, "a Java string");
  if (!s) throw HostBridgeError("a Java string could not be made");
  return s;
}

std::string ToUtf8(JNIEnv* env, jstring text) {
  if (!text) return {};
  const jsize n = env->GetStringLength(text);
  std::vector<jchar> units(static_cast<std::size_t>(n));
  env->GetStringRegion(text, 0, n, units.data());
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t cp = units[i];
    // The bounds check comes before the look at the next unit, so a high surrogate at the very end
    // counts as unpaired.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    engine::AppendUtf8(out, cp);
  }
  return out;
}

}  // namespace Orvane::jni
