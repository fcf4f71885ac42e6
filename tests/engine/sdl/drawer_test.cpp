// The software renderer's kept world (engine/sdl/drawer.h): a frame drawn again only where its
// world changed shows the same pixels as the same frame drawn whole.
#include "engine/sdl/drawer.h"

#include <gtest/gtest.h>

#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/scene/world.h"
#include "engine/sdl/front_end.h"
#include "tests/support/offscreen.h"
#include "tests/support/pixels.h"
#include "tests/support/temp_assets.h"

namespace {

using engine::CircleShape;
using engine::Color;
using engine::DrawList;
using engine::DrawPass;
using engine::ImageShape;
using engine::LineShape;
using engine::PolygonShape;
using engine::RectShape;
using engine::Vec2;
using engine::sdl::Picture;

constexpr Color kClear{0.1f, 0.15f, 0.3f, 1};

// A hidden software-rendered window whose drawer is handed lists directly; `width` x 960 puts
// the 540x960 screen between bars when wider.
struct Screen {
  testsupport::TempAssets assets;
  std::unique_ptr<engine::World> world;
  std::unique_ptr<engine::sdl::FrontEnd> frontEnd;

  explicit Screen(int width = 540) {
    testsupport::UseOffscreenSdl();
    // An 8x4 texture of coloured texels, so that a texel out of place shows.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int i = 0; i < 32; ++i) static_cast<std::uint32_t*>(s->pixels)[i] = 0xFF000000u | (i * 0x2F1B07u & 0xFFFFFFu);
    std::filesystem::create_directories(assets.root() / "Textures");
    IMG_SavePNG(s, (assets.root() / "Textures/texels.png").string().c_str());
    SDL_FreeSurface(s);
    world = std::make_unique<engine::World>(engine::WorldOptions{.assetRoots = {assets.root(), ORVANE_ASSETS}});
    engine::sdl::FrontEndOptions o;
    o.video = {.width = width, .height = 960, .hidden = true, .software = true};
    o.sound = false;
    o.fixedFrame = 1.0f / 60;
    frontEnd = std::make_unique<engine::sdl::FrontEnd>(*world, o);
    std::string error;
    EXPECT_TRUE(frontEnd->Open(&error)) << error;
  }
  Picture Draw(const DrawList& list) {
    frontEnd->drawer().Draw(list);
    return frontEnd->video().Read();
  }
};

// A street at night: sky and road bands from edge to edge with a gap between them where the
// clear colour shows, a translucent moon, houses, a turned sign, a wire, a label, then rain and
// a button over the world.
struct Street {
  float skyBottom = 600, roadTop = 640;
  Vec2 moon{400, 150};
  float moonAlpha = 0.4f;
  Vec2 house{100, 560};
  float signTurn = 20;
  Vec2 poster{160, 80};
  float wireWidth = 3;
  float pan = 0;  // everything in the world moved sideways
  int lamps = 0;  // small circles along the road, each moved by `lampShift`
  float lampShift = 0;
  float vignette = 0;  // its intensity over the rain; none at 0
  std::vector<Vec2> beam;  // a shade outside this polygon, under the rain; none when empty

