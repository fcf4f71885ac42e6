// The game in the window front end on the look fixture: what a player sees, probed pixel by
// pixel (no golden images) under the offscreen driver and the software renderer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/render/effects.h"
#include "engine/sdl/front_end.h"
#include "orvane/data/user_manager.h"
#include "orvane/fx/effect_manager.h"
#include "orvane/game/game_manager.h"
#include "tests/support/pixels.h"
#include "tests/support/run_start.h"
#include "tests/support/screen_session.h"

namespace Orvane {
namespace {

using engine::sdl::Picture;

constexpr float kFrame = testsupport::ScreenSession::kFrame;

using testsupport::B;
using testsupport::Brightness;
using testsupport::G;
using testsupport::R;

// The look fixture's start scene in a hidden 540x960 window.
struct Session : testsupport::ScreenSession {
  Session() : ScreenSession({ORVANE_FIXTURES "/desktop", ORVANE_FIXTURES "/game", ORVANE_ASSETS}) {
    EXPECT_EQ(problem(), "");
    UserManager::Instance().SetUnlockLevelIndex(2);  // no guide
  }
  // Plays `seconds` of game time and returns the last frame.
  Picture Shot(double seconds) {
    Run(seconds);
    if (const char* dir = std::getenv("ORVANE_LOOK_SHOTS"); dir && *dir) {  // for looking at them
      std::string error;
      frontEnd().video().SavePng(std::string(dir) + "/" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                                     std::to_string(static_cast<int>(world().time().time * 10)) + ".png",
                                 &error);
    }
    return Frame();
  }
  void Start() {
    PrepareRun();
    StartRun();
  }
  // Screen position of a world point (camera at (1.35, 0.8), 80 pixels per unit).
  static std::pair<int, int> ScreenOf(float x, float y) {
    return {static_cast<int>(270 + (x - 1.35f) * 80), static_cast<int>(480 - (y - 0.8f) * 80)};
  }
};

// Pixels that differ between two pictures.
int Changed(const Picture& a, const Picture& b) {
  int n = 0;
  for (std::size_t i = 0; i < a.rgb.size(); ++i) n += a.rgb[i] != b.rgb[i];
  return n;
}

TEST(DesktopLook, ABrightCharacterOnADarkRainyNight) {
  Session s;
  const Picture p = s.Shot(0.5);
  // The sky: dark blue.
  const std::uint32_t sky = p.at(270, 150);
  EXPECT_LT(Brightness(sky), 160) << std::hex << sky;
  EXPECT_GE(B(sky), R(sky)) << "a blue night";
  // The character's raincoat: bright yellow, a third in from the left, on the pavement.
  const auto [cx, cy] = Session::ScreenOf(0, -0.1f);
  const std::uint32_t coat = p.at(cx, cy);
  EXPECT_GT(R(coat), 200) << std::hex << coat;
  EXPECT_GT(G(coat), 150);
  EXPECT_LT(B(coat), 120) << "yellow, not white";
  EXPECT_GT(Brightness(coat), 3 * Brightness(sky));
}

TEST(DesktopLook, TheRunMovesTheFrameAndTheBossShowsUp) {
  Session s;
  s.Shot(0.5);
  s.Start();
  const Picture a = s.Shot(0.5);
  const Picture b = s.Shot(0.1);
  EXPECT_GT(Changed(a, b), 5000) << "rain falls and the street scrolls";
  // The boss shows up after its cue (2.2 s of running): red eyes up and ahead.
  const Picture boss = s.Shot(2.5);
  int red = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 270; x < 540; ++x) {
      const std::uint32_t px = boss.at(x, y);
      red += R(px) > 200 && G(px) < 120 && B(px) < 120;
    }
  EXPECT_GT(red, 100) << "the boss's eyes";
}

TEST(DesktopLook, SheltersReadAsShelterWhenTheBossAttacks) {
  Session s;
  s.Shot(0.2);
  s.Start();
  s.Shot(4.3);  // inside the shelter (it spans track x 20 to 26)
  s.world().input().QueuePointer({engine::PointerPhase::Down, {540, 1400}});  // hold on the game screen
  const Picture p = s.Shot(2.3);  // the attack began at about 5.7 s
  ASSERT_FALSE(GameManager::isMove) << "held";
  ASSERT_TRUE(GameManager::isStart) << "alive: sheltered";
  // The shelter's roof, teal, above the character.
  const auto [cx, cy] = Session::ScreenOf(0, 1.9f);
  int teal = 0;
  for (int x = cx - 60; x <= cx + 60; ++x) {
    const std::uint32_t px = p.at(x, cy);
    teal += G(px) > 150 && B(px) > 180 && R(px) < 140;
  }
  EXPECT_GT(teal, 60) << "the roof over the character";
  const auto [kx, ky] = Session::ScreenOf(0, -0.1f);
  EXPECT_GT(R(p.at(kx, ky)), 200) << "the character, bright under the roof";
}

TEST(DesktopLook, HotPixelOffLeavesTheEdgeUndarkened) {
  Session s;
  EffectManager::Instance();
  const Picture with = s.Shot(0.5);
  EffectManager::Instance().SetValumeShow(false);  // what the settings' hot-pixel switch does
  const Picture without = s.Shot(kFrame);
  // The corner of the pavement: darkened by the vignette, and not once it is off.
  const int x = 5, y = 700;
  EXPECT_LT(Brightness(with.at(x, y)) + 8, Brightness(without.at(x, y)))
      << std::hex << with.at(x, y) << " " << without.at(x, y);
}

TEST(DesktopLook, WeatherOffStopsTheRain) {
  Session s;
  EffectManager::Instance();
  s.Shot(0.1);  // the effects follow the profile's switches from the manager's first frame on
  EffectManager::Instance().SetRain2DShow(false);
  EffectManager::Instance().SetValumeShow(false);  // no grain either: the picture stands still
  const Picture a = s.Shot(0.5);
  const Picture b = s.Shot(0.1);
  EXPECT_EQ(Changed(a, b), 0) << "nothing moves before the run without rain";
  EffectManager::Instance().SetRain2DShow(true);
  EXPECT_GT(Changed(b, s.Shot(0.1)), 300) << "and it rains again at once (light rain: 47 streaks)";
}

}  // namespace
}  // namespace Orvane
