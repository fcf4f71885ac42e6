// The shipped game in the window front end, probed pixel by pixel (no golden images): the main
// screen, a run in the rain, the revive offer and the settings' hot-pixel switch, each reached
// through the real screens with a player's clicks. Where to look comes from the UI (the
// rectangles the templates give their elements), so a restyled template moves the probes with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/render/draw_list.h"
#include "engine/render/letterbox.h"
#include "engine/sdl/video.h"
#include "orvane/data/user_manager.h"
#include "tests/support/pixels.h"
#include "tests/support/screen_session.h"

namespace Orvane {
namespace {

using engine::ScreenRect;
using engine::sdl::Picture;
using testsupport::B;
using testsupport::Brightness;
using testsupport::G;
using testsupport::R;
using testsupport::ScreenSession;

using PixelTest = std::function<bool(std::uint32_t)>;

bool Orange(std::uint32_t p) { return R(p) > 200 && G(p) > 100 && G(p) < 200 && B(p) < 100; }
// The gold counter's pale gold text, not the coin's deeper gold beside it.
bool GoldInk(std::uint32_t p) { return R(p) > 200 && G(p) > 200 && B(p) > 70 && B(p) < 190; }
bool WhiteInk(std::uint32_t p) { return R(p) > 200 && G(p) > 200 && B(p) > 190; }
bool DarkInk(std::uint32_t p) { return Brightness(p) < 200; }

// The pixels of `r` (clipped to the picture) that pass `test`.
int Count(const Picture& p, ScreenRect r, const PixelTest& test) {
  int n = 0;
  for (int y = std::max(0, int(r.y)); y < std::min(p.height, int(r.y + r.h)); ++y)
    for (int x = std::max(0, int(r.x)); x < std::min(p.width, int(r.x + r.w)); ++x) n += test(p.at(x, y));
  return n;
}
double Share(const Picture& p, ScreenRect r, const PixelTest& test) {
  return double(Count(p, r, test)) / std::max(1.0f, std::floor(r.w) * std::floor(r.h));
}
double MeanBrightness(const Picture& p, ScreenRect r) {
  double sum = 0;
  int n = 0;
  for (int y = std::max(0, int(r.y)); y < std::min(p.height, int(r.y + r.h)); ++y)
    for (int x = std::max(0, int(r.x)); x < std::min(p.width, int(r.x + r.w)); ++x, ++n) sum += Brightness(p.at(x, y));
  return n ? sum / n : 0;
}

// The columns of `r` that hold ink: the leftmost and rightmost, -1 when there is none.
struct InkSpan {
  int left = -1, right = -1;
  int width() const { return left < 0 ? 0 : right - left + 1; }
};
InkSpan Ink(const Picture& p, ScreenRect r, const PixelTest& test) {
  InkSpan s;
  for (int x = int(r.x); x < int(r.x + r.w); ++x)
    if (Count(p, {float(x), r.y, 1, r.h}, test) > 0) {
      if (s.left < 0) s.left = x;
      s.right = x;
    }
  return s;
}

// Pixels that differ between two pictures inside `r`.
int Changed(const Picture& a, const Picture& b, ScreenRect r) {
  int n = 0;
  for (int y = int(r.y); y < int(r.y + r.h); ++y)
    for (int x = int(r.x); x < int(r.x + r.w); ++x) n += a.at(x, y) != b.at(x, y);
  return n;
}

// The middle of `r`, `fraction` of its width and height.
ScreenRect Middle(ScreenRect r, float fraction) {
  return {r.x + r.w * (1 - fraction) / 2, r.y + r.h * (1 - fraction) / 2, r.w * fraction, r.h * fraction};
}

constexpr ScreenRect kScreen{0, 0, 540, 960};
constexpr const char* kMainUp =
    "0 wait-active Canvas/MainPanel/StartBtn 3\n+1 expect-active Canvas/MainPanel/StartBtn\n";

// A player past the guided first level, at level `level` with `gold`.
void SetProfile(int level, int gold) {
  UserManager& user = UserManager::Instance();
  user.SetUnlockLevelIndex(std::max(2, level));
  user.SetCurLevel(level);
  user.SetGoldNum(gold);
}

TEST(ShippedScreens, TheMainScreenShowsTheStartButtonTheGoldAndTheLevel) {
  struct Case {
    int level, gold;
    const char* goldText;
    const char* levelText;
  };
  // One digit and several: the numbers are drawn as the profile has them, not as a picture.
  const Case cases[] = {{1, 0, "0", "1"}, {12, 98765, "98765", "12"}};
  InkSpan goldInk[2], levelInk[2];
  for (int i = 0; i < 2; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.goldText);
    ScreenSession s({ORVANE_ASSETS});
    SetProfile(c.level, c.gold);
    ASSERT_EQ(s.Play(std::string(kMainUp) + "+0 expect-text Canvas/MainPanel/Gold/GoldNumTXT " + c.goldText +
                     "\n+0 expect-text Canvas/MainPanel/Level/LevelNumTXT " + c.levelText + "\n"),
              "");
    const Picture p = s.Frame();

    // The start button: a bright orange pill with its dark label, the brightest thing there is.
    const ScreenRect start = *s.Bounds("Canvas/MainPanel/StartBtn");
    EXPECT_GT(start.w, 200) << "a button a thumb finds";
    EXPECT_GT(Share(p, {start.x + start.w * 0.25f, start.y + start.h * 0.1f, start.w * 0.5f, start.h * 0.12f}, Orange),
              0.9)
        << "orange along its top";
    EXPECT_GT(Count(p, Middle(start, 0.6f), DarkInk), 300) << "its label";
    EXPECT_GT(MeanBrightness(p, Middle(start, 0.8f)), 2 * MeanBrightness(p, kScreen));

    // The gold and the level: light ink inside the labels' rectangles, as wide as the number.
    const ScreenRect gold = *s.Bounds("Canvas/MainPanel/Gold/GoldNumTXT");
    goldInk[i] = Ink(p, gold, GoldInk);
    EXPECT_GT(Count(p, gold, GoldInk), 40) << "gold ink";
    EXPECT_LT(goldInk[i].left, gold.x + 10) << "aligned left, next to the coin";
    const ScreenRect level = *s.Bounds("Canvas/MainPanel/Level/LevelNumTXT");
    levelInk[i] = Ink(p, level, WhiteInk);
    EXPECT_GT(Count(p, level, WhiteInk), 40) << "level ink";
    EXPECT_GT(levelInk[i].right, level.x + level.w - 10) << "aligned right";
    // The labels' ink stands out of the dark pills they sit on.
    const ScreenRect pill = *s.Bounds("Canvas/MainPanel/Level");
    EXPECT_LT(MeanBrightness(p, {pill.x + 4, pill.y + 4, 8, pill.h - 8}), 200) << "a dark pill";
  }
  EXPECT_GT(goldInk[1].width(), 3 * goldInk[0].width()) << "five digits against one";
  EXPECT_GT(levelInk[1].width(), levelInk[0].width() + 8) << "two digits against one";
}

// A run of level 1 (past the guide) with the hot-pixel switch off, so that only what happens in
// the world moves the picture (no film grain); with the weather on or off.
struct RunFrames {
  Picture before, a, b;
  ScreenRect start, gold, sky;
};
RunFrames PlayRun(bool weather) {
  ScreenSession s({ORVANE_ASSETS});
  SetProfile(1, 40);
  UserManager::Instance().SetHotPixelValue(false);
  UserManager::Instance().SetWeathValue(weather);
  RunFrames f;
  EXPECT_EQ(s.Play(kMainUp), "");
  f.before = s.Frame();
  f.start = *s.Bounds("Canvas/MainPanel/StartBtn");
  f.gold = *s.Bounds("Canvas/MainPanel/Gold/GoldNumTXT");
  // The sky between the heads-up display and the skyline, where only the rain and the clouds move:
  // right of the run's gold, where the "+1"s of the gold taken fly in.
  const ScreenRect progress = *s.Bounds("Canvas/MainPanel/LevelProgress/NextLevelNum");
  const ScreenRect runGold = *s.Bounds("Canvas/MainPanel/RunGold");
  const float left = runGold.x + runGold.w + 10;
  f.sky = {left, progress.y + progress.h + 10, 540 - left, 120};
  EXPECT_EQ(s.Play("+0 click Canvas/MainPanel/StartBtn\n+1.5 expect-inactive Canvas/MainPanel/StartBtn\n"), "");
  f.a = s.Frame();
  s.Run(0.1);
  f.b = s.Frame();
  return f;
}

TEST(ShippedScreens, ARunInProgressMovesAndRains) {
  const RunFrames rain = PlayRun(true);
  EXPECT_GT(Changed(rain.a, rain.b, kScreen), 20000) << "the street scrolls and the rain falls";
  EXPECT_LT(Share(rain.a, Middle(rain.start, 0.5f), Orange), 0.2) << "the start button is gone";
  EXPECT_GT(Share(rain.before, Middle(rain.start, 0.5f), Orange), 0.3);
  EXPECT_EQ(Ink(rain.a, rain.gold, GoldInk).width(), Ink(rain.b, rain.gold, GoldInk).width()) << "the gold stays put";
  EXPECT_GT(Count(rain.a, rain.gold, GoldInk), 40) << "and readable during the run";

  const RunFrames dry = PlayRun(false);
  EXPECT_GT(Changed(rain.a, rain.b, rain.sky), 2 * Changed(dry.a, dry.b, dry.sky) + 100) << "rain streaks in the sky";
}

TEST(ShippedScreens, TheRevivePanelComesUpAfterADeath) {
  ScreenSession s({ORVANE_ASSETS});
  SetProfile(1, 0);
  // Never held: the first attack finds the character in the open.
  ASSERT_EQ(
      s.Play(std::string(kMainUp) + "+0 click Canvas/MainPanel/StartBtn\n+1 expect-inactive Canvas/RevivePanel\n"), "");
  const Picture running = s.Frame();
  ASSERT_EQ(
      s.Play("+0 wait-active Canvas/RevivePanel 15\n+0.6 expect-text Canvas/RevivePanel/DownTime/DownTimeTXT 5\n"), "");
  const Picture p = s.Frame();

  const ScreenRect card = *s.Bounds("Canvas/RevivePanel/Card");
  const ScreenRect ads = *s.Bounds("Canvas/RevivePanel/AdsBtn");
  const ScreenRect count = *s.Bounds("Canvas/RevivePanel/DownTime/DownTimeTXT");
  EXPECT_GT(Share(p, {ads.x + ads.w * 0.3f, ads.y + ads.h * 0.08f, ads.w * 0.4f, ads.h * 0.12f}, Orange), 0.9)
      << "the revive button";
  EXPECT_GT(Count(p, Middle(ads, 0.7f), DarkInk), 200) << "its label";
  const InkSpan digit = Ink(p, count, [](std::uint32_t px) { return R(px) > 200 && G(px) > 180; });
  EXPECT_GT(digit.width(), 10) << "the count-down's 5";
  EXPECT_LT(digit.width(), count.w / 2) << "one digit";
  // The card stands out of a game screen dimmed behind it.
  const ScreenRect below{0, card.y + card.h + 20, 540, 960 - (card.y + card.h + 20)};
  ASSERT_GT(below.h, 40);
  EXPECT_LT(MeanBrightness(p, below), 0.7 * MeanBrightness(running, below)) << "dimmed";
  EXPECT_GT(card.w, 400) << "the card spans the phone's width";
}

TEST(ShippedScreens, ThePauseButtonShowsTwoBarsInEveryWindow) {
  // Down to a 300x300 window (the game 169 pixels wide) the pause sign stays two bars with a gap
  // between them, never one square that reads as "stop".
  struct Case {
    int width, height;
  };
  for (const Case c : {Case{300, 300}, Case{360, 640}, Case{540, 960}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    ScreenSession s({ORVANE_ASSETS}, "Scenes/Main", c.width, c.height);
    SetProfile(2, 0);
    ASSERT_EQ(s.Play(std::string(kMainUp) +
                     "+0 click Canvas/MainPanel/StartBtn\n+0.5 expect-active Canvas/MainPanel/PauseBtn\n"),
              "");
    const Picture p = s.Frame();
    const engine::Letterbox box = s.frontEnd().video().letterbox();
    const ScreenRect sign = *s.Bounds("Canvas/MainPanel/PauseBtn");
    const int y = box.y + static_cast<int>(sign.y + sign.h / 2);
    int bars = 0;
    bool inBar = false;
    for (int x = box.x + int(sign.x); x < box.x + int(sign.x + sign.w); ++x) {
      const bool light = Brightness(p.at(x, y)) > 450;
      bars += light && !inBar;
      inBar = light;
    }
    EXPECT_EQ(bars, 2) << "light runs across the middle of the pause button";
  }
}

TEST(ShippedScreens, HotPixelOffInTheSettingsLeavesTheEdgeUndarkened) {
  ScreenSession s({ORVANE_ASSETS});
  SetProfile(1, 0);
  ASSERT_EQ(s.Play(kMainUp), "");
  const Picture on = s.Frame();
  ASSERT_EQ(s.Play("+0 click Canvas/MainPanel/ButtonList/SettingBtn\n"
                   "+0.5 click Canvas/SettingPanel/HotPixelValue\n"
                   "+0 expect-inactive Canvas/SettingPanel/HotPixelValue/Switch/Check\n"
                   "+0 expect-profile hotPixelValue false\n"
                   "+0.2 click Canvas/SettingPanel/CloseBtn\n"
                   "+0.5 expect-inactive Canvas/SettingPanel\n"),
            "");
  const Picture off = s.Frame();
  // The road along the bottom, under every button: one even grey from the edge to the middle
  // but for the vignette, which darkens it towards the edge while the switch is on.
  const ScreenRect settings = *s.Bounds("Canvas/MainPanel/ButtonList/SettingBtn");
  const ScreenRect start = *s.Bounds("Canvas/MainPanel/StartBtn");
  const float top = 900;
  ASSERT_GT(top, settings.y + settings.h);
  ASSERT_GT(top, start.y + start.h);
  const ScreenRect edge{0, top, 16, 40}, middle{262, top, 16, 40};
  EXPECT_LT(MeanBrightness(on, edge), 0.85 * MeanBrightness(on, middle)) << "darkened at the edge";
  EXPECT_GT(MeanBrightness(off, edge), 0.97 * MeanBrightness(off, middle)) << "not darkened";
  EXPECT_GT(MeanBrightness(off, edge), MeanBrightness(on, edge) + 5);
}

}  // namespace
}  // namespace Orvane
