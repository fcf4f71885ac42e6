// The fixture level's geometry, as tests/fixtures/game/README.md describes it: where along the
// track each zone meets a reference player standing at the track's origin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "orvane/game/barrier_layer.h"
#include "tests/orvane/game/track_support.h"

namespace {

struct Contact {
  std::string zone;
  bool begin;
  float trackX;
};

// A 1×2 dynamic box at world x 0 that notes the track x of every contact it hears of.
class ReferencePlayer : public engine::Component {
 public:
  explicit ReferencePlayer(Orvane::BarrierLayer& track) : track_(track) {}
  std::vector<Contact> contacts;

 protected:
  void OnTriggerBegin(engine::Collider2D& other) override { Note(other, true); }
  void OnTriggerEnd(engine::Collider2D& other) override { Note(other, false); }

 private:
  void Note(engine::Collider2D& other, bool begin) {
    contacts.push_back({other.object().name(), begin, track_.transform().localPosition().x});
  }
  Orvane::BarrierLayer& track_;
};

TEST(TrackFixture, LevelOneZonesMeetTheReferencePlayerWhereDocumented) {
  tracktest::TrackWorld tw;
  Orvane::BarrierLayer& track = tw.MakeTrack();
  track.UpdateLayer();
  tw.world().RunFor(1.5);  // every gold item placed
  engine::SceneObject& player = tw.world().CreateObject("Player");
  auto& ref = player.AddComponent<ReferencePlayer>(track);
  player.AddComponent<engine::BoxCollider2D>().SetSize({1, 2});
  player.AddComponent<engine::Rigidbody2D>();

  tracktest::TrackWorld::SetRunning(true);  // factor 1 throughout: nothing here changes it
  tw.Steps(720);                            // 72 units

  const Contact expected[] = {
      {"GoldIcon", true, -4},
      {"GoldIcon", false, -6},
      {"BossShow", true, -9},
      {"BossShow", false, -11},
      {"GoldIcon", true, -12},
      {"GoldIcon", false, -14},
      {"Trigger", true, -15},
      {"Trigger", false, -17},
      {"Enter", true, -19},
      {"Enter", false, -21},
      {"GoldIcon", true, -22},
      {"GoldIcon", false, -24},
      {"Out", true, -25},
      {"Out", false, -27},
      {"GoldIcon", true, -32},
      {"GoldIcon", false, -34},
      {"ChangeSpeed", true, -37.5f},
      {"ChangeSpeed", false, -42.5f},
      {"GoldIcon", true, -44},
      {"GoldIcon", false, -46},
      {"Trigger", true, -49},
      {"Trigger", false, -51},
      {"End", true, -69},
      {"End", false, -71},
  };
  ASSERT_EQ(ref.contacts.size(), std::size(expected));
  for (std::size_t i = 0; i < ref.contacts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ref.contacts[i].zone, expected[i].zone);
    EXPECT_EQ(ref.contacts[i].begin, expected[i].begin);
    EXPECT_NEAR(ref.contacts[i].trackX, expected[i].trackX, 0.15f) << "within one step (0.1) and the contact skin";
  }
}

}  // namespace
