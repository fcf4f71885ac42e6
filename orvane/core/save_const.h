/*
 * Holds string constants that callers join with a name by plain concatenation, so the slashes at
 * their ends matter.
 */
#pragma once
// Every save-folder, file-name and resource-path constant of the game.

namespace Orvane {

// The members are char pointers, which cannot be added to each other; ResManager wraps them in
// std::string first.
struct SaveConst {
  static constexpr const char* DATA_PATH = "/GAMEDATA";  // appended to the persistent data directory
  static constexpr const char* USER_DATA = "UserInfo";
  static constexpr const char* CLOTHES_DATA = "ClothesInfo";  // the wardrobe, beside the profile
  // This and the folder paths below end in a slash because the name follows directly: "Audio/" and
  // "jump" give "Audio/jump", with no extension.
  static constexpr const char* ROLE_CONFIG_PATH = "Config/Role/";
  static constexpr const char* BOSS_CONFIG_PATH = "Config/Boss/";
  static constexpr const char* GAME_CONFIG_PATH = "Config/Game/";
  static constexpr const char* UI_CONFIG_PATH = "Config/UI/";
  static constexpr const char* MOVE_CONFIG_PATH = "Config/Move/";
  static constexpr const char* LEVEL_CONFIG_PATH = "Config/Level/";
  static constexpr const char* CLITHES_CONFIG_PATH = "Config/Clothes/";
  static constexpr const char* SPRITE_ATLAS_PATH = "SpriteAtlas/";
  static constexpr const char* SOUND_PATH = "Audio/";
  static constexpr const char* GO_BARRIER_PATH = "Prefabs/BarrierSpine/";
  static constexpr const char* UI_ROOT_PATH = "Prefabs/UI/";
  static constexpr const char* ROLE_TEMPLATE_PATH = "Prefabs/RoleSpine/";
  static constexpr const char* BOSS_TEMPLATE_PATH = "Prefabs/BossSpine/";
  static constexpr const char* HAT_TEMPLATE_PATH = "Prefabs/HatSpine/";
};

}  // namespace Orvane
