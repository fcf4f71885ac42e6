/*
 * Fills the configuration structs from parsed assets and converts between level numbers and asset
 * keys. Each Read names the authored keys one at a time and passes the matching field to the node,
 * without checking ranges. LevelConfigKey and LevelOfConfigKey must stay exact inverses, because
 * the second calls the first to check its answer.
 */
#include <charconv>
#include <cstdint>

#include "orvane/core/save_const.h"
#include "orvane/data/barrier_data.h"
#include "orvane/data/clothes_config.h"
#include "orvane/data/level_config.h"
#include "orvane/data/move_config.h"
#include "orvane/data/ui_config.h"

namespace Orvane {

// A null source is allowed and copies nothing.
BarrierData::BarrierData(const BarrierData* data) {
  if (data) *this = *data;
}

BarrierData::BarrierData(int id, float positionX, bool isATK, bool isOffice, float barrierShowPosX, int offiecid,
                         bool isChangeSpeed, float changeSpeed)
    : id(id),
      positionX(positionX),
      isATK(isATK),
      isOffice(isOffice),
      barrierShowPosX(barrierShowPosX),
      offiecid(offiecid),
      isChangeSpeed(isChangeSpeed),
      changeSpeed(changeSpeed) {}

std::string LevelConfigKey(int level) {
  // Widened first: the magnitude of the lowest int does not fit an int.
  const std::int64_t value = level;
  std::string digits = std::to_string(value < 0 ? -value : value);
  // Only the magnitude is padded and the sign goes in front, so -42 becomes "-00042". The size
  // test also keeps 5 - size, which is unsigned, from wrapping for longer numbers.
  if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
  return std::string(SaveConst::LEVEL_CONFIG_PATH) + (value < 0 ? "-" : "") + digits;
}

std::optional<int> LevelOfConfigKey(std::string_view key) {
  const std::string_view folder = SaveConst::LEVEL_CONFIG_PATH;
  if (!key.starts_with(folder)) return std::nullopt;
  const std::string_view name = key.substr(folder.size());
  int level = 0;
  const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), level);
  // Rebuilding the key rejects other spellings of a number: "0007" parses as 7, but 7 gives
  // "00007", and "-00000" parses as 0, whose key has no sign.
  if (ec != std::errc() || end != name.data() + name.size() || LevelConfigKey(level) != key) return std::nullopt;
  return level;
}

void ConfigFormat<BarrierData>::Read(ConfigNode& n, BarrierData& d) {
  n.Field("id", d.id);
  n.Field("positionX", d.positionX);
  n.Field("isATK", d.isATK);
  n.Field("isOffice", d.isOffice);
  n.Field("barrierShowPosX", d.barrierShowPosX);
  n.Field("offiecid", d.offiecid);
  n.Field("isChangeSpeed", d.isChangeSpeed);
  n.Field("changeSpeed", d.changeSpeed);
}

void ConfigFormat<LevelConfig>::Read(ConfigNode& n, LevelConfig& c) {
  n.Field("barrierList", c.barrierList);
  n.Field("goldPosXList", c.goldPosXList);
  n.Field("endPositionX", c.endPositionX);
}

void ConfigFormat<MoveConfig>::Read(ConfigNode& n, MoveConfig& c) {
  n.Field("speed", c.speed);
  n.Field("isFollow", c.isFollow);
  n.Field("isRandom", c.isRandom);
  n.Field("moveX", c.moveX);
  n.Field("randomY", c.randomY);
}

void ConfigFormat<UIConfig>::Read(ConfigNode& n, UIConfig& c) {
  n.Field("panelName", c.panelName);
  n.Field("type", c.type);
}

// A negative price or an id that is no number is not refused here; ClothesManager::PageOf drops
// such entries.
void ConfigFormat<ClothesData>::Read(ConfigNode& n, ClothesData& d) {
  n.Field("id", d.id);
  n.Field("name", d.name);
  n.Field("price", d.price);
}

void ConfigFormat<ClothesConfig>::Read(ConfigNode& n, ClothesConfig& c) {
  n.Field("_DataList", c._DataList);
  n.Field("previewPose", c.previewPose);
}

}  // namespace Orvane
