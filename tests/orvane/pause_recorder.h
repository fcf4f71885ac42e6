#pragma once
// A bus subscriber that notes every IS_GAME_PAUSH it receives, for tests of touches and panels.
#include <vector>

#include "orvane/core/event_bus.h"

namespace Orvane::testing {

class PauseRecorder : public Subscriber {
 public:
  std::vector<RoleState> got;
  void IsPaush(RoleState s) { got.push_back(s); }

 protected:
  void DeclareHandlers(HandlerTable& table) const override {
    table.On<&PauseRecorder::IsPaush>(EventCMD::IS_GAME_PAUSH);
  }
};

}  // namespace Orvane::testing
