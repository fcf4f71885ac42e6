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
// they come; panels, count-downs, deaths and wins are compared with the previous Poll(). A tool
// that reads the events itself (the monkey) gives a sink instead of a stream: each line comes to
// it as a JSON object.
#include <functional>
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
  using Sink = std::function<void(const nlohmann::ordered_json& line)>;

  RunWatch(engine::World& world, std::ostream& out);
  RunWatch(engine::World& world, Sink sink);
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
  Sink sink_;
  std::ostream* out_ = nullptr;  // the stream the sink writes to, flushed after each poll
  std::unique_ptr<State> state_;
};

}  // namespace Orvane
