// The big moments of a run in the shipped game, asserted on the draw list the window draws (and
// on what the desktop host logs): a death's shake, red flash and vibration and the character's
// fall inside the picture, the shade outside the boss's beam, and the run's gold flying to the
// heads-up display. Each follows the player's switch for it: the sound switch the vibration,
// the hot-pixel (screen-effects) switch the shake, the flash and the shade.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/draw_list.h"
#include "orvane/data/user_manager.h"
#include "orvane/game/game_manager.h"
#include "tests/support/screen_session.h"

namespace Orvane {
namespace {

using engine::DrawCommand;
using engine::DrawList;
using engine::DrawPass;
using engine::Vec2;

constexpr float kFrame = testsupport::ScreenSession::kFrame;
constexpr float kWidth = 540, kHeight = 960;

// Level 1 past its guide, started from the main screen; never touched, so the first attack
// finds the character in the open.
struct LevelOne {
  testsupport::ScreenSession s{{ORVANE_ASSETS}};

  explicit LevelOne(bool hotPixel = true, bool sound = true) {
    UserManager& user = UserManager::Instance();
    user.SetUnlockLevelIndex(2);
    user.SetHotPixelValue(hotPixel);
    user.SetSoundValue(sound);
    EXPECT_EQ(s.Play("0 wait-active Canvas/MainPanel/StartBtn 3\n+0.5 click Canvas/MainPanel/StartBtn\n"), "");
  }
  const DrawList& List() { return s.frontEnd().drawer().list(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) s.Run(kFrame);
  }
  /// Plays until the character dies; false when it lives on for 20 s.
  bool UntilDeath() {
    for (int i = 0; i < 20 * 60 && GameManager::IsStart(); ++i) s.Run(kFrame);
    return !GameManager::IsStart();
  }
};

// Where a world command is: a box's centre, a shape's first point.
Vec2 PlaceOf(const DrawList& l, const DrawCommand& c) {
  if (const auto* r = std::get_if<engine::RectShape>(&c.shape)) return r->center;
  if (const auto* e = std::get_if<engine::CircleShape>(&c.shape)) return e->center;
  if (const auto* i = std::get_if<engine::ImageShape>(&c.shape)) return i->center;
  if (const auto* p = std::get_if<engine::PolygonShape>(&c.shape)) return l.points()[p->first];
  if (const auto* n = std::get_if<engine::LineShape>(&c.shape)) return l.points()[n->first];
  return {};
}

// The red over the whole picture, if the frame has it.
const DrawCommand* Flash(const DrawList& l) {
  for (const DrawCommand* c : l.All<engine::RectShape>(DrawPass::Effects)) {
    const auto& r = std::get<engine::RectShape>(c->shape);
    if (r.size.x >= kWidth && r.size.y >= kHeight && c->color.r > 0.9f && c->color.g < 0.3f) return c;
  }
  return nullptr;
}

// The points a world command covers: a turned box's corners, a shape's points.
std::vector<Vec2> Corners(const DrawList& l, const DrawCommand& c) {
  const auto box = [](Vec2 center, Vec2 size, float degrees) {
    const float a = degrees * 3.14159265f / 180, cs = std::cos(a), sn = std::sin(a);
    std::vector<Vec2> out;
    for (Vec2 k : {Vec2{-0.5f, -0.5f}, Vec2{0.5f, -0.5f}, Vec2{0.5f, 0.5f}, Vec2{-0.5f, 0.5f}}) {
      const Vec2 d{k.x * std::abs(size.x), k.y * std::abs(size.y)};
      out.push_back({center.x + d.x * cs - d.y * sn, center.y + d.x * sn + d.y * cs});
    }
    return out;
  };
  if (const auto* r = std::get_if<engine::RectShape>(&c.shape)) return box(r->center, r->size, r->rotation);
  if (const auto* e = std::get_if<engine::CircleShape>(&c.shape)) return box(e->center, e->size, e->rotation);
  if (const auto* p = std::get_if<engine::PolygonShape>(&c.shape))
    return {l.points().begin() + p->first, l.points().begin() + p->first + p->count};
  return {};
}

// The character's shapes: its renderer draws at sorting order 13, which nothing else uses.
std::vector<const DrawCommand*> Character(const DrawList& l) {
  std::vector<const DrawCommand*> out;
  for (const DrawCommand& c : l.commands())
    if (c.pass == DrawPass::World && c.order == 13) out.push_back(&c);
  return out;
}

struct SwitchCase {
  const char* what;
  bool hotPixel, sound;
};

TEST(BigMoments, ADeathShakesAndFlashesThePictureAndVibratesEachBehindItsSwitch) {
  const SwitchCase cases[] = {
      {"both switches on", true, true}, {"screen effects off", false, true}, {"sound off", true, false}};
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.what);
    LevelOne run(c.hotPixel, c.sound);
    engine::LogCapture log;
    ASSERT_TRUE(run.UntilDeath());
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "Simulated host: vibrate index 1, pattern [0, 70, 50, 140]"),
              c.sound ? 1u : 0u)
        << "the vibration goes through the platform services, with its pattern";

    const DrawCommand* flash = Flash(run.List());
    ASSERT_EQ(flash != nullptr, c.hotPixel) << "red over the picture from the frame of the death";
    if (flash) {
      EXPECT_GT(flash->color.a, 0.3f);
    }
    // The world's first shape (the sky, which stands still once the run has stopped), frame by
    // frame through the shake and after it.
    std::vector<Vec2> places;
    for (int i = 0; i < 36; ++i) {
      places.push_back(PlaceOf(run.List(), run.List().commands().front()));
      run.Frames(1);
    }
    const Vec2 rest = PlaceOf(run.List(), run.List().commands().front());
    float most = 0;
    for (Vec2 p : places) most = std::max(most, std::hypot(p.x - rest.x, p.y - rest.y));
    if (c.hotPixel) {
      EXPECT_GT(most, 3) << "the picture shook";
      EXPECT_LT(most, 20) << "a little";
    } else {
      EXPECT_LT(most, 0.01f) << "no shake";
    }
    EXPECT_EQ(Flash(run.List()), nullptr) << "the flash is over after 0.6 s";
    EXPECT_EQ(places.back().x, rest.x) << "and the shake";
  }
}

