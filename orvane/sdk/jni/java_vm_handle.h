#pragma once
// JavaVmHandle: a Java VM as the headers of this folder hand it around, without jni.h.
//
//   HostBridgeFactory factory = MakeJniHostBridgeFactory(vm);  // vm: JavaVmHandle*
//
// jni.h names its VM type differently in the JDK (JavaVM_) and in the Android NDK (_JavaVM), so
// a header declaring it by name builds with one of them only. The files that include jni.h
// convert with jni::Native and jni::Handle (jni_support.h).
namespace Orvane {

struct JavaVmHandle;  // never defined: only pointers to it are handed around

}  // namespace Orvane
