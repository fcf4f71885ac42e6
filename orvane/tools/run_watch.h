#pragma once
// RunWatch: reports what happens in a World as one JSON line per notable event, for scripted
// runs and the people and tools reading them:
//
//   {"t":3.517,"event":"panel","panel":"RevivePanel","shown":true}
//   {"t":4.5,"event":"countdown","tag":"CancelShowDownTime","text":"4"}
//   {"t":9.2,"event":"gold","gold":24}          also "level" (with "level"), "death", "revive",
//   {"t":9.3,"event":"host-call",...}           "win", and whatever the game notes (NotableEvents)
//
// "t" is the game time of the frame the event happened in. Bus events and notes are written as
// they come; panels, count-downs, deaths and wins are compared with the previous Poll().
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "orvane/core/event_bus.h"

namespace engine {
class World;
}

namespace Orvane {

/// A delayed call or count-down of `tag` is waiting in the timer service.
bool TimerTagPending(const std::string& tag);

class RunWatch : public Subscriber {
 public:
  RunWatch(engine::World& world, std::ostream& out);
  ~RunWatch() override;
  RunWatch(const RunWatch&) = delete;
  RunWatch& operator=(const RunWatch&) = delete;

  /// Writes the changes since the last poll. Call after every frame, with the World current.
  void Poll();
  /// Writes one line: {"t": now, "event": event, ...fields}.
  void Write(std::string_view event, const nlohmann::ordered_json& fields);

  void GoldNumChange(int gold);
  void LevelChange(int level);
  void Paush(RoleState state);

 protected:
  void DeclareHandlers(HandlerTable& table) const override;

 private:
  struct State;
  void PollPanels();
  void PollCountdowns();
  void PollResults();

  engine::World& world_;
  std::ostream& out_;
  std::unique_ptr<State> state_;
};

}  // namespace Orvane
