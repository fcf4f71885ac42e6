/*
 * Checks how two draw lists are compared to find which parts of the screen the world pass must
 * redraw. The lists are put together by hand, without a world or scene: a Frame holds one value
 * per thing that can change, and its Build turns them into commands. CompareWorld then answers
 * either that everything changed or with a set of areas. The tests hold these areas to three
 * rules: they cover each change, stay small, and do not overlap. Reach and WorldPassEnd, which
 * give one command's extent and the world pass's length, are tested directly too.
 */
#include "engine/draw/frame_changes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using engine::CircleShape;
using engine::DrawList;
using engine::DrawPass;
using engine::ImageShape;
using engine::LineShape;
using engine::PolygonShape;
using engine::RectShape;
using engine::ScreenRect;
using engine::TextShape;
using engine::Vec2;
using engine::WorldChanges;

// In pixels. The shapes below are given straight in screen pixels by centre and size, with no
// camera between.
constexpr Vec2 kScreen{540, 960};

// What a frame shows, as the knobs the cases turn; Build() lists it as the builder would: the
// world pass, then the rain and the UI.
struct Frame {
  Vec2 screen = kScreen;
  engine::Color clear{0.1f, 0.1f, 0.2f, 1};
  // Reaches from x = -730 to 1270, well past both sides of the screen, so its area has to be
  // clipped.
  RectShape band{{270, 900}, {2000, 120}, 0, 0};
  RectShape box{{100, 100}, {40, 30}, 0, 0};
  engine::Color boxColor{1, 0, 0, 1};
  CircleShape ball{{300, 400}, {60, 60}, 0};
  std::vector<Vec2> roof{{400, 500}, {460, 500}, {430, 450}};
  std::vector<Vec2> wire{{10, 600}, {200, 620}};
  float wireWidth = 3;
  std::string image = "Textures/skyline.png";
  Vec2 imageAt{270, 700};
  std::string label = "GOLD";
  bool extraShape = false;
  Vec2 rainAt{50, 50};
  Vec2 buttonAt{270, 800};

  // The order of the commands is the same for each Frame, so the n-th command of two lists is the
  // same shape. Only extraShape changes the number of world commands.
  DrawList Build() const {
    DrawList l;
    l.SetScreen(screen);
    l.clearColor = clear;
    l.Add(band, {0.2f, 0.2f, 0.3f, 1}, DrawPass::World);
    l.Add(box, boxColor, DrawPass::World);
    l.Add(ball, {1, 1, 1, 0.4f}, DrawPass::World);
    // The start index is read before the points go in, and the points of one shape must follow
    // each other without a gap, as the command keeps only start and count.
    const auto roofAt = static_cast<std::uint32_t>(l.points().size());
    for (Vec2 p : roof) l.AddPoint(p);
    l.Add(PolygonShape{roofAt, static_cast<std::uint32_t>(roof.size())}, {0, 1, 0, 1}, DrawPass::World);
    const auto wireAt = static_cast<std::uint32_t>(l.points().size());
    for (Vec2 p : wire) l.AddPoint(p);
    l.Add(LineShape{wireAt, static_cast<std::uint32_t>(wire.size()), wireWidth}, {0, 0, 0, 1}, DrawPass::World);
    l.Add(ImageShape{imageAt, {300, 80}, 0, l.AddString(image), {}, {1, 1}}, {1, 1, 1, 1}, DrawPass::World);
    l.Add(TextShape{{20, 40}, l.AddString(label), 20, engine::TextAlign::BaselineLeft}, {1, 1, 1, 1}, DrawPass::World);
    if (extraShape) l.Add(RectShape{{500, 50}, {10, 10}, 0, 0}, {1, 1, 1, 1}, DrawPass::World);
    // AddPoint returns the new point's index, which the line uses as its start; the second point
    // has to be added directly after it.
    const std::uint32_t rain = l.AddPoint(rainAt);
    l.AddPoint(rainAt + Vec2{-5, 40});
    l.Add(LineShape{rain, 2, 2.6f}, {0.7f, 0.8f, 0.95f, 0.3f}, DrawPass::Effects);
    l.Add(RectShape{buttonAt, {300, 90}, 0, 45}, {1, 0.6f, 0.1f, 1}, DrawPass::Canvas, l.AddClip({0, 0, 540, 960}));
    return l;
  }
};

