// The template and asset reader on any content, with every component type of the game.
//
// An input is up to four files separated by lines "----": file i becomes the template
// "Fuzz/<i>" (so a template can name another, or itself), and the first one is also read as
// the configuration asset and the scene "Fuzz/0". What the reader accepts is instantiated in a
// World and lives through a frame, so the authored fields reach the components that read them.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "orvane/register.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSeparator = "\n----\n";
constexpr std::size_t kMaxFiles = 4;

struct Fixture {
  Fixture() {
    engine::SetLogEcho(false);  // malformed content is the rule here
    // Every input is written out as files: in $TMPDIR when set (scripts/fuzz points it at a
    // scratch folder it removes), else memory-backed where the system has it.
    std::error_code ec;
    const bool shm = !std::getenv("TMPDIR") && fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0;
    const fs::path base = shm ? fs::path("/dev/shm") : fs::temp_directory_path();
    root = base / ("orvane-fuzz-templates-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "Fuzz");
    world = std::make_unique<engine::World>(engine::WorldOptions{.assetRoots = {root}, .dataDir = root / "data"});
    Orvane::RegisterTypes(world->types());
  }
  ~Fixture() {
    world.reset();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void Write(const std::string& name, std::string_view text) const {
    std::ofstream out(root / "Fuzz" / name, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }

  fs::path root;
  std::unique_ptr<engine::World> world;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture fixture;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> files;
  for (std::size_t at = 0; files.size() < kMaxFiles;) {
    const std::size_t end = files.size() + 1 == kMaxFiles ? std::string_view::npos : input.find(kSeparator, at);
    files.push_back(input.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) break;
    at = end + kSeparator.size();
  }
  for (std::size_t i = 0; i < kMaxFiles; ++i) {
    const std::string_view text = i < files.size() ? files[i] : std::string_view("{}");
    fixture.Write(std::to_string(i) + ".prefab", text);
  }
  fixture.Write("0.asset", files[0]);
  fixture.Write("0.scene", files[0]);

  engine::World& world = *fixture.world;
  engine::Resources& store = world.resources();
  store.SetRoots({fixture.root});  // forgets what the last input left in the cache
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
