/*
 * Turns HostBridge calls into JNI calls on one Java object. The factory runs MakeBridge, which
 * finds the class, constructs the object and hands global references to both to a JniHostBridge.
 * The calls share one pattern: get the thread's JNIEnv, open a local frame, call, then check for
 * an exception before using the result. Opening a view needs further Java classes, so these are
 * looked up on first use and kept in store_ under a mutex.
 */
#include "orvane/sdk/jni/jni_host_bridge.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "orvane/sdk/jni/jni_support.h"

namespace Orvane {
namespace {

// A method as GetMethodID wants it. The descriptor lists the parameter types in parentheses, then
// the return type: "([JI)V" takes a long[] and an int and returns void.
struct Signature {
  const char* name;
  const char* descriptor;
};
constexpr Signature kCallSDKFunc{"CallSDKFunc", "(Ljava/lang/String;)V"};
constexpr Signature kAddFirebaseEvent{"AddFirebaseEvent",
                                      "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;"};
constexpr Signature kStartVibrator{"StartVibrator", "([JI)V"};

// FindClass takes slashes between packages: "com.hostra.Player" becomes "com/hostra/Player".
std::string Slashed(std::string dotted) {
  std::replace(dotted.begin(), dotted.end(), '.', '/');
  return dotted;
}

/// What the store call needs, looked up on its first use: the host class's `currentActivity`
/// (read by reflection, so any declared type of the field will do), Uri.parse, Intent's
/// ACTION_VIEW and its (String, Uri) constructor, and startActivity of the activity's class.
struct StoreCall {
  jobject activityField = nullptr;  // global: java.lang.reflect.Field "currentActivity"
  jmethodID fieldGet = nullptr;
  jclass uriClass = nullptr;        // global
  jmethodID uriParse = nullptr;
  jclass intentClass = nullptr;     // global
  jmethodID intentInit = nullptr;
  jobject actionView = nullptr;     // global: Intent.ACTION_VIEW
  jclass activityClass = nullptr;   // global: the class startActivity was looked up on
  jmethodID startActivity = nullptr;

  // Works on a half-filled StoreCall, since pieces not yet found are still null. Method ids are
  // not references and need no release.
  void Release(JNIEnv* env) {
    for (jobject ref : {activityField, static_cast<jobject>(uriClass), static_cast<jobject>(intentClass), actionView,
                        static_cast<jobject>(activityClass)})
      if (ref) env->DeleteGlobalRef(ref);
  }
};

class JniHostBridge : public HostBridge {
 public:
  // Takes ownership of the global references `hostClass` and `host`. A missing method does not
  // fail construction: its id stays nullptr until Need reports it.
  JniHostBridge(JavaVM* vm, jclass hostClass, jobject host, JNIEnv* env) : vm_(vm), class_(hostClass), object_(host) {
    callSdkFunc_ = Method(env, kCallSDKFunc);
    addFirebaseEvent_ = Method(env, kAddFirebaseEvent);
    startVibrator_ = Method(env, kStartVibrator);
  }
  // Env attaches the calling thread if needed and may throw, which must not leave a destructor.
  ~JniHostBridge() override {
    try {
      JNIEnv* env = jni::Env(vm_);
      store_.Release(env);
      env->DeleteGlobalRef(object_);
      env->DeleteGlobalRef(class_);
    } catch (...) {
      // A thread that cannot be attached any more: the references go with the VM.
    }
  }

  void CallSDKFunc(const std::string& funcName) override {
    JNIEnv* env = jni::Env(vm_);
    // A natively created thread has no Java caller whose return would free its local references,
    // so the frame frees the string.
    jni::LocalFrame frame(env);
    env->CallVoidMethod(object_, Need(callSdkFunc_, kCallSDKFunc), jni::ToJava(env, funcName));
    jni::ThrowIfPending(env, "CallSDKFunc(\"" + funcName + "\")");
  }

  std::string AddFirebaseEvent(const std::string& eventName, const std::string& eventKey,
                               const std::string& eventValue) override {
    JNIEnv* env = jni::Env(vm_);
    jni::LocalFrame frame(env);
    jmethodID m = Need(addFirebaseEvent_, kAddFirebaseEvent);
    jstring name = jni::ToJava(env, eventName);
    jstring key = jni::ToJava(env, eventKey);
    jstring value = jni::ToJava(env, eventValue);
    auto answer = static_cast<jstring>(env->CallObjectMethod(object_, m, name, key, value));
    // Must precede ToUtf8: with an exception pending, the answer is meaningless and most JNI calls
    // are not allowed.
    jni::ThrowIfPending(env, "AddFirebaseEvent(\"" + eventName + "\")");
    return jni::ToUtf8(env, answer);
  }