// Shared edges count as inside, so a rectangle lies inside itself.
bool Inside(ScreenRect inner, ScreenRect outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}
// One area has to hold the whole rectangle. Two areas that cover it only together do not count.
bool Covered(ScreenRect r, const WorldChanges& c) {
  for (ScreenRect a : c.areas)
    if (Inside(r, a)) return true;
  return false;
}

struct Case {
  const char* what;
  // Applied to a fresh default Frame, which is then compared with an untouched one.
  std::function<void(Frame&)> change;
  bool everything;
  std::vector<ScreenRect> mustCover;  // each inside one area (screen pixels)
  float mostArea;                     // the areas together cover at most this much
};

TEST(WorldChanges, OnlyWhatTheWorldPassDrawsDifferentlyIsRedrawn) {
  // The box is 40 by 30 around (100, 100), so it starts at (80, 85); moved by 0.25 its two places
  // span 40.25 by 30. The limit of 46 × 36 leaves three pixels on each side. Turned by 45 degrees,
  // it reaches (20 + 15) × 0.7071 = 24.75 from its centre. The band's lower edge moves from 960 to
  // 970, so its area is still cut off at 960.
  const std::vector<Case> cases = {
      {"nothing changed", [](Frame&) {}, false, {}, 0},
      {"the rain fell and the UI moved: not the world",
       [](Frame& f) { f.rainAt = {300, 300}, f.buttonAt.y = 500; },
       false,
       {},
       0},
      {"a box moved a quarter pixel: its box before and after",
       [](Frame& f) { f.box.center.x += 0.25f; },
       false,
       {{80, 85, 40.25f, 30}},
       46 * 36},
      {"a box's colour", [](Frame& f) { f.boxColor.g = 0.5f; }, false, {{80, 85, 40, 30}}, 46 * 36},
      {"a translucent ball moved down 20 pixels",
       [](Frame& f) { f.ball.center.y += 20; },
       false,
       {{270, 370, 60, 80}},
       66 * 86},
      {"a turned box reaches its corners' box",
       [](Frame& f) { f.box.rotation = 45; },
       false,
       {{100 - 24.75f, 100 - 24.75f, 49.5f, 49.5f}},
       60 * 60},
      {"one point of the roof", [](Frame& f) { f.roof[2].y = 420; }, false, {{400, 420, 60, 80}}, 66 * 86},
      {"the wire's width counts",
       [](Frame& f) { f.wireWidth = 9; },
       false,
       {{10 - 9, 600 - 9, 208, 38}},
       (190 + 22) * (20 + 22)},
      {"another image at the same place",
       [](Frame& f) { f.image = "Textures/road.png"; },
       false,
       {{120, 660, 300, 80}},
       306 * 86},
      {"a box moved off the screen: where it was",
       [](Frame& f) { f.box.center = {-300, -300}; },
       false,
       {{80, 85, 40, 30}},
       46 * 36},
      {"the band, wider than the screen, moved down: clipped to the screen",
       [](Frame& f) { f.band.center.y += 10; },
       false,
       {{0, 840, 540, 120}},
       540 * 124},
      {"a label's text (its width is the font's)", [](Frame& f) { f.label = "GOLD 12"; }, true, {}, 0},
      {"a shape more", [](Frame& f) { f.extraShape = true; }, true, {}, 0},
      {"the clear colour", [](Frame& f) { f.clear.r = 0.5f; }, true, {}, 0},
      {"the screen's size", [](Frame& f) { f.screen = {600, 960}; }, true, {}, 0},
  };
  const Frame before;
  const DrawList a = before.Build();
  for (const Case& c : cases) {
    // New for each case, so changes do not add up from row to row.
    Frame after;
    c.change(after);
    const WorldChanges changes = engine::CompareWorld(a, after.Build());
    EXPECT_EQ(changes.everything, c.everything) << c.what;
    // With everything set the areas carry no meaning for the test, and the zero limit in those
    // rows is not used.
    if (c.everything) continue;
    for (ScreenRect r : c.mustCover) EXPECT_TRUE(Covered(r, changes)) << c.what << ": " << r.x << "," << r.y;
    EXPECT_LE(changes.Area(kScreen), c.mostArea) << c.what;
    for (ScreenRect r : changes.areas) {
      // Areas must lie within the screen and start on whole pixels with whole widths.
      EXPECT_TRUE(Inside(r, {0, 0, kScreen.x, kScreen.y})) << c.what;
      EXPECT_EQ(r.x, std::floor(r.x)) << c.what << ": whole pixels";
      EXPECT_EQ(r.w, std::floor(r.w)) << c.what;
    }
  }
  EXPECT_EQ(engine::CompareWorld(a, a).Area(kScreen), 0);
  Frame away, further;
  // In both frames the box's right edge is far left of the screen, at -280 and -290. The commands
  // differ, yet neither place can be seen.
  away.box.center = {-300, -300};
  further.box.center = {-310, -300};
  const WorldChanges unseen = engine::CompareWorld(away.Build(), further.Build());
  EXPECT_FALSE(unseen.everything);
  EXPECT_TRUE(unseen.areas.empty()) << "a change wholly off the screen redraws nothing";
  // With everything set, Area gives the whole screen, 540 × 960, though the list of areas is
  // empty.
  EXPECT_EQ((WorldChanges{.everything = true, .areas = {}}.Area(kScreen)), kScreen.x * kScreen.y);
}

