// The Java host bridge against a real VM running the host double: the VM's start-up, one call
// of the game into Java, and one reply from a Java thread to SDKManager.FormAndroid.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/scene/world.h"
#include "orvane/register.h"
#include "orvane/sdk/android_sdk.h"
#include "orvane/sdk/host_setup.h"
#include "orvane/sdk/jni/java_vm.h"
#include "orvane/sdk/jni/jni_host_bridge.h"
#include "orvane/sdk/jni/native_bridge.h"
#include "orvane/sdk/sdk_manager.h"

namespace {

using Orvane::EmbeddedJavaVm;

std::unique_ptr<EmbeddedJavaVm> vm;
double startUpMs = 0;

EmbeddedJavaVm& Vm() {
  if (!vm) {
    std::string error;
    const auto t0 = std::chrono::steady_clock::now();
    vm = EmbeddedJavaVm::Start({ORVANE_ENGINE_JAR, ORVANE_HOST_DOUBLE_JAR}, error);
    startUpMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!vm) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::exit(1);
    }
  }
  return *vm;
}

/// A World whose "SDKManager" uses the Java host double, and a control bridge to the double.
struct JavaWorld {
  JavaWorld() {
    Orvane::RegisterTypes(world.types());
    world.System<Orvane::HostSetup>().javaBridge = Orvane::MakeJniHostBridgeFactory(Vm().vm());
    world.System<Orvane::NativeBridgeLink>();
    engine::SceneObject& o = world.CreateObject("SDKManager");
    o.AddComponent<Orvane::SDKManager>();
    control = Orvane::MakeJniHostBridgeFactory(Vm().vm())();
    control->AddFirebaseEvent("Double", "reset", "");
    control->AddFirebaseEvent("Double", "record", "0");    // no journal growing through the run
    control->AddFirebaseEvent("Double", "outcome", "none");  // the bench sends the replies itself
  }
  engine::World world{engine::WorldOptions{.dataDir = "/tmp/orvane-jni-bench"}};
  std::unique_ptr<Orvane::HostBridge> control;
};

void BM_JavaVmStartUp(benchmark::State& state) {
  for (auto _ : state) Vm();
  state.counters["start_up_ms"] = startUpMs;  // the first start in this process, whichever benchmark made it
}
BENCHMARK(BM_JavaVmStartUp)->Iterations(1);

void BM_BridgeCall(benchmark::State& state) {
  JavaWorld w;
  Orvane::SDKManager& m = Orvane::SDKManager::Instance();
  for (auto _ : state) m.RewardedAdsLoad();  // SDKManager → AndroidSDK → CallSDKFunc("RewardedAdsLoad") in Java
}
BENCHMARK(BM_BridgeCall);

void BM_ReplyFromJavaThread(benchmark::State& state) {
  JavaWorld w;
  Orvane::SDKManager& m = Orvane::SDKManager::Instance();
  int frames = 0;
  for (auto _ : state) {
    bool replied = false;
    m.CallBackRewarded(false);
    m.ShowRewardedAd([&](bool) { replied = true; });
    // A Java thread sends the reply; the next frames deliver it to FormAndroid.
    w.control->AddFirebaseEvent("Double", "sendFromThread", "SDKManager\nFormAndroid\nShowRewardedAd_1");
    while (!replied) {
      w.world.Frame(1.0f / 60.0f);
      ++frames;
    }
  }
  state.counters["frames_per_reply"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ReplyFromJavaThread)->UseRealTime();

}  // namespace
