#pragma once
// The character's state as the run sees it; also the payload of the pause event.
#include <cstdint>

namespace Orvane {

enum class RoleState : std::int32_t {
  Normal = 0,
  Death = 1,
  Resurgence = 2,
};

}  // namespace Orvane