TEST(WorldChanges, ManyChangesMergeIntoAFewAreasCoveringThemAll) {
  // Twelve small shapes on a grid; every one of them moves a pixel, and two of them overlap.
  const auto frame = [](float dx) {
    DrawList l;
    l.SetScreen(kScreen);
    // Four columns 150 apart and three rows 300 apart: i = 5 is column 1, row 1, centred at (190,
    // 360).
    for (int i = 0; i < 12; ++i)
      l.Add(CircleShape{{40.0f + (i % 4) * 150 + dx, 60.0f + (i / 4) * 300}, {20, 20}, 0}, {1, 1, 1, 1},
            DrawPass::World);
    // The first circle's box spans x from 30 to 50 and this one from 40 to 60 in the same row, so
    // their areas have to be merged.
    l.Add(CircleShape{{50 + dx, 60}, {20, 20}, 0}, {1, 0, 0, 1}, DrawPass::World);
    return l;
  };
  const DrawList a = frame(0), b = frame(1);
  const WorldChanges changes = engine::CompareWorld(a, b);
  ASSERT_FALSE(changes.everything);
  // There are 13 changed shapes, and the cap on areas holds even when they lie far apart.
  EXPECT_LE(changes.areas.size(), engine::kMaxChangedAreas);
  for (std::size_t i = 0; i < b.commands().size(); ++i) {
    // Both lists have the same shapes in the same order, so index i pairs a circle with itself one
    // pixel later. Old and new place must both be covered, or a trace of the old one would remain.
    const ScreenRect was = *engine::Reach(a.commands()[i], a), is = *engine::Reach(b.commands()[i], b);
    EXPECT_TRUE(Covered({std::ceil(was.x), std::ceil(was.y), std::floor(was.w), std::floor(was.h)}, changes)) << i;
    EXPECT_TRUE(Covered({std::ceil(is.x), std::ceil(is.y), std::floor(is.w), std::floor(is.h)}, changes)) << i;
  }
  for (std::size_t i = 0; i < changes.areas.size(); ++i)
    for (std::size_t j = i + 1; j < changes.areas.size(); ++j) {
      const ScreenRect p = changes.areas[i], q = changes.areas[j];
      // The comparisons are strict, so areas that merely touch along an edge are allowed.
      EXPECT_FALSE(p.x < q.x + q.w && q.x < p.x + p.w && p.y < q.y + q.h && q.y < p.y + p.h)
          << "areas " << i << " and " << j << " overlap: one would be drawn twice";
    }
}

// The last World command comes after an Effects one and is not counted: the result is 2, the index
// just past the leading run, and not the 3 World commands in the list. An empty list gives 0.
TEST(WorldChanges, TheWorldPassIsTheLeadingRunOfWorldCommands) {
  DrawList l;
  EXPECT_EQ(engine::WorldPassEnd(l), 0u);
  l.Add(RectShape{}, {}, DrawPass::World);
  l.Add(RectShape{}, {}, DrawPass::World);
  l.Add(RectShape{}, {}, DrawPass::Effects);
  l.Add(RectShape{}, {}, DrawPass::World);
  EXPECT_EQ(engine::WorldPassEnd(l), 2u);
  // An empty optional stands for a command without a bounded extent, so callers have to check it
  // before reading a rectangle.
  EXPECT_FALSE(engine::Reach(l.Add(engine::VignetteShape{}, {}, DrawPass::Effects), l).has_value())
      << "the screen effects reach everything";
}

}  // namespace
