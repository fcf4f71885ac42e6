// The engine's hot paths: one frame of many updating objects; instantiating and destroying a
// template.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/content/resources.h"
#include "engine/scene/world.h"

namespace {

// Measures World::Frame over a flat set of objects, and a create, destroy and flush cycle on a
// prefab written to a temporary directory; Spinner gives both a minimal per-object update.
class Spinner : public engine::Component {
 public:
  float angle = 0;

 protected:
  void OnUpdate() override { angle += world().time().deltaTime; }
};

void BM_FrameOf1000UpdatingObjects(benchmark::State& state) {
  engine::World w;
  for (int i = 0; i < 1000; ++i) w.CreateObject("o" + std::to_string(i)).AddComponent<Spinner>();
  // One untimed frame first, so work done only on the objects' first frame stays out of the
  // figures.
  w.Frame(1.0f / 60);
  for (auto _ : state) w.Frame(1.0f / 60);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FrameOf1000UpdatingObjects);

void BM_Instantiate20ObjectTemplateAndDestroy(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / ("orvane-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "Prefabs");
  std::string children;
  // 19 children plus the root make the 20 items counted per iteration.
  for (int i = 0; i < 19; ++i) {
    if (i) children += ',';
    children += R"({"name":"c)" + std::to_string(i) + R"(","position":[)" + std::to_string(i) +
                R"(,1,0],"components":[{"type":"Spinner"}]})";
  }
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // World reads it.
  std::ofstream(dir / "Prefabs" / "Row.prefab")
      << R"({"name":"Row","components":[{"type":"Spinner"}],"children":[)" << children << "]}";
  {
    // Scoped so that the World is gone before its asset directory is deleted.
    engine::World w(engine::WorldOptions{.assetRoots = {dir}});
    w.types().Register<Spinner>("Spinner").Field("angle", &Spinner::angle);
    for (auto _ : state) {
      engine::SceneObject* row = w.Instantiate("Prefabs/Row");
      w.Destroy(*row);
      w.Frame(0);  // the flush frees it
      // Runs after the flush, when the row no longer exists; its cost is timed too.
      w.resources().UnloadUnused();
    }
    state.SetItemsProcessed(state.iterations() * 20);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Instantiate20ObjectTemplateAndDestroy);

}  // namespace