  void StartVibrator(std::span<const std::int64_t> pattern, int index) override {
    JNIEnv* env = jni::Env(vm_);
    jni::LocalFrame frame(env);
    jmethodID m = Need(startVibrator_, kStartVibrator);
    jlongArray array = env->NewLongArray(static_cast<jsize>(pattern.size()));
    jni::ThrowIfPending(env, "StartVibrator pattern");
    // Copied element by element because jlong and std::int64_t may be different C++ types, even at
    // the same width.
    std::vector<jlong> values(pattern.begin(), pattern.end());
    env->SetLongArrayRegion(array, 0, static_cast<jsize>(values.size()), values.data());
    env->CallVoidMethod(object_, m, array, static_cast<jint>(index));
    jni::ThrowIfPending(env, "StartVibrator");
  }

  void StartViewActivity(const std::string& uri) override {
    JNIEnv* env = jni::Env(vm_);
    // On the first use the lookups put their local references in this frame too, so it asks for
    // more than the default 16.
    jni::LocalFrame frame(env, 32);
    // Guards store_ and is held through startActivity, so calls from several threads run one after
    // another.
    std::lock_guard lock(storeMutex_);
    LookUpStoreCall(env);
    // Field.get ignores its object argument for a static field, hence the null. The field is read
    // anew each time because the running activity can change.
    jobject activity = env->CallObjectMethod(store_.activityField, store_.fieldGet, nullptr);
    jni::ThrowIfPending(env, "reading currentActivity");
    if (!activity) throw HostBridgeError("currentActivity is null");
    jclass activityClass = env->GetObjectClass(activity);
    // The cached startActivity id belongs to the class it was looked up on, so an activity of
    // another class needs a new lookup. IsSameObject is required: two references to one class can
    // differ as pointers.
    if (!store_.activityClass || !env->IsSameObject(activityClass, store_.activityClass)) {
      jmethodID start = env->GetMethodID(activityClass, "startActivity", "(Landroid/content/Intent;)V");
      jni::ThrowIfPending(env, "the activity's startActivity(Intent)");
      // The old class is dropped only after the new lookup succeeded, so a failure above leaves
      // the cached class and id matching. The global reference keeps the class loaded, and with it
      // the id valid.
      if (store_.activityClass) env->DeleteGlobalRef(store_.activityClass);
      store_.activityClass = static_cast<jclass>(env->NewGlobalRef(activityClass));
      store_.startActivity = start;
    }
    jobject parsed = env->CallStaticObjectMethod(store_.uriClass, store_.uriParse, jni::ToJava(env, uri));
    jni::ThrowIfPending(env, "Uri.parse");
    jobject intent = env->NewObject(store_.intentClass, store_.intentInit, store_.actionView, parsed);
    jni::ThrowIfPending(env, "new Intent(ACTION_VIEW, uri)");
    env->CallVoidMethod(activity, store_.startActivity, intent);
    jni::ThrowIfPending(env, "startActivity");
  }

