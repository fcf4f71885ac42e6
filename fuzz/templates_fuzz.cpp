// The template and asset reader on any content, with every component type of the game.
//
// An input is up to four files separated by lines "----": file i becomes the template
// "Fuzz/<i>" (so a template can name another, or itself), and the first one is also read as
// the configuration asset and the scene "Fuzz/0". What the reader accepts is instantiated in a
// World and lives through a frame, so the authored fields reach the components that read them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/log.h"
#include "engine/content/resources.h"
#include "engine/scene/world.h"
#include "fuzz/content_files.h"
#include "orvane/register.h"

namespace {

constexpr std::size_t kMaxFiles = 4;

struct Fixture {
  Fixture() {
    engine::SetLogEcho(false);  // malformed content is the rule here
    world = std::make_unique<engine::World>(
        engine::WorldOptions{.assetRoots = {folder.root()}, .dataDir = folder.root() / "data"});
    Orvane::RegisterTypes(world->types());
  }

  fuzzing::ScratchFolder folder{"templates"};  // every input is written out as files
  std::unique_ptr<engine::World> world;       // goes before its folder
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture fixture;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string_view> files = fuzzing::SplitFiles(input, kMaxFiles);
  for (std::size_t i = 0; i < kMaxFiles; ++i) {
    const std::string_view text = i < files.size() ? files[i] : std::string_view("{}");
    fixture.folder.Write("Fuzz/" + std::to_string(i) + ".prefab", text);
  }
  fixture.folder.Write("Fuzz/0.asset", files[0]);
  fixture.folder.Write("Fuzz/0.scene", files[0]);

  engine::World& world = *fixture.world;
  engine::Resources& store = world.resources();
  store.SetRoots({fixture.folder.root()});  // forgets what the last input left in the cache
  store.LoadAsset("Fuzz/0");
  std::shared_ptr<const engine::Template> scene = store.LoadScene("Fuzz/0");
  if (std::shared_ptr<const engine::Template> t = store.LoadTemplate("Fuzz/0")) {
    engine::SceneObject& object = world.Instantiate(*t);
    world.Frame(1.0f / 60.0f);
    world.Destroy(object);
    world.Frame(1.0f / 60.0f);
  }
  return 0;
}