  DrawList Build() const {
    DrawList l;
    l.SetScreen({540, 960});
    l.clearColor = kClear;
    const auto band = [&](float top, float bottom, Color c) {
      l.Add(RectShape{{270 + pan, (top + bottom) / 2}, {2000, bottom - top}, 0, 0}, c, DrawPass::World);
    };
    band(-300, skyBottom, {0.05f, 0.07f, 0.2f, 1});
    band(roadTop, 1200, {0.2f, 0.2f, 0.25f, 1});
    l.Add(CircleShape{moon + Vec2{pan, 0}, {180, 180}, 0}, {0.9f, 0.9f, 1, moonAlpha}, DrawPass::World);
    l.Add(CircleShape{moon + Vec2{pan, 0}, {90, 90}, 0}, {0.95f, 0.95f, 1, 1}, DrawPass::World);
    l.Add(RectShape{house + Vec2{pan, 0}, {120, 150}, 0, 12}, {0.3f, 0.2f, 0.3f, 1}, DrawPass::World);
    const std::uint32_t roof = l.AddPoint(house + Vec2{pan - 70, -75});
    l.AddPoint(house + Vec2{pan + 70, -75});
    l.AddPoint(house + Vec2{pan, -140});
    l.Add(PolygonShape{roof, 3}, {0.5f, 0.25f, 0.3f, 0.8f}, DrawPass::World);
    l.Add(ImageShape{{300 + pan, 520}, poster, 0, l.AddString("Textures/texels.png"), {0.25f, 0}, {1, 1}}, {1, 1, 1, 1},
          DrawPass::World);
    l.Add(ImageShape{{450 + pan, 480}, {96, 48}, signTurn, l.AddString("Textures/texels.png"), {}, {1, 1}},
          {1, 0.9f, 0.8f, 0.9f}, DrawPass::World);
    const std::uint32_t wire = l.AddPoint({pan - 10, 380});
    l.AddPoint({pan + 250, 420});
    l.AddPoint({pan + 560, 360});
    l.Add(LineShape{wire, 3, wireWidth}, {0.1f, 0.1f, 0.1f, 0.7f}, DrawPass::World);
    for (int i = 0; i < lamps; ++i)
      l.Add(CircleShape{{20 + pan + i * 50 + lampShift, 700.0f + (i % 3) * 60}, {16, 16}, 0}, {1, 0.8f, 0.4f, 0.6f},
            DrawPass::World);
    l.Add(engine::TextShape{{20 + pan, 900}, l.AddString("LEVEL 7"), 40, engine::TextAlign::BaselineLeft}, {1, 1, 1, 1},
          DrawPass::World);
    if (!beam.empty()) {
      const auto first = static_cast<std::uint32_t>(l.points().size());
      for (Vec2 p : beam) l.AddPoint(p);
      l.Add(engine::ShadeShape{first, static_cast<std::uint32_t>(beam.size())}, {0.01f, 0.02f, 0.07f, 0.28f},
            DrawPass::Effects);
    }
    for (int i = 0; i < 40; ++i) {
      const std::uint32_t streak = l.AddPoint({float(i * 13 % 540), float(i * 97 % 960)});
      l.AddPoint({float(i * 13 % 540) - 6, float(i * 97 % 960) + 40});
      l.Add(LineShape{streak, 2, 2.5f}, {0.7f, 0.8f, 0.95f, 0.35f}, DrawPass::Effects);
    }
    if (vignette > 0)
      l.Add(engine::VignetteShape{vignette, 0.3f, {0.5f, 0.5f}}, {0.05f, 0.02f, 0.1f, 1}, DrawPass::Effects);
    l.Add(RectShape{{270, 820}, {300, 90}, 0, 45}, {1, 0.6f, 0.1f, 1}, DrawPass::Canvas);
    return l;
  }
};

struct Case {
  const char* what;
  std::function<void(Street&)> change;
  bool kept;  // drawn from the kept world: fewer drawing calls than drawing it whole
};

void ExpectSamePixels(const Picture& got, const Picture& want, const std::string& what) {
  ASSERT_EQ(got.rgb.size(), want.rgb.size()) << what;
  std::size_t differ = 0, first = 0;
  for (std::size_t i = 0; i < got.rgb.size(); ++i)
    if (got.rgb[i] != want.rgb[i] && differ++ == 0) first = i;
  EXPECT_EQ(differ, 0u) << what << ": first at x " << first % std::size_t(got.width) << ", y "
                        << first / std::size_t(got.width);
}

TEST(KeptWorld, AFrameDrawnAgainWhereItChangedShowsWhatDrawingItWholeShows) {
  const std::vector<Case> cases = {
      {"nothing changed", [](Street&) {}, true},
      {"the translucent moon moved a third of a pixel", [](Street& s) { s.moon.x += 0.33f; }, true},
      {"the moon faded", [](Street& s) { s.moonAlpha = 0.2f; }, true},
      {"the house moved into the gap between sky and road", [](Street& s) { s.house.y += 30; }, true},
      {"the sky shrank, a change as large as the sky: drawn onto the screen", [](Street& s) { s.skyBottom = 500; },
       false},
      {"the road grew over the gap", [](Street& s) { s.roadTop = 590; }, true},
      {"the sign turned", [](Street& s) { s.signTurn = 25; }, true},
      {"the wire got thicker", [](Street& s) { s.wireWidth = 8; }, true},
      {"everything moved: the world is drawn onto the screen", [](Street& s) { s.pan = 7; }, false},
  };
  for (const int width : {540, 600}) {
    for (const Case& c : cases) {
      const std::string what = std::string(c.what) + (width > 540 ? " (between bars)" : "");
      Street before, after;
      c.change(after);
      Screen kept(width), whole(width);
      kept.Draw(before.Build());  // the first frame: all of it onto the screen
      kept.Draw(before.Build());  // still: the world drawn into the kept picture
      kept.Draw(before.Build());  // and once more: an image's copy at its size was made
      const Picture got = kept.Draw(after.Build());
      const Picture want = whole.Draw(after.Build());
      ExpectSamePixels(got, want, what);
      const std::size_t keptCalls = kept.frontEnd->drawer().lastCalls(),
                        wholeCalls = whole.frontEnd->drawer().lastCalls();
      if (c.kept)
        EXPECT_LT(keptCalls, wholeCalls) << what;
      else
        EXPECT_EQ(keptCalls, wholeCalls) << what;
    }
  }
}

// The largest difference of one channel between two pictures, and how many pixels differ.
std::pair<int, std::size_t> Difference(const Picture& a, const Picture& b) {
  int most = 0;
  std::size_t pixels = 0;
  for (std::size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); ++i) {
    int d = 0;
    for (const int shift : {0, 8, 16})
      d = std::max(d, std::abs(int(a.rgb[i] >> shift & 0xFF) - int(b.rgb[i] >> shift & 0xFF)));
    most = std::max(most, d);
    pixels += d > 0;
  }
  return {most, pixels};
}

