#pragma once
// NotableEvents: moments of a session a tester wants to see (a call to the host, ...), noted
// where they happen and handed to the tool that listens; a scripted run prints each as one JSON
// line. Nothing in the game reads them, and with no listener a note costs one lookup.
//
//   if (NotableEvents* notes = NotableEvents::Listening(world()))
//     notes->Note("host-call", {{"call", "ShowRewardedAd"}});
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/scene/world.h"

namespace Orvane {

class NotableEvents : public engine::WorldSystem {
 public:
  using FieldValue = std::variant<std::string, std::int64_t, double, bool>;
  using Fields = std::vector<std::pair<std::string, FieldValue>>;
  using Listener = std::function<void(std::string_view kind, const Fields& fields)>;

  explicit NotableEvents(engine::World&) {}

  /// The World's channel when a tool listens on it, else nullptr.
  static NotableEvents* Listening(engine::World& world) {
    NotableEvents* notes = world.FindSystem<NotableEvents>();
    return notes && notes->listener_ ? notes : nullptr;
  }
  /// One listener per World (a later one replaces it); an empty one stops listening.
  void SetListener(Listener listener) { listener_ = std::move(listener); }
  void Note(std::string_view kind, const Fields& fields) {
    if (listener_) listener_(kind, fields);
  }

 private:
  Listener listener_;
};

}  // namespace Orvane
