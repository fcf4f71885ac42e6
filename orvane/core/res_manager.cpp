#include "orvane/core/res_manager.h"

#include <optional>
#include <string>

#include "engine/audio/audio.h"
#include "engine/base/log.h"
#include "engine/content/resources.h"
#include "orvane/core/save_const.h"

namespace Orvane {

engine::SceneObject* ResManager::LoadPanel(std::string_view name) {
  if (name.empty()) return nullptr;
  return Instantiate(std::string(SaveConst::UI_ROOT_PATH) + std::string(name));
}

engine::SceneObject* ResManager::LoadSceneObject(std::string_view path) {
  if (path.empty()) return nullptr;
  return Instantiate(std::string(path));
}

engine::SceneObject* ResManager::Instantiate(const std::string& path) {
  engine::SceneObject* instance = world().Instantiate(path);
  // A malformed template has been reported by the store already, naming its file.
  if (!instance && !world().resources().Exists(path, ".prefab")) engine::LogError("No object template at " + path);
  UnloadUnused();
  return instance;
}

std::shared_ptr<const void> ResManager::LoadRecord(std::type_index type, std::string_view path, RecordParser parse,
                                                   TextParser parseText) {
  engine::Resources& store = world().resources();
  // A document the store would drop at once is not built at all when the text reads straight
  // into the record; anything the text reader gives up on is read from the document below.
  if (const std::optional<std::string> text = store.ReadUnkeptAsset(path))
    if (std::shared_ptr<const void> record = parseText(*text)) {
      UnloadUnused();
      return record;
    }
  std::shared_ptr<const nlohmann::json> json = store.LoadAsset(path);
  std::shared_ptr<const void> record;
  if (json) {
    CachedRecord& cached = records_[{type, std::string(path)}];
    if (cached.source.lock() == json) {
      record = cached.record;
    } else {
      const auto file = store.Locate(path, ".asset");
      record = parse(*json, file ? file->string() : std::string(path) + ".asset", &warned_);
      cached = {json, record};
    }
  }
  json.reset();  // held no longer than the load, so UnloadUnused may drop it
  UnloadUnused();
  return record;
}

std::vector<std::string> ResManager::ListConfigs(std::string_view folder) {
  return world().resources().List(folder, ".asset");
}

std::shared_ptr<const SpriteAtlas> ResManager::LoadSprite(std::string_view name) {
  return LoadConfig<SpriteAtlas>(std::string(SaveConst::SPRITE_ATLAS_PATH) + std::string(name));
}

std::vector<std::shared_ptr<const Sprite>> ResManager::LoadSprite(std::string_view name,
                                                                  const std::vector<std::string>& spriteNames) {
  std::vector<std::shared_ptr<const Sprite>> sprites(spriteNames.size());
  // Each result points at a sprite but shares ownership of the atlas. Names not found keep the
  // null they were created with.
  if (std::shared_ptr<const SpriteAtlas> atlas = LoadSprite(name))
    for (std::size_t i = 0; i < spriteNames.size(); ++i)
      if (const Sprite* s = atlas->GetSprite(spriteNames[i])) sprites[i] = std::shared_ptr<const Sprite>(atlas, s);
  return sprites;
}

std::shared_ptr<engine::AudioClip> ResManager::LoadAudioClip(std::string_view name, const AudioClipCallback& callback) {
  const std::string path = std::string(SaveConst::SOUND_PATH) + std::string(name);
  std::shared_ptr<engine::AudioClip> clip = world().System<engine::Audio>().LoadClip(path);
  if (!clip) {
    // A file that is there but unusable has been reported by the audio system already.
    bool present = false;
    for (const char* ext : engine::Audio::kExtensions) present = present || world().resources().Exists(path, ext);
    if (!present) engine::LogError("No audio clip at " + path);
    return nullptr;
  }
  // Set before the callback runs, so the callback already sees the name.
  clip->name = std::string(name);
  if (callback) callback(clip);
  return clip;
}

void ResManager::UnloadUnused() {
  // The store goes first, because only JSON it has released can show up as expired in the loop
  // below.
  world().resources().UnloadUnused();
  // Records follow their JSON: once the store has dropped it, the next load converts afresh.
  for (auto it = records_.begin(); it != records_.end();)
    it = it->second.source.expired() ? records_.erase(it) : std::next(it);
}

}  // namespace Orvane
