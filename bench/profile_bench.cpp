#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/scene/world.h"
#include "orvane/core/nrbf.h"
#include "orvane/data/user_manager.h"

namespace {

// One profile save as the game does it after every change: serialize, write a temporary file,
// fsync it, rename it over the profile, fsync the folder.
void BM_ProfileSave(benchmark::State& state) {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvane-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  {
    engine::World world(engine::WorldOptions{.assetRoots = {}, .dataDir = pattern});
    Orvane::UserManager& users = Orvane::UserManager::Instance();
    users.UserInfoData();
    for (auto _ : state) users.SaveUserInfoData();
  }
  std::filesystem::remove_all(pattern);
}
BENCHMARK(BM_ProfileSave)->Unit(benchmark::kMicrosecond);

// The serialization alone, without the file system.
void BM_ProfileSerialize(benchmark::State& state) {
  Orvane::UserInfoData data;
  for (auto _ : state) benchmark::DoNotOptimize(Orvane::Nrbf::Write(Orvane::ToRecord(data)));
}
BENCHMARK(BM_ProfileSerialize);

}  // namespace
