#pragma once
// BarrierData: one barrier of a level, an entry of LevelConfig::barrierList.
#include "orvane/core/config_reader.h"

namespace Orvane {

struct BarrierData {
  int id = 0;                  // template SaveConst::GO_BARRIER_PATH + id; also the instance's name
  float positionX = 0;         // track x of the instance
  bool isATK = true;           // whether the instance's "BossShow" zone is active
  bool isOffice = false;       // carried with the level data; not read
  float barrierShowPosX = 0;   // carried with the level data; not read
  int offiecid = 0;            // carried with the level data; not read
  bool isChangeSpeed = false;  // a speed-change barrier
  float changeSpeed = 0;       // speed factor inside its zone, authored within 0 to 2; 0: no change

  BarrierData() = default;
  /// The defaults, then every field of `data` when given.
  explicit BarrierData(const BarrierData* data);
  BarrierData(int id, float positionX, bool isATK, bool isOffice, float barrierShowPosX, int offiecid,
              bool isChangeSpeed, float changeSpeed);

  friend bool operator==(const BarrierData&, const BarrierData&) = default;
};

template <>
struct ConfigFormat<BarrierData> {
  static void Read(ConfigNode& node, BarrierData& out);
};

}  // namespace Orvane
