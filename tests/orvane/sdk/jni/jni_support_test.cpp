// The JNI toolkit's calls that differ between the JDK's jni.h and the Android NDK's: attaching a
// thread takes the JNIEnv** as void** in the one and as JNIEnv** in the other.
#include "orvane/sdk/jni/jni_support.h"

#include <gtest/gtest.h>

namespace Orvane::jni {
namespace {

JNIEnv* const kGiven = reinterpret_cast<JNIEnv*>(0x1234);

struct JdkShapedVm {  // the JDK: jint AttachCurrentThread(void** penv, void* args)
  void* args = &args;
  jint AttachCurrentThread(void** env, void* a) {
    args = a;
    *env = kGiven;
    return JNI_OK;
  }
};

struct NdkShapedVm {  // the Android NDK: jint AttachCurrentThread(JNIEnv** p_env, void* thr_args)
  void* args = &args;
  jint AttachCurrentThread(JNIEnv** env, void* a) {
    args = a;
    *env = kGiven;
    return JNI_ERR;
  }
};

TEST(JniSupport, AttachingPassesTheEnvAsTheVmDeclaresIt) {
  JNIEnv* env = nullptr;
  JdkShapedVm jdk;
  EXPECT_EQ(AttachCurrentThread(&jdk, &env), JNI_OK);
  EXPECT_EQ(env, kGiven);
  EXPECT_EQ(jdk.args, nullptr);

  env = nullptr;
  NdkShapedVm ndk;
  EXPECT_EQ(AttachCurrentThread(&ndk, &env), JNI_ERR);  // its answer, unchanged
  EXPECT_EQ(env, kGiven);
  EXPECT_EQ(ndk.args, nullptr);
}

}  // namespace
}  // namespace Orvane::jni
