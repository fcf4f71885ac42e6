/*
 * Picks the host in two stages: the preprocessor settles which kinds this build can offer, then
 * Start acts on the parsed options. Start must come before Attach, because it stores the options
 * and, for a Java host, fills java_. Attach changes only the World it is given, so one session can
 * set up several. With the simulated host java_ stays null, and Attach then passes on just the
 * advertisement's outcome.
 */
#include "app/host_session.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <ostream>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "orvane/sdk/jni/java_vm_handle.h"
#ifdef ORVANE_JAVA_HOST
#include "orvane/sdk/jni/jni_host_bridge.h"
#include "orvane/sdk/jni/native_bridge.h"
#ifdef __ANDROID__
#include "orvane/sdk/jni/android_vm.h"
#else
#include "orvane/sdk/jni/java_vm.h"
#endif
#endif

struct HostSession::Java {
  // Not owned here: on Android the VM belongs to the application, elsewhere to `embedded`, so this
  // pointer is good only as long as its owner.
  Orvane::JavaVmHandle* vm = nullptr;
#if defined(ORVANE_JAVA_HOST) && !defined(__ANDROID__)
  std::unique_ptr<Orvane::EmbeddedJavaVm> embedded;
#endif
};

void AddHostOptions(CLI::App& app, HostOptions& options) {
  // CLI11 runs the check before the callback, so only the three listed names reach the unguarded
  // dereference. The lambda holds `options` by reference, which must therefore outlive the
  // parsing.
  app.add_option_function<std::string>(
         "--ad-outcome", [&options](const std::string& name) { options.adOutcome = *Orvane::AdOutcomeFromName(name); },
         "What the simulated host answers to a rewarded advertisement (default success)")
      ->check(CLI::IsMember({"success", "failure", "never"}));
  CLI::Option* host =
      app.add_option("--host", options.host, "simulated (default), or jvm: a Java host in an embedded VM")
          ->check(CLI::IsMember({"simulated", "jvm"}));
  // Giving this without --host is a parse error. With --host simulated it is accepted, but Start
  // returns before reading the entries.
  app.add_option("--java-classpath", options.javaClassPath,
                 "Class path entry of the Java host (repeatable; --host jvm)")
      ->check(CLI::ExistingPath)
      ->needs(host);
}

// Defined here because unique_ptr needs the complete Java type to destroy it, and the header only
// declares that type.
HostSession::HostSession() = default;
HostSession::~HostSession() = default;

bool HostSession::Start(const HostOptions& options, const std::filesystem::path& executable, std::ostream& err) {
  options_ = options;
#if defined(ORVANE_JAVA_HOST) && defined(__ANDROID__)
  // Inside the phone's application: its VM is the host, whatever the options say.
  (void)executable;
  (void)err;
  java_ = std::make_unique<Java>();
  java_->vm = Orvane::AndroidJavaVm();
  return true;
#elif defined(ORVANE_JAVA_HOST)
  if (options.host != "jvm") return true;
  const std::filesystem::path engineJar = executable.parent_path() / "java" / "orvane-engine.jar";
  std::error_code ec;
  // The error_code overload does not throw, so an unreadable path ends in the same message as a
  // missing file.
  if (!std::filesystem::is_regular_file(engineJar, ec)) {
    err << "--host jvm: the engine's Java classes are missing: " << engineJar.string()
        << " (the build makes them next to the executable)\n";
    return false;
  }
  std::vector<std::filesystem::path> classPath = {engineJar};
  for (const auto& entry : options.javaClassPath) classPath.emplace_back(entry);
  std::string error;
  const auto t0 = std::chrono::steady_clock::now();
  auto vm = Orvane::EmbeddedJavaVm::Start(classPath, error);
  if (!vm) {
    err << "--host jvm: " << error << "\n";
    return false;
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
  engine::LogInfo("Java host: VM of " + vm->library().string() + " started in " + std::to_string(ms.count()) + " ms");
  java_ = std::make_unique<Java>();
  // Read before the move on the next line, which leaves the local `vm` empty.
  java_->vm = vm->vm();
  java_->embedded = std::move(vm);
  return true;
#else
  (void)executable;
  if (options.host != "jvm") return true;
  err << "--host jvm: this build has no Java support (no JDK was found when it was built)\n";
  return false;
#endif
}

void HostSession::Attach(engine::World& world) const {
  auto& setup = world.System<Orvane::HostSetup>();
  setup.adOutcome = options_.adOutcome;
#ifdef ORVANE_JAVA_HOST
  // Without a VM pointer the bridge factory is left unset.
  if (java_ && java_->vm) {
    world.System<Orvane::NativeBridgeLink>();
    setup.javaBridge = Orvane::MakeJniHostBridgeFactory(java_->vm);
  }
#endif
}
