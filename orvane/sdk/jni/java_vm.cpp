#include "orvane/sdk/jni/java_vm.h"

#include <jni.h>

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

#include "orvane/sdk/jni/jni_support.h"
#include "orvane/sdk/jni/native_bridge.h"

#if defined(__SANITIZE_ADDRESS__)
// The leak checker cannot read the VM's thread-local storage (its tracer faults on it), and the
// VM keeps what it allocates until the process ends: no leak of ours. Without thread-local
// storage as roots, GLib's per-thread block (GLib comes in with SDL2_mixer's decoders) and the
// loader's records of libraries SDL opens at run time look lost as well.
extern "C" const char* __lsan_default_options() { return "use_tls=0"; }
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libjvm.so\nleak:libjava.so\nleak:libjli.so\nleak:libzip.so\nleak:libz.so\nleak:libjimage.so\nleak:"
         "libnio.so\nleak:libnet.so\nleak:libglib-2.0.so\nleak:_dl_map_object_deps\n";
}
#endif

namespace Orvane {
namespace fs = std::filesystem;

namespace {

constexpr const char* kLibraryInJdk = "lib/server/libjvm.so";
bool vmStarted = false;  // the JDK allows one VM per process
std::mutex startMutex;

}  // namespace

std::vector<fs::path> EmbeddedJavaVm::LibraryCandidates() {
  if (const char* home = std::getenv("JAVA_HOME"); home && *home) return {fs::path(home) / kLibraryInJdk};
  std::vector<fs::path> out;
#ifdef ORVANE_BUILD_LIBJVM
  if (*ORVANE_BUILD_LIBJVM) out.emplace_back(ORVANE_BUILD_LIBJVM);
#endif
  out.push_back(fs::path("/usr/lib/jvm/default-java") / kLibraryInJdk);
  return out;
}

std::unique_ptr<EmbeddedJavaVm> EmbeddedJavaVm::Start(const std::vector<fs::path>& classPath, std::string& error) {
  std::lock_guard lock(startMutex);
  if (vmStarted) {
    error = "a Java VM was started in this process already";
    return nullptr;
  }
  void* library = nullptr;
  fs::path found;
  std::string tried;
  for (const fs::path& candidate : LibraryCandidates()) {
    tried += "\n  " + candidate.string();
    std::error_code ec;
    if (!fs::is_regular_file(candidate, ec)) continue;
    library = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library) {
      found = candidate;
      break;
    }
    tried += std::string(" (") + ::dlerror() + ")";
  }
  if (!library) {
    error =
        "no Java VM found: install a JDK (Debian: openjdk-17-jdk-headless) or set JAVA_HOME to one; looked for" + tried;
    return nullptr;
  }
  using CreateJavaVm = jint (*)(JavaVM**, void**, void*);
  auto create = reinterpret_cast<CreateJavaVm>(::dlsym(library, "JNI_CreateJavaVM"));
  if (!create) {
    error = found.string() + " has no JNI_CreateJavaVM";
    return nullptr;
  }

  std::string joined;
  for (const fs::path& p : classPath) joined += (joined.empty() ? "" : ":") + p.string();
  std::string optionTexts[] = {
      "-Djava.class.path=" + joined,
      "-Xrs",                // the game keeps its own handling of Ctrl-C and termination
      "-XX:+UseSerialGC",    // a host bridge needs no parallel collector threads
      "-Xss1m",
  };
  JavaVMOption options[std::size(optionTexts)];
  for (std::size_t i = 0; i < std::size(optionTexts); ++i) options[i] = {optionTexts[i].data(), nullptr};
  JavaVMInitArgs args{};
  args.version = JNI_VERSION_1_8;
  args.nOptions = static_cast<jint>(std::size(options));
  args.options = options;
  args.ignoreUnrecognized = JNI_FALSE;

  JavaVM* vm = nullptr;
  void* env = nullptr;
  const jint started = create(&vm, &env, &args);
  if (started != JNI_OK) {
    error = "the Java VM of " + found.string() + " did not start (JNI error " + std::to_string(started) + ")";
    return nullptr;
  }
  vmStarted = true;
  std::unique_ptr<EmbeddedJavaVm> out(new EmbeddedJavaVm(jni::Handle(vm), found));
  if (!RegisterNativeBridge(out->vm(), error)) return nullptr;
  return out;
}

EmbeddedJavaVm::~EmbeddedJavaVm() { jni::Native(vm_)->DestroyJavaVM(); }

}  // namespace Orvane
