#pragma once
// A Java VM started inside the game's process, for machines that are not phones: the JDK's
// libjvm is found at run time (no link-time dependency on it), the VM gets the engine's own
// Java classes and the host's class path, and NativeBridge is registered on it. One VM per
// process: the JDK cannot start a second one, not even after the first has been destroyed.
//
//   std::string error;
//   auto vm = EmbeddedJavaVm::Start({engineJar, hostClasses}, error);  // nullptr: see error
//   world.System<HostSetup>().javaBridge = MakeJniHostBridgeFactory(vm->vm());
//
// libjvm is looked for under $JAVA_HOME when it is set (and only there), else in the JDK the
// build found, else in the system's default JDK. Not built for Android, where the system
// starts the VM. This header does not need jni.h.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "orvane/sdk/jni/java_vm_handle.h"

namespace Orvane {

class EmbeddedJavaVm {
 public:
  /// Starts the VM with `classPath` (in order); nullptr and `error` when libjvm is not found,
  /// the VM does not start, or NativeBridge is not on the class path.
  static std::unique_ptr<EmbeddedJavaVm> Start(const std::vector<std::filesystem::path>& classPath, std::string& error);
  /// Destroys the VM; that waits for the Java threads that are not daemons to end.
  ~EmbeddedJavaVm();
  EmbeddedJavaVm(const EmbeddedJavaVm&) = delete;
  EmbeddedJavaVm& operator=(const EmbeddedJavaVm&) = delete;

  JavaVmHandle* vm() const { return vm_; }
  /// The libjvm the VM runs on.
  const std::filesystem::path& library() const { return library_; }
  /// Where libjvm is looked for, in order.
  static std::vector<std::filesystem::path> LibraryCandidates();

 private:
  EmbeddedJavaVm(JavaVmHandle* vm, std::filesystem::path library) : vm_(vm), library_(std::move(library)) {}
  JavaVmHandle* vm_;
  std::filesystem::path library_;
};

}  // namespace Orvane