TEST(KeptWorld, TheVignetteIsKeptWithTheWorldAndTheRainShowsThroughItAsBefore) {
  // The rain falls under the vignette. With the vignette in the kept picture it is drawn over
  // it instead, each streak darkened as the vignette darkens it at its corners.
  Street before, after;
  before.vignette = after.vignette = 0.5f;
  after.moon.x += 0.5f;
  Screen kept, whole, onto;
  for (int i = 0; i < 3; ++i) kept.Draw(before.Build());
  const Picture got = kept.Draw(after.Build());
  for (int i = 0; i < 2; ++i) whole.Draw(after.Build());
  ExpectSamePixels(got, whole.Draw(after.Build()), "drawn again where it changed, or whole");
  const Picture straight = onto.Draw(after.Build());  // the first frame: everything onto the screen
  EXPECT_LT(kept.frontEnd->drawer().lastCalls(), onto.frontEnd->drawer().lastCalls());
  const auto [most, pixels] = Difference(got, straight);
  EXPECT_LE(most, 2) << "the rain as it showed under the vignette, to a level or two of 255";
  EXPECT_LT(pixels, got.rgb.size() / 100) << "the streaks, and only where the vignette darkens them";
  EXPECT_GT(pixels, 0u) << "(each streak is darkened as the vignette darkens its corners, blended in between)";

  // A fading vignette changes the whole picture: drawn onto the screen, as it always was.
  Street fading = after;
  fading.vignette = 0.45f;
  const Picture faded = kept.Draw(fading.Build());
  Screen fresh;
  ExpectSamePixels(faded, fresh.Draw(fading.Build()), "the vignette fading");
  EXPECT_EQ(kept.frontEnd->drawer().lastCalls(), fresh.frontEnd->drawer().lastCalls());
}

TEST(KeptWorld, TheShadeOutsideABeamIsKeptUnderTheVignette) {
  // The boss's attack: a beam from above, the shade around it, rain and the vignette. The shade
  // is kept with the world under the vignette; a change of the world draws it again there, a
  // beam that moves draws all of it again, and every frame shows what drawing it whole shows.
  Street before;
  before.vignette = 0.4f;
  before.beam = {{250, 60}, {330, 60}, {620, 900}, {-120, 900}};
  Street moonMoved = before, beamMoved = before, gone = before;
  moonMoved.moon.x += 0.5f;
  beamMoved.beam[0].x -= 12;
  gone.beam.clear();
  Screen kept;
  for (int i = 0; i < 3; ++i) kept.Draw(before.Build());
  // Kept: as the same frame shows from a kept picture of it; drawn again whole: as the first frame
  // of a fresh screen (which is drawn straight onto it).
  for (const auto& [what, street, fromKept] :
       {std::tuple{"the moon moved", moonMoved, true}, std::tuple{"the beam moved", beamMoved, false},
        std::tuple{"the light off", gone, false}}) {
    const DrawList list = street.Build();
    const Picture got = kept.Draw(list);
    Screen onto;
    const Picture straight = onto.Draw(list);
    if (fromKept) {
      EXPECT_LT(kept.frontEnd->drawer().lastCalls(), onto.frontEnd->drawer().lastCalls()) << what;
      Screen whole;
      whole.Draw(list);
      whole.Draw(list);
      ExpectSamePixels(got, whole.Draw(list), what);
    } else {
      EXPECT_EQ(kept.frontEnd->drawer().lastCalls(), onto.frontEnd->drawer().lastCalls()) << what;
      ExpectSamePixels(got, straight, what);
    }
    for (int i = 0; i < 3; ++i) kept.Draw(list);  // at rest again before the next change
  }
  // Outside the beam the sky is darker than inside it, at the same height.
  const Picture p = Screen().Draw(before.Build());
  const auto brightness = [&](int x0, int y0) {
    int sum = 0;
    for (int y = y0; y < y0 + 8; ++y)
      for (int x = x0; x < x0 + 8; ++x) {
        const std::uint32_t c = p.at(x, y);
        sum += int(c >> 16 & 0xFF) + int(c >> 8 & 0xFF) + int(c & 0xFF);
      }
    return sum;
  };
  EXPECT_LT(brightness(96, 246), brightness(286, 246)) << "the sky outside and inside the beam";
}

