#pragma once
// ResManager: loads from the engine's resource store by resource path — object templates
// (instantiated at once), configuration assets, sprite atlases and audio clips. Every template,
// configuration and atlas load is followed by Resources::UnloadUnused(); clip loads are not.
//
//   std::shared_ptr<const LevelConfig> level =
//       ResManager::Instance().LoadConfig<LevelConfig>(LevelConfigKey(7));
//   if (!level) ...  // no asset there, or a malformed one (logged)
//
// Configuration records are converted from the engine's cached JSON once and shared; a record
// is converted again only after the engine has dropped or re-read its JSON.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "orvane/core/config_reader.h"
#include "orvane/core/singleton.h"
#include "orvane/core/sprite_atlas.h"

namespace engine {
struct AudioClip;
}

namespace Orvane {

class ResManager : public MonoSingleton<ResManager> {
 public:
  /// A new root instance of the panel template SaveConst::UI_ROOT_PATH + name; nullptr for an
  /// empty name or a missing or malformed template (logged).
  engine::SceneObject* LoadPanel(std::string_view name);
  /// A new root instance of the template at `path`, at the template's own position; nullptr
  /// for an empty path or a missing or malformed template (logged).
  engine::SceneObject* LoadSceneObject(std::string_view path);

  /// The configuration record of type T at `path` (T needs a ConfigFormat<T>); nullptr when
  /// there is no asset (not logged) or it is malformed (logged once). Shared and read-only.
  template <class T>
  std::shared_ptr<const T> LoadConfig(std::string_view path) {
    return std::static_pointer_cast<const T>(
        LoadRecord(std::type_index(typeid(T)), path, &ParseRecord<T>, &ParseRecordText<T>));
  }

  /// The names of the configuration assets right in `folder` ("Config/Level/" lists "00001",
  /// ...), from every asset root, sorted.
  std::vector<std::string> ListConfigs(std::string_view folder);

  /// The atlas at SaveConst::SPRITE_ATLAS_PATH + name; nullptr when missing or malformed.
  std::shared_ptr<const SpriteAtlas> LoadSprite(std::string_view name);
  /// One entry per requested name, in order: the atlas's sprite of that name, or nullptr when
  /// the atlas lacks it (every entry nullptr when the atlas is missing). Entries keep the atlas
  /// alive.
  std::vector<std::shared_ptr<const Sprite>> LoadSprite(std::string_view name,
                                                        const std::vector<std::string>& spriteNames);

  using AudioClipCallback = std::function<void(const std::shared_ptr<engine::AudioClip>&)>;
  /// Loads the clip at SaveConst::SOUND_PATH + name through the engine's audio, names it `name`
  /// and hands it to `callback` (when given) before returning; also returns it. A missing or
  /// unusable clip is logged once per call and delivers nothing (nullptr).
  std::shared_ptr<engine::AudioClip> LoadAudioClip(std::string_view name, const AudioClipCallback& callback = {});

 private:
  using RecordParser = std::shared_ptr<const void> (*)(const nlohmann::json& root, std::string_view file,
                                                       std::set<std::string>* warned);
  template <class T>
  static std::shared_ptr<const void> ParseRecord(const nlohmann::json& root, std::string_view file,
                                                 std::set<std::string>* warned) {
    return ParseConfig<T>(root, file, warned);
  }
  using TextParser = std::shared_ptr<const void> (*)(std::string_view text);
  template <class T>
  static std::shared_ptr<const void> ParseRecordText(std::string_view text) {
    return ParseConfigText<T>(text);
  }

  engine::SceneObject* Instantiate(const std::string& path);
  /// A record too long to keep as a document is read straight from its text (`parseText`),
  /// when that can be; else from the store's document (`parse`).
  std::shared_ptr<const void> LoadRecord(std::type_index type, std::string_view path, RecordParser parse,
                                         TextParser parseText);
  void UnloadUnused();

  struct CachedRecord {
    std::weak_ptr<const nlohmann::json> source;  // the engine's JSON it was converted from
    std::shared_ptr<const void> record;          // nullptr: the content was malformed
  };
  std::map<std::pair<std::type_index, std::string>, CachedRecord> records_;
  std::set<std::string> warned_;  // unknown fields already reported, per file and JSON path
};

}  // namespace Orvane