TEST(BigMoments, TheFallenCharacterStaysInsideThePicture) {
  LevelOne run;
  ASSERT_TRUE(run.UntilDeath());
  run.Frames(90);  // the fall is over
  const std::vector<const DrawCommand*> character = Character(run.List());
  ASSERT_GT(character.size(), 10u);
  float left = kWidth, right = 0;
  for (const DrawCommand* c : character)
    for (Vec2 p : Corners(run.List(), *c)) {
      left = std::min(left, p.x);
      right = std::max(right, p.x);
      EXPECT_GE(p.y, 0);
      EXPECT_LE(p.y, kHeight);
    }
  EXPECT_GT(left, 0) << "no part of it outside the left edge";
  EXPECT_LT(right, kWidth);
}

TEST(BigMoments, TheScreenDarkensOutsideTheBeamWhileTheAttackLasts) {
  for (bool hotPixel : {true, false}) {
    SCOPED_TRACE(hotPixel ? "screen effects on" : "screen effects off");
    LevelOne run(hotPixel);
    run.Frames(60);
    EXPECT_TRUE(run.List().All<engine::ShadeShape>(DrawPass::Effects).empty()) << "no attack yet";
    ASSERT_TRUE(run.UntilDeath());  // at the attack's start
    const auto shades = run.List().All<engine::ShadeShape>(DrawPass::Effects);
    ASSERT_EQ(shades.size(), hotPixel ? 1u : 0u);
    if (hotPixel) {
      EXPECT_GT(shades[0]->color.a, 0.15f) << "a little";
      EXPECT_LT(shades[0]->color.a, 0.45f);
      // The beam widens from the boss's eyes, high up, down to the street.
      const auto& shade = std::get<engine::ShadeShape>(shades[0]->shape);
      const Vec2 top = run.List().points()[shade.first], foot = run.List().points()[shade.first + 2];
      EXPECT_LT(top.y, kHeight / 3);
      EXPECT_GT(foot.y, kHeight * 0.7f);
    }
    run.Frames(200);  // the attack is over 3 s after it began
    EXPECT_TRUE(run.List().All<engine::ShadeShape>(DrawPass::Effects).empty()) << "the light is off";
  }
}