TEST(KeptWorld, ManyChangesFromFrameToFrameStayInStep) {
  // Twenty lamps along the road, each frame all of them a little further; every frame matches
  // the same frame drawn whole, the kept picture's areas merged as they may be.
  Screen kept;
  Street s;
  s.lamps = 20;
  for (int frame = 0; frame < 6; ++frame) {
    s.lampShift = frame * 0.7f;
    s.moon.y = 150 + frame * 3.0f;
    const DrawList list = s.Build();
    const Picture got = kept.Draw(list);
    Screen fresh;
    ExpectSamePixels(got, fresh.Draw(list), "frame " + std::to_string(frame));
  }
}

TEST(KeptWorld, AnImageCopiedAtItsNewSizeIsDrawnAllAlikeNextFrame) {
  // An image at another size than its texture's changes by a texel here and there once its copy
  // at that size is made (its second frame at that size). A frame that makes the copy while
  // drawing only part of the image again is followed by one that draws all of it again.
  Street s;
  Screen kept, whole;
  for (int i = 0; i < 3; ++i) kept.Draw(s.Build());
  s.poster = {137, 61};  // the poster at a new size: SDL scales it this frame
  kept.Draw(s.Build());
  s.moon = {380, 520};  // the moon moves over the poster's right half: drawn from the copy there
  kept.Draw(s.Build());
  const Picture got = kept.Draw(s.Build());
  whole.Draw(s.Build());
  ExpectSamePixels(got, whole.Draw(s.Build()), "the poster from its copy, all of it");
}

TEST(KeptWorld, TheClearColourShowsOnlyWhereNoBandCoversTheScreen) {
  Screen screen;
  DrawList red;
  red.SetScreen({540, 960});
  red.clearColor = kClear;
  red.Add(RectShape{{270, 480}, {540, 960}, 0, 0}, {1, 0, 0, 1}, DrawPass::World);
  screen.Draw(red);
  const Picture p = screen.Draw(Street{}.Build());
  const std::uint32_t clear = 0x1A264Du;  // kClear in 8-bit channels
  for (const int y : {600, 620, 639})
    EXPECT_EQ(p.at(5, y), clear) << "the gap between sky and road, where last frame was red: row " << y;
  EXPECT_NE(p.at(5, 300), clear) << "the sky";
  EXPECT_NE(p.at(5, 700), clear) << "the road";
  EXPECT_EQ(p.at(5, 620 - 21), p.at(5, 300)) << "the sky reaches down to its edge";
}

// Dots of a pixel or two (a character's eyes, a coin's shine, in a small window) are dots: lit
// in their middle, not four corner pixels around a hole (an X), upright or turned.
TEST(Shapes, TinyCirclesAreDotsNotCrosses) {
  Screen screen;
  DrawList l;
  l.SetScreen({540, 960});
  l.clearColor = {0, 0, 0, 1};
  const Vec2 centres[] = {{100, 100}, {140, 100}, {180, 100}, {220, 100}};
  const Vec2 sizes[] = {{1.2f, 1.4f}, {2.0f, 2.0f}, {2.6f, 2.2f}, {2.2f, 1.4f}};
  for (int i = 0; i < 4; ++i)
    l.Add(CircleShape{centres[i], sizes[i], i == 3 ? 30.0f : 0}, {1, 1, 1, 1}, DrawPass::World);
  const Picture p = screen.Draw(l);
  for (int i = 0; i < 4; ++i) {
    const int x = static_cast<int>(centres[i].x), y = static_cast<int>(centres[i].y);
    EXPECT_GT(testsupport::Brightness(p.at(x, y)), 600) << "dot " << i << ": its middle";
    for (const auto& [dx, dy] : {std::pair{-1, -1}, {1, -1}, {-1, 1}, {1, 1}})
      EXPECT_LT(testsupport::Brightness(p.at(x + dx, y + dy)), 300) << "dot " << i << ": corner " << dx << ", " << dy;
  }
}

}  // namespace
