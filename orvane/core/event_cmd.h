#pragma once
// The event codes of the bus. Each code is posted with one payload type, given beside it.
#include <cstdint>

namespace Orvane {

struct EventCMD {
  static constexpr std::int32_t IS_GAME_PAUSH = 10001;    // RoleState
  static constexpr std::int32_t GOLD_NUM_CHANGE = 20001;  // int32: the new gold total
  static constexpr std::int32_t LEVEL_CHANGE = 20002;     // int32: the new current level
  static constexpr std::int32_t LEVEL_PROGRESS = 20003;   // float: progress along the track, 0 at the start
  static constexpr std::int32_t IS_BOSS_SHOW = 40001;     // bool, always true
  static constexpr std::int32_t IS_BOSS_ATK = 40002;      // bool: true when an attack begins, false when it ends
};

}  // namespace Orvane