// The canvas texts reading "+1" but the one at `except`: the "+1"s flying, not the count.
std::vector<Vec2> Plusses(const DrawList& l, Vec2 except = {-1, -1}) {
  std::vector<Vec2> out;
  for (const DrawCommand* c : l.All<engine::TextShape>(DrawPass::Canvas)) {
    const auto& t = std::get<engine::TextShape>(c->shape);
    if (l.string(t.text) == "+1" && !(t.position == except)) out.push_back(t.position);
  }
  return out;
}

TEST(BigMoments, GoldTakenFliesFromTheCharacterToTheRunsCountOnTheHud) {
  LevelOne run;
  EXPECT_EQ(run.s.Play("+0 expect-inactive Canvas/MainPanel/RunGold/Badge\n"), "") << "no gold yet: no count";
  for (int i = 0; i < 10 * 60 && GameManager::Instance().LevelGetGoleNum() == 0; ++i) run.Frames(1);
  ASSERT_EQ(GameManager::Instance().LevelGetGoleNum(), 1);
  run.Frames(1);
  EXPECT_EQ(run.s.Play("+0 expect-active Canvas/MainPanel/RunGold/Badge\n"
                       "+0 expect-text Canvas/MainPanel/RunGold/Badge/RunGoldTXT +1\n"
                       "+0 expect-text Canvas/MainPanel/Gold/GoldNumTXT 0\n"),
            "")
      << "the run's count at once; the saved total waits for the win panel";

  const engine::ScreenRect badge = *run.s.Bounds("Canvas/MainPanel/RunGold");
  const Vec2 target{badge.x + badge.w / 2, badge.y + badge.h / 2};
  // It leaves from above the character's head.
  float head = kHeight, middle = 0;
  for (const DrawCommand* c : Character(run.List()))
    for (Vec2 p : Corners(run.List(), *c)) head = std::min(head, p.y), middle = p.x;
  // Two "+1"s: the count, and the one that flies to it (far from it yet).
  std::vector<Vec2> plus = Plusses(run.List());
  ASSERT_EQ(plus.size(), 2u);
  const auto near = [&](Vec2 p) { return std::hypot(p.x - target.x, p.y - target.y); };
  if (near(plus[0]) > near(plus[1])) std::swap(plus[0], plus[1]);
  const Vec2 count = plus[0];
  plus = Plusses(run.List(), count);
  ASSERT_EQ(plus.size(), 1u);
  EXPECT_LT(plus[0].y, head + 10) << "above the character";
  EXPECT_NEAR(plus[0].x, middle, 120);
  // Followed frame by frame (the next gold's "+1" may leave meanwhile, from far behind it).
  Vec2 at = plus[0];
  float distance = near(at);
  EXPECT_GT(distance, 200);
  bool landed = false;
  for (int i = 0; i < 45 && !landed; ++i) {  // 0.75 s
    run.Frames(1);
    std::optional<Vec2> next;
    for (Vec2 p : Plusses(run.List(), count))
      if (std::hypot(p.x - at.x, p.y - at.y) < 80 && (!next || near(p) < near(*next))) next = p;
    if (!next) {
      landed = true;
      EXPECT_GE(i, 30) << "it takes its 0.6 s";
      break;
    }
    EXPECT_LE(near(*next), distance + 0.5f) << "on its way to the count, frame " << i;
    at = *next;
    distance = near(at);
  }
  EXPECT_TRUE(landed) << "in the count after 0.6 s";
  EXPECT_LT(distance, 60) << "having gone all the way";

  GameManager::Instance().GameStart();  // a new run
  run.Frames(1);
  EXPECT_EQ(run.s.Play("+0 expect-inactive Canvas/MainPanel/RunGold/Badge\n"), "");
}

}  // namespace
}  // namespace Orvane