 private:
  /// The method's id, or nullptr (the exception cleared) when the class lacks it.
  jmethodID Method(JNIEnv* env, Signature s) {
    jmethodID id = env->GetMethodID(class_, s.name, s.descriptor);
    // A failed lookup leaves NoSuchMethodError pending, which must be cleared before the
    // constructor looks up the next method.
    if (!id) env->ExceptionClear();
    return id;
  }
  static jmethodID Need(jmethodID id, Signature s) {
    if (!id) throw HostBridgeError(std::string("the host class has no method ") + s.name + s.descriptor);
    return id;
  }
  /// Fills store_ once; throws (leaving it to be tried again) when a piece is missing.
  void LookUpStoreCall(JNIEnv* env) {
    if (store_.actionView) return;  // the last piece: all were found
    // Pieces gather in a local copy, so a throw partway leaves store_ empty. activityClass and
    // startActivity stay null here; StartViewActivity fills them from the actual activity.
    StoreCall s;
    try {
      jclass classClass = env->FindClass("java/lang/Class");
      jni::ThrowIfPending(env, "java.lang.Class");
      // Class.getField finds public fields only, including inherited ones.
      jmethodID getField = env->GetMethodID(classClass, "getField", "(Ljava/lang/String;)Ljava/lang/reflect/Field;");
      jni::ThrowIfPending(env, "Class.getField");
      jobject field = env->CallObjectMethod(class_, getField, jni::ToJava(env, "currentActivity"));
      jni::ThrowIfPending(env, "the host class's static field currentActivity");
      // The local reference dies with the caller's frame; the global one lasts across calls and
      // threads.
      s.activityField = env->NewGlobalRef(field);
      jclass fieldClass = env->FindClass("java/lang/reflect/Field");
      jni::ThrowIfPending(env, "java.lang.reflect.Field");
      s.fieldGet = env->GetMethodID(fieldClass, "get", "(Ljava/lang/Object;)Ljava/lang/Object;");
      jni::ThrowIfPending(env, "Field.get");
      jclass uri = env->FindClass("android/net/Uri");
      jni::ThrowIfPending(env, "android.net.Uri");
      s.uriClass = static_cast<jclass>(env->NewGlobalRef(uri));
      s.uriParse = env->GetStaticMethodID(uri, "parse", "(Ljava/lang/String;)Landroid/net/Uri;");
      jni::ThrowIfPending(env, "Uri.parse");
      jclass intent = env->FindClass("android/content/Intent");
      jni::ThrowIfPending(env, "android.content.Intent");
      s.intentClass = static_cast<jclass>(env->NewGlobalRef(intent));
      s.intentInit = env->GetMethodID(intent, "<init>", "(Ljava/lang/String;Landroid/net/Uri;)V");
      jni::ThrowIfPending(env, "Intent(String, Uri)");
      jfieldID actionView = env->GetStaticFieldID(intent, "ACTION_VIEW", "Ljava/lang/String;");
      jni::ThrowIfPending(env, "Intent.ACTION_VIEW");
      jobject action = env->GetStaticObjectField(intent, actionView);
      jni::ThrowIfPending(env, "Intent.ACTION_VIEW");
      // Stays the last piece set, because the early return above takes a non-null actionView as
      // proof that the rest is there.
      s.actionView = env->NewGlobalRef(action);
    } catch (...) {
      // StoreCall has no destructor, so the global references made so far are deleted by hand.
      s.Release(env);
      throw;
    }
    // Hands the references over to store_; `s` must not be released after this.
    store_ = s;
  }

  // Not owned; the VM must outlive the bridge, whose destructor still calls into it.
  JavaVM* vm_;
  jclass class_;    // global
  jobject object_;  // global
  jmethodID callSdkFunc_ = nullptr;
  jmethodID addFirebaseEvent_ = nullptr;
  jmethodID startVibrator_ = nullptr;
  std::mutex storeMutex_;
  StoreCall store_;
};

// Makes one host object and its bridge. A nullptr means an absent class; other failures throw.
std::unique_ptr<HostBridge> MakeBridge(JavaVM* vm, const std::string& className) {
  JNIEnv* env = jni::Env(vm);
  jni::LocalFrame frame(env);
  jclass found = env->FindClass(Slashed(className).c_str());
  if (!found) {
    const std::string why = jni::TakeException(env);
    // The text comes from Throwable.toString, which starts with the exception's class name. An
    // ExceptionInInitializerError, for example, goes on to the throw below.
    if (why.starts_with("java.lang.NoClassDefFoundError")) return nullptr;  // the host is not there
    throw HostBridgeError(className + ": " + why);  // there, but its loading failed
  }
  jmethodID init = env->GetMethodID(found, "<init>", "()V");
  jni::ThrowIfPending(env, className + " has no public constructor without arguments");
  jobject made = env->NewObject(found, init);
  jni::ThrowIfPending(env, "new " + className + "()");
  // `found` and `made` are local references that end with the frame, so the bridge gets global
  // ones.
  auto hostClass = static_cast<jclass>(env->NewGlobalRef(found));
  jobject host = env->NewGlobalRef(made);
  return std::make_unique<JniHostBridge>(vm, hostClass, host, env);
}

}  // namespace

// The handle is converted once and the name is kept in the closure, so the factory can be called
// repeatedly; `vm` must stay alive as long as it is used.
HostBridgeFactory MakeJniHostBridgeFactory(JavaVmHandle* vm, std::string className) {
  return [vm = jni::Native(vm), className = std::move(className)] { return MakeBridge(vm, className); };
}

}  // namespace Orvane
