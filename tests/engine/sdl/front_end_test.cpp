/*
 * Drives the SDL front end through a hidden software-rendered window and checks the pixels it
 * reads back, the events it passes on and the frame statistics it computes. A test hands scene
 * objects as JSON text to Window, which writes them as a scene, opens a world and a front end on
 * it and loads it. From there Frame steps the game and returns the picture, while Handle or
 * PollEvents feeds SDL events that show up in the world's input, the UI or the quit and suspend
 * state. Order matters: image files are written after the window is made but before the first
 * frame that draws them, and game keys are expected only after a first frame.
 */
#include "engine/sdl/front_end.h"

#include <gtest/gtest.h>

#include <SDL_image.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_types.h"
#include "tests/support/memory_limit.h"
#include "tests/support/offscreen.h"
#include "tests/support/pixels.h"
#include "tests/support/temp_assets.h"
#include "tests/support/touch_surface.h"

namespace {

using engine::sdl::FrontEnd;
using engine::sdl::Picture;
using testsupport::TempAssets;

// Used both as the step Frame takes and as the fixed frame time Window sets by default, so 30
// frames make half a second.
constexpr float kFrame = 1.0f / 60.0f;

using testsupport::B;
using testsupport::Brightness;
using testsupport::G;
using testsupport::R;
using testsupport::TouchSurface;

// A hidden software-rendered window on a scene of its own (the shipped font behind it). The
// default view: 5 world units from the centre to the top; in a 540x960 viewport one unit is 96
// pixels.
struct Window {
  // The declaration order counts: members are destroyed in reverse, so the front end goes before
  // the world it refers to, and the world before the folder its assets come from.
  TempAssets assets;
  std::unique_ptr<engine::World> world;
  std::unique_ptr<FrontEnd> frontEnd;

  // `roots` is the inside of a JSON array, so several objects are joined with commas by the
  // caller. The options are taken by value: a test fills in what it cares about (a screenshot
  // path, a back handler) and the constructor then overrides size, visibility, renderer and sound.
  explicit Window(const std::string& roots, int width = 540, int height = 960, engine::sdl::FrontEndOptions o = {}) {
    testsupport::UseOffscreenSdl();
    assets.Write("Scenes/S.scene", R"({ "roots": [ )" + roots + " ] }");
    world = std::make_unique<engine::World>(engine::WorldOptions{.assetRoots = {assets.root(), ORVANE_ASSETS}});
    // Done before LoadScene, because scenes here name UI components such as Canvas and Button by
    // their type.
    engine::ui::RegisterTypes(world->types());
    o.video.width = width;
    o.video.height = height;
    o.video.hidden = true;
    o.video.software = true;
    o.sound = false;
    // An untouched 0 becomes kFrame and a positive value stays. A test cannot pass 0 to mean real
    // time, so it passes a negative number: -1 becomes max(-1, 0) = 0 here.
    o.fixedFrame = o.fixedFrame == 0 ? kFrame : std::max(o.fixedFrame, 0.0f);  // < 0: real time
    frontEnd = std::make_unique<FrontEnd>(*world, o);
    std::string error;
    // EXPECT rather than ASSERT, since gtest's fatal assertions return from the function and
    // cannot be used in a constructor.
    EXPECT_TRUE(frontEnd->Open(&error)) << error;
    EXPECT_TRUE(world->LoadScene("Scenes/S"));
  }
  // Reads the picture straight after the step, so two calls in a row give two consecutive frames;
  // tests of movement and of caching compare such pairs.
  Picture Frame() {
    frontEnd->Step(kFrame);
    return frontEnd->video().Read();
  }
};

// The arguments are pasted in as raw JSON. A caller may therefore append further object fields to
// the position, as in `[3.3, 0], "rotation": 45`, but `fields` must not be empty, or a trailing
// comma would be left behind.
std::string Sprite(const std::string& name, const std::string& position, const std::string& fields) {
  return R"({ "name": ")" + name + R"(", "position": )" + position +
         R"(, "components": [ { "type": "SpriteRenderer", )" + fields + " } ] }";
}

// The background 0x203040 is the value tests compare against to tell a pixel nothing was drawn on.
constexpr const char* kCamera =
    R"({ "name": "Camera", "components": [ { "type": "Camera", "backgroundColor": "#203040" } ] })";

TEST(FrontEndDrawing, TheWorldInALetterboxedWindow) {
  // 600x960: the 540x960 viewport sits 30 pixels in from the left, bars either side.
  Window w(std::string(kCamera) + ", " + Sprite("Red", "[0, 0]", R"("color": "#FF0000", "size": [1, 1])") + ", " +
               Sprite("Ball", "[0, 3]", R"("shape": "circle", "color": "#00FF00", "size": [2, 2])"),
           600, 960);
  // The viewport's centre is window x 30 + 270 = 300. The red square reaches 48 pixels each way
  // from it, so 40 is inside and 55 outside. The ball's radius is 96 pixels; the point 90 across
  // and 90 up lies about 127 away, inside its box but outside the circle.
  const Picture p = w.Frame();
  // Fatal, because the points checked below, as far right as x 595, assume this width.
  ASSERT_EQ(p.width, 600);
  EXPECT_EQ(p.at(300, 480), 0xFF0000u) << "the red square at the centre of the viewport";
  EXPECT_EQ(p.at(300 + 40, 480 + 40), 0xFF0000u) << "96 pixels wide";
  EXPECT_EQ(p.at(300 + 55, 480), 0x203040u) << "and no wider: the camera's background";
  EXPECT_EQ(p.at(10, 480), 0x000000u) << "the left bar";
  EXPECT_EQ(p.at(595, 480), 0x000000u) << "the right bar";
  EXPECT_EQ(p.at(300, 480 - 3 * 96), 0x00FF00u) << "the circle three units up";
  EXPECT_EQ(p.at(300 - 90, 480 - 3 * 96 - 90), 0x203040u) << "round: its box's corner stays clear";
}

TEST(FrontEndDrawing, WorldTextIsDrawnWithTheShippedFont) {
  Window w(
      std::string(kCamera) +
      R"(, { "name": "Title", "components": [ { "type": "Text", "text": "LEVEL 7", "fontSize": 8, "color": "#FFFFFF" } ] })");
  const Picture p = w.Frame();
  // fontSize 8: 0.8 units, about 77 pixels high, centred on the screen's middle.
  int lit = 0, outside = 0;
  // The conditional picks which counter to increment: bright pixels less than 50 rows and 200
  // columns from the centre are `lit`, bright ones elsewhere are `outside`. A misplaced glyph thus
  // fails the second check even if enough pixels are lit.
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (Brightness(p.at(x, y)) > 600) (std::abs(y - 480) < 50 && std::abs(x - 270) < 200 ? lit : outside)++;
  EXPECT_GT(lit, 500) << "white glyphs around the centre";
  EXPECT_EQ(outside, 0);
  // The text has six letters and digits, but L and E occur twice, and the space adds no glyph.
  EXPECT_EQ(w.frontEnd->drawer().glyphs().glyphCount(), 4u) << "one glyph in the atlas per letter: L E V 7";
  w.Frame();
  EXPECT_EQ(w.frontEnd->drawer().glyphs().glyphCount(), 4u) << "the next frame draws from the cache";
}

TEST(FrontEndDrawing, ImagesTileAndScrollByTheirTextureOffset) {
  // The scene names an image that does not exist yet. That works because the file is written
  // below, before the first frame draws it.
  Window w(std::string(kCamera) + ", " +
           Sprite("Bg", "[0, 0]",
                  R"("shape": "image", "image": "Textures/halves.png", "size": [4, 2], "textureOffset": [0.5, 0])"));
  // A 2x1 texture: red on the left, blue on the right.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(s, nullptr);
  static_cast<std::uint32_t*>(s->pixels)[0] = 0xFFFF0000u;
  static_cast<std::uint32_t*>(s->pixels)[1] = 0xFF0000FFu;
  std::filesystem::create_directories(w.assets.root() / "Textures");
  ASSERT_EQ(IMG_SavePNG(s, (w.assets.root() / "Textures/halves.png").string().c_str()), 0);
  SDL_FreeSurface(s);
  // At 40 pixels in, the texture coordinate is 40/384 + 0.5, about 0.60, in the blue half. At 344
  // pixels in it is about 1.40, which wraps to 0.40, in the red half.
  const Picture p = w.Frame();
  // The box spans 384 pixels from x 78; scrolled half a texture, its left half shows blue.
  EXPECT_EQ(B(p.at(78 + 40, 480)), 255);
  EXPECT_EQ(R(p.at(78 + 40, 480)), 0);
  EXPECT_EQ(R(p.at(78 + 384 - 40, 480)), 255) << "and the red wraps round to the right";
}

TEST(FrontEndDrawing, AScaledTintedImageKeepsItsTilesAndTintFromFrameToFrame) {
  // From its second frame on the software renderer draws such an image from a copy made at its
  // size and tint: every texel stays where the texture offset puts it, in its tinted colour.
  Window w(
      std::string(kCamera) + ", " +
      Sprite(
          "Bg", "[0.3, 0.2]",
          R"("shape": "image", "image": "Textures/check.png", "size": [4.3, 2.1], "textureOffset": [0.3, 0.1], "color": "#8C9AC8C0")"));
  // A 4x4 texture of red, half-transparent green, blue and faint white texels, diagonal stripes.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(s, nullptr);
  const std::uint32_t colours[] = {0xFFFF0000u, 0x8000FF00u, 0xFF0000FFu, 0x40FFFFFFu};
  // A row of four 32-bit pixels has no padding, so one index can run over the whole surface.
  // Column plus row picks the colour: i = 5 is column 1, row 1, which gives colour 2, blue.
  for (int i = 0; i < 16; ++i) static_cast<std::uint32_t*>(s->pixels)[i] = colours[(i % 4 + i / 4) % 4];
  std::filesystem::create_directories(w.assets.root() / "Textures");
  ASSERT_EQ(IMG_SavePNG(s, (w.assets.root() / "Textures/check.png").string().c_str()), 0);
  SDL_FreeSurface(s);
  // This first frame is thrown away on purpose: the two pictures compared below are the second and
  // third, which come from the copy.
  w.Frame();
  const Picture p = w.Frame(), again = w.Frame();
  EXPECT_EQ(p.rgb, again.rgb) << "made once";
  // The box: 412.8 x 201.6 pixels from (92.4, 360); a texel 103.2 x 50.4; scrolled by 1.2
  // texels across and 0.4 down.
  int checked = 0;
  for (int ty = 0; ty < 5; ++ty)
    for (int tx = 0; tx < 5; ++tx) {
      // The centre of texel (tx, ty) on the screen. The box's left edge is 270 + 0.3 * 96 - 206.4
      // = 92.4, and an offset of 0.3 on four texels is a scroll of 1.2. So tx = 1 lands at 92.4 +
      // 0.3 * 103.2, about x 123, while tx = 0 falls left of the box and is skipped.
      const float x = 92.4f + (tx - 1.2f + 0.5f) * 103.2f, y = 360 + (ty - 0.4f + 0.5f) * 50.4f;
      if (x < 100 || x > 497 || y < 368 || y > 553) continue;  // texels cut by the box's edge
      const std::uint32_t px = p.at(static_cast<int>(x), static_cast<int>(y));
      // The texture repeats after four texels, so tx = 4 shows column 0 again. The sum follows the
      // same diagonal rule that filled the surface.
      const int texel = (tx % 4 + ty % 4) % 4;
      SCOPED_TRACE(std::to_string(tx) + "," + std::to_string(ty) + " " + std::to_string(px));
      const int r = R(px), g = G(px), b = B(px);
      // Indexed in the order of `colours`. The conditions compare channels instead of exact
      // values, because each texel is tinted and then blended with the background: red comes to
      // about 140 * 0.75 + 32 * 0.25 = 113, with green and blue far below.
      const bool looks[] = {r > 90 && r > 3 * g && r > 3 * b,                    // red, tinted
                            g > 70 && g > 2 * r && g > b,                        // green, half through
                            b > 140 && b > 4 * r && b > 4 * g,                   // blue
                            Brightness(px) > Brightness(0x203040u) + 40 && b > r};  // faint white
      EXPECT_TRUE(looks[texel]) << "texel colour " << texel;
      ++checked;
    }
  // Guards against the skip above hiding everything: the columns tx 1 to 4 and the rows ty 1 to 3
  // have their centres well inside the box, which makes 12.
  EXPECT_GE(checked, 12);
}

TEST(FrontEndDrawing, ShapesOffTheScreenCostNoDrawingCalls) {
  // In view: a box, a turned box whose corner reaches in, a line. Out of view: the same, further out.
  const std::string in = Sprite("A", "[0, 0]", R"("color": "#FF0000", "size": [1, 1])") + ", " +
                         Sprite("B", "[3.3, 0], \"rotation\": 45", R"("color": "#00FF00", "size": [1, 1])");
  // The view reaches about 2.8 units to either side and 5 up and down. C at x 9 and E at y 9 are
  // far beyond that, and D, with a radius of 1 at y -7, ends at -6, still below the bottom edge.
  const std::string out = Sprite("C", "[9, 0]", R"("color": "#FF0000", "size": [1, 1])") + ", " +
                          Sprite("D", "[0, -7]", R"("shape": "circle", "color": "#00FF00", "size": [2, 2])") + ", " +
                          Sprite("E", "[-4, 9], \"rotation\": 30", R"("color": "#0000FF", "size": [1, 1])");
  Window both(std::string(kCamera) + ", " + in + ", " + out), inOnly(std::string(kCamera) + ", " + in);
  const Picture a = both.Frame(), b = inOnly.Frame();
  EXPECT_EQ(a.rgb, b.rgb);
  // Turned by 45 degrees, B reaches half its diagonal, about 68 pixels, from its centre at x 270 +
  // 3.3 * 96 = 586.8. An off-screen test on the centre or the unturned box would drop it.
  EXPECT_GT(G(a.at(530, 480)), 200) << "the turned box's corner (from x 519), just in view";
  EXPECT_EQ(both.frontEnd->drawer().lastCalls(), inOnly.frontEnd->drawer().lastCalls())
      << "nothing drawn for what is out of view";
  // C, D and E are in the draw list, one command each, so the equal call counts above show that
  // the drawer itself leaves them out.
  EXPECT_EQ(both.frontEnd->drawer().list().commands().size(), inOnly.frontEnd->drawer().list().commands().size() + 3)
      << "though listed";
}

TEST(FrontEndDrawing, AMissingImageIsReportedOnceAndDrawsNothing) {
  Window w(std::string(kCamera) + ", " + Sprite("Bg", "[0, 0]", R"("shape": "image", "image": "Textures/none.png")"));
  // Captures from here on, so it sees the messages of both frames; the second frame fails on the
  // same image and must not add another.
  engine::LogCapture log;
  const Picture p = w.Frame();
  w.Frame();
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "Image 'Textures/none.png' is not drawn"), 1u);
  EXPECT_EQ(p.at(270, 480), 0x203040u);
}

// A grey PNG of `width` x `height` pixels, all black: its rows compress to almost nothing, so
// a small file may hold a huge image.
std::vector<std::uint8_t> BlackPng(std::uint32_t width, std::uint32_t height) {
  // The eight signature bytes that open a PNG file; the chunks are appended after them.
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // PNG stores its integers with the highest byte first: 12000 is written as 00 00 2E E0.
  const auto be32 = [](std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
  };
  const auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
    be32(png, static_cast<std::uint32_t>(data.size()));
    // Taken after the length is written, because a chunk's checksum covers its type and data but
    // not its length. An index rather than a pointer, since the inserts below may move the buffer.
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    be32(png, static_cast<std::uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
  };
  std::vector<std::uint8_t> header;
  be32(header, width);
  be32(header, height);
  header.insert(header.end(), {8, 0, 0, 0, 0});  // 8-bit grey, no interlace
  chunk("IHDR", header);
  // Zeroed so that zlib uses its own allocators; deflateInit reads those fields.
  z_stream z{};
  deflateInit(&z, 9);
  const std::vector<std::uint8_t> row(width + 1, 0);  // the filter byte, then the pixels
  std::vector<std::uint8_t> data(1 << 16);
  std::vector<std::uint8_t> compressed;
  // Runs one round more than there are rows: the last one has no input and passes Z_FINISH, which
  // writes out what zlib still holds and ends the stream. Feeding the same row again and again
  // keeps memory to one row, where 12000 x 12000 would otherwise need about 144 MB.
  for (std::uint32_t y = 0; y <= height; ++y) {
    z.next_in = const_cast<Bytef*>(row.data());
    z.avail_in = y < height ? static_cast<uInt>(row.size()) : 0;
    // A completely filled output buffer may mean more is waiting, so deflate is called again until
    // it leaves room. Without this, output beyond 64 KB from one call would be cut off.
    do {
      z.next_out = data.data();
      z.avail_out = static_cast<uInt>(data.size());
      deflate(&z, y < height ? Z_NO_FLUSH : Z_FINISH);
      compressed.insert(compressed.end(), data.data(), z.next_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  chunk("IDAT", compressed);
  chunk("IEND", {});
  return png;
}

// Images as content: each row a file under Textures/, drawn in a process that may grow by only
// `memory` bytes (the window made before), so that an image whose decoding would take more
// fails there instead of passing unseen.
TEST(FrontEndDrawing, EachImageCaseIsDrawnOrOneClearErrorWithinItsMemory) {
  if (!testsupport::kMemoryLimits) GTEST_SKIP() << "no memory limit under AddressSanitizer";
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
    std::size_t memory;
    const char* error;  // after "Image 'Textures/x.png' is not drawn: "; nullptr: drawn
  };
  // The cap is tested from both sides and in each direction: 4096 passes, 4097 in width or height
  // fails. The image at the cap gets a larger allowance, as 4096 x 4096 at four bytes a pixel is
  // already 64 MiB.
  const Case cases[] = {
      // 140 KB of file; 1.17 GB once decoded, were it decoded.
      {"12000 x 12000", BlackPng(12000, 12000), 64 * kMiB,
       "12000x12000 pixels, more than the 4096x4096 an image may be"},
      {"one pixel too wide", BlackPng(4097, 1), 64 * kMiB, "4097x1 pixels, more than the 4096x4096 an image may be"},
      {"one pixel too high", BlackPng(1, 4097), 64 * kMiB, "1x4097 pixels, more than the 4096x4096 an image may be"},
      {"4096 x 4096, at the cap", BlackPng(4096, 4096), 256 * kMiB, nullptr},
      {"a BMP named .png",
       {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       64 * kMiB,
       "not a PNG image"},
      {"the signature alone", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, 64 * kMiB, "not a PNG image"},
      {"an empty file", {}, 64 * kMiB, "not a PNG image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh window for each case: all cases use the same image path, so a picture or a reported
    // error remembered from the case before would spoil the next.
    Window w(std::string(kCamera) + ", " +
             Sprite("Bg", "[0, 0]", R"("shape": "image", "image": "Textures/x.png", "size": [4, 4])"));
    w.assets.WriteBytes("Textures/x.png", c.file);
    // The picture and the log exist in the limited process, so the lambda boils them down to text:
    // one word for the centre pixel, then each logged line. Comparing that whole text below also
    // catches an extra or repeated message.
    const testsupport::Limited r = testsupport::RunWithMemoryLimit(c.memory, [&] {
      engine::LogCapture log;
      const Picture p = w.Frame();
      std::string report = p.at(270, 480) == 0x203040u ? "background\n" : "drawn\n";
      for (const engine::LogLine& line : log.Lines()) report += line.text + "\n";
      return report;
    });
    // Checked first and fatally, since the exit code and text say nothing useful about a process
    // that died.
    ASSERT_TRUE(r.exited) << "the frame aborted";
    EXPECT_EQ(r.code, 0);
    if (c.error)
      EXPECT_EQ(r.text, "background\nImage 'Textures/x.png' is not drawn: " + std::string(c.error) + "\n");
    else
      EXPECT_EQ(r.text, "drawn\n") << "black at the centre, nothing logged";
  }
}

// At 20 x 20 units it covers the whole view, so any pixel that is not pure white has been darkened
// by an effect.
constexpr const char* kWhite =
    R"({ "name": "White", "components": [ { "type": "SpriteRenderer", "color": "#FFFFFF", "size": [20, 20] } ] })";
constexpr const char* kVolume = R"({ "name": "GlobalVolume", "components": [ { "type": "PostVolume",
    "profile": { "Vignette": { "intensity": 0.5, "smoothness": 0.3 } } } ] })";

TEST(FrontEndDrawing, TheVignetteDarkensTheEdgeWhileItsVolumeIsActive) {
  Window w(std::string(kWhite) + ", " + kVolume);
  Picture p = w.Frame();
  EXPECT_EQ(p.at(270, 480), 0xFFFFFFu) << "clear in the middle";
  EXPECT_LT(Brightness(p.at(2, 2)), 300) << "dark in the corner";
  EXPECT_LT(Brightness(p.at(2, 480)), Brightness(p.at(120, 480))) << "darker towards the edge";
  w.world->Find("GlobalVolume")->SetActive(false);  // the hot-pixel switch off
  // The same world with its volume switched off: the corner has to return to the full white
  // underneath, not merely get brighter.
  p = w.Frame();
  EXPECT_EQ(p.at(2, 2), 0xFFFFFFu) << "no darkening at the edge";
}

TEST(FrontEndDrawing, RainAndGrainChangeTheFrameFromMomentToMoment) {
  Window w(std::string(kCamera) +
           R"(, { "name": "RainPrefab2D", "components": [ { "type": "Rain2D", "intensity": 0.4 } ] })");
  const Picture a = w.Frame(), b = w.Frame();
  EXPECT_NE(a.rgb, b.rgb) << "the rain falls";
  // Counts the pixels that differ from the plain background, so that a handful of stray pixels
  // cannot pass for rain.
  int streakPixels = 0;
  for (std::uint32_t px : a.rgb) streakPixels += px != 0x203040u;
  EXPECT_GT(streakPixels, 2000);
  w.world->Find("RainPrefab2D")->SetActive(false);  // the weather switch off
  // Both pictures are taken after the switch, so they are compared with each other and not with a
  // rainy frame.
  const Picture c = w.Frame(), d = w.Frame();
  EXPECT_EQ(c.rgb, d.rgb) << "nothing moves";

  // A window of its own, without rain, so that a difference between its frames can come from the
  // grain.
  Window g(std::string(kCamera) + R"(, { "name": "GlobalVolume", "components": [ { "type": "PostVolume",
      "profile": { "FilmGrain": { "intensity": 0.6 } } } ] })");
  const Picture e = g.Frame(), f = g.Frame();
  EXPECT_NE(e.rgb, f.rgb) << "the grain moves";
}

TEST(FrontEndDrawing, ScreenshotsAreTheLastFrame) {
  // A separate folder, because the screenshot path goes into the options before Window has made
  // its own asset folder.
  TempAssets out;
  engine::sdl::FrontEndOptions o;
  o.stopAfter = 0.5;
  o.screenshot = out.root() / "shots" / "last.png";
  Window w(std::string(kCamera) + ", " + Sprite("Red", "[0, 0]", R"("color": "#FF0000")"), 540, 960, o);
  // The fixed frame is left at 0, so Window sets 1/60 s: stopping after 0.5 s gives exactly the 30
  // frames checked below, however fast the machine is.
  EXPECT_EQ(w.frontEnd->Run(), 0);
  EXPECT_NEAR(w.world->time().time, 0.5, 1e-6);
  EXPECT_EQ(w.frontEnd->stats().frames(), 30u);
  const auto shot = Picture::LoadPng(o.screenshot);
  ASSERT_TRUE(shot.has_value()) << "the folder is made for it";
  EXPECT_EQ(shot->width, 540);
  EXPECT_EQ(shot->height, 960);
  EXPECT_EQ(shot->at(270, 480), 0xFF0000u);
  EXPECT_EQ(shot->at(10, 10), 0x203040u);
}

// ---- the loop's events -----------------------------------------------------------------------

// The silent device, counting suspensions.
class SuspendCounter : public engine::SilentAudioDevice {
 public:
  explicit SuspendCounter(std::vector<bool>& calls) : calls_(calls) {}
  void SetSuspended(bool s) override { calls_.push_back(s); }

 private:
  // A reference to the test's own vector: the device itself is handed over to Audio, and the test
  // reads the calls here afterwards.
  std::vector<bool>& calls_;
};

SDL_Event WindowEvent(Uint8 what) {
  // Zeroed, so the fields not set here hold defined values.
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

// A key going down, with `repeat` left at 0 so that it counts as a fresh press; a test that wants
// a held key sets it itself.
SDL_Event Key(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  return e;
}

TEST(FrontEndLoop, MinimisingStopsTimeAndSoundAndResumesWithoutAJump) {
  engine::sdl::FrontEndOptions o;
  o.fixedFrame = -1;  // real time, as a player's window runs
  Window w(kCamera, 540, 960, o);
  std::vector<bool> calls;
  w.world->System<engine::Audio>().SetDevice(std::make_unique<SuspendCounter>(calls));
  FrontEnd& fe = *w.frontEnd;
  EXPECT_NEAR(fe.NextFrameTime(0.5), FrontEnd::kFrameSeconds, 1e-6) << "the first frame counts one frame's time";
  EXPECT_NEAR(fe.NextFrameTime(0.016), 0.016, 1e-6);
  // The cap keeps a stall from reaching the game as one huge step.
  EXPECT_NEAR(fe.NextFrameTime(2.0), FrontEnd::kMaxFrame, 1e-6) << "a long stall is capped";

  // Minimising and hiding both arrive, as they may for one user action. The second must not
  // suspend again, or `calls` would hold two trues, and the single restore must undo both.
  fe.Handle(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
  EXPECT_TRUE(fe.suspended());
  fe.Handle(WindowEvent(SDL_WINDOWEVENT_HIDDEN));
  fe.Handle(WindowEvent(SDL_WINDOWEVENT_RESTORED));
  EXPECT_FALSE(fe.suspended());
  EXPECT_EQ(calls, (std::vector<bool>{true, false})) << "sound held once and let go once";
  EXPECT_NEAR(fe.NextFrameTime(30.0), FrontEnd::kFrameSeconds, 1e-6) << "half a minute away counts one frame";
  EXPECT_NEAR(fe.NextFrameTime(0.02), 0.02, 1e-6) << "then real time again";

  // The application events take the same route as the window ones: into the background suspends,
  // back to the foreground resumes.
  SDL_Event bg{};
  bg.type = SDL_APP_WILLENTERBACKGROUND;  // a phone's home button
  fe.Handle(bg);
  EXPECT_TRUE(fe.suspended());
  bg.type = SDL_APP_DIDENTERFOREGROUND;
  fe.Handle(bg);
  EXPECT_FALSE(fe.suspended());
}

TEST(FrontEndLoop, EscClosesAPopUpFirstAndQuitsOtherwise) {
  bool popUpOpen = true;
  engine::sdl::FrontEndOptions o;
  // Returns whether it took the key. The first call closes the pop-up and returns true; from then
  // on it returns false, which leaves the key to quit.
  o.onBack = [&] {
    if (!popUpOpen) return false;
    popUpOpen = false;
    return true;
  };
  Window w(kCamera, 540, 960, o);
  FrontEnd& fe = *w.frontEnd;
  w.Frame();  // keys reach the game from the first frame on
  fe.Handle(Key(SDLK_ESCAPE));
  EXPECT_FALSE(popUpOpen);
  EXPECT_FALSE(fe.quitRequested()) << "the pop-up closed instead";
  // The game sees the key as well, even though the handler took it.
  EXPECT_TRUE(w.world->input().GetKeyDown(engine::Key::Escape));
  fe.Handle(Key(SDLK_AC_BACK));
  EXPECT_TRUE(fe.quitRequested()) << "with nothing to take it, Esc (a phone's back key) quits";

  // Separate windows for the close button and SDL_QUIT, since the quit request in `fe` is already
  // set and would hide a failure.
  Window closing(kCamera);
  closing.frontEnd->Handle(WindowEvent(SDL_WINDOWEVENT_CLOSE));
  EXPECT_TRUE(closing.frontEnd->quitRequested());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Window quitting(kCamera);
  quitting.frontEnd->Handle(quit);
  EXPECT_TRUE(quitting.frontEnd->quitRequested());
}

// Losing the focus, or going away, is the host's pause request: the game hears Key::Pause in
// the next frame it runs (with the lifts of what was held), and the frame's recorded input has it.
TEST(FrontEndLoop, LosingTheFocusOrGoingAwayAsksThePlayToPause) {
  Window w(kCamera);
  FrontEnd& fe = *w.frontEnd;
  std::vector<std::vector<engine::InputRecord>> recorded;
  // Keeps a copy of the input of each frame run, so recorded.back() is the latest frame's and
  // needs at least one Frame call before it is read.
  fe.SetBeforeFrame([&](float, const std::vector<engine::InputRecord>& input) { recorded.push_back(input); });
  const engine::Input& input = w.world->input();
  fe.Handle(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  EXPECT_FALSE(input.GetKeyDown(engine::Key::Pause)) << "nothing is shown to pause before the first frame";
  w.Frame();
  const auto pausesRecorded = [&] {
    return std::count_if(recorded.back().begin(), recorded.back().end(), [](const engine::InputRecord& r) {
      // A record can hold other kinds of input; get_if gives null for those, and they are not
      // counted.
      const auto* key = std::get_if<engine::Key>(&r);
      return key && *key == engine::Key::Pause;
    });
  };
  for (Uint8 away : {Uint8(SDL_WINDOWEVENT_FOCUS_LOST), Uint8(SDL_WINDOWEVENT_MINIMIZED)}) {
    fe.Handle(WindowEvent(away));
    fe.Handle(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));  // both at once: one request
    // Ends the suspension that minimising started. The pause request outlives it: the key is still
    // down until the next frame has run.
    fe.Handle(WindowEvent(SDL_WINDOWEVENT_RESTORED));
    EXPECT_TRUE(input.GetKeyDown(engine::Key::Pause)) << int(away);
    w.Frame();
    EXPECT_EQ(pausesRecorded(), 1) << int(away);
    EXPECT_FALSE(input.GetKeyDown(engine::Key::Pause)) << "one frame's key";
  }
  fe.RequestPause();  // as a host without those events asks (a browser page hidden)
  EXPECT_TRUE(input.GetKeyDown(engine::Key::Pause));
  w.Frame();
  EXPECT_EQ(pausesRecorded(), 1);
  EXPECT_FALSE(fe.quitRequested());
}

TEST(FrontEndLoop, TheGameEndsTheRunWhenItAsksToQuit) {
  Window w(kCamera);
  int frames = 0;
  w.frontEnd->SetAfterFrame([&] {
    if (++frames == 3) w.world->platform().quitRequested = true;  // its quit question answered yes
    // Turns false at the hundredth frame as a backstop, so that a quit request that is ignored
    // fails the count below instead of running on.
    return frames < 100;
  });
  EXPECT_EQ(w.frontEnd->Run(), 0);
  EXPECT_EQ(frames, 3);
  EXPECT_TRUE(w.frontEnd->quitRequested());
}

TEST(FrontEndLoop, F2TogglesTheDebugOverlay) {
  Window w(kCamera);
  FrontEnd& fe = *w.frontEnd;
  fe.Handle(Key(SDLK_F2));
  EXPECT_TRUE(fe.debugOverlay()) << "the overlay switches before the first frame too";
  EXPECT_FALSE(w.world->input().GetKeyDown(engine::Key::F2)) << "but the game gets no key before it";
  // Switches the overlay off again before the first frame, so the check after that frame also
  // shows that running a frame leaves the setting alone.
  fe.Handle(Key(SDLK_F2));
  w.Frame();
  EXPECT_FALSE(fe.debugOverlay());
  fe.Handle(Key(SDLK_F2));
  EXPECT_TRUE(fe.debugOverlay());
  EXPECT_TRUE(w.world->input().GetKeyDown(engine::Key::F2));
  SDL_Event repeat = Key(SDLK_F2);
  repeat.key.repeat = 1;  // held down: no toggling on the keyboard's repeats
  fe.Handle(repeat);
  EXPECT_TRUE(fe.debugOverlay());
  fe.Handle(Key(SDLK_F2));
  EXPECT_FALSE(fe.debugOverlay());
}

TEST(FrontEndLoop, MouseEventsReachTheUiAndTheGameThroughOnePath) {
  // 600x960: the viewport is 540 wide from x 30. The button's centre is canvas (540, 1520): on a
  // 540x960 screen (scale 0.5) that is (270, 200), window point (300, 200).
  Window w(R"({ "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
      { "name": "Start", "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
          "anchoredPosition": [540, 1520], "sizeDelta": [400, 160] }, { "type": "Image" }, { "type": "Button" } ] } ] },
      { "name": "Game" })",
           600, 960);
  int clicks = 0;
  w.world->Find("Start")->GetComponent<engine::ui::Button>()->onClick.AddListener([&] { ++clicks; });
  auto& touch = w.world->Find("Game")->AddComponent<TouchSurface>();
  w.Frame();
  // Goes through SDL's own queue, so PollEvents is tested too; it must be called before the Frame
  // that is to see the events.
  const auto push = [](Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  };
  push(SDL_MOUSEBUTTONDOWN, 300, 200);
  push(SDL_MOUSEBUTTONUP, 300, 200);
  w.frontEnd->PollEvents();
  w.Frame();
  EXPECT_EQ(clicks, 1) << "down and up on the button: a click";
  // A press that the button takes must not also count as a touch on the game behind it.
  EXPECT_EQ(touch.downs, 0);

  // The button is 160 canvas units high, 80 pixels here, and spans y 160 to 240, so y 700 misses
  // it.
  push(SDL_MOUSEBUTTONDOWN, 300, 700);  // below the button: the game screen
  w.frontEnd->PollEvents();
  w.Frame();
  EXPECT_EQ(touch.downs, 1) << "a touch on the game";
  // No button-up event is pushed for this press. The lift counted below has to come from the front
  // end itself, or the game would think the finger was still down.
  w.frontEnd->Handle(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));  // held while the window goes away
  w.Frame();
  EXPECT_EQ(touch.ups, 1) << "the finger is lifted";
  EXPECT_EQ(clicks, 1);
}

TEST(FrameStatistics, MedianAndNinetyNinthPercentile) {
  using engine::sdl::FrameStats;
  EXPECT_EQ(FrameStats::Median({}), 0);
  EXPECT_EQ(FrameStats::Median({3, 1, 2}), 2);
  // With an even count the median is the mean of the two middle values, (2 + 3) / 2; the unsorted
  // input shows that the order given does not matter.
  EXPECT_EQ(FrameStats::Median({4, 1, 3, 2}), 2.5f);
  std::vector<float> hundred;
  for (int i = 1; i <= 100; ++i) hundred.push_back(float(i));
  // The values fit the nearest rank, 0.99 times the count rounded up: 99 of 100, 1 of 1, and 100
  // of 101, so a single slow frame among 101 does not show in the percentile.
  EXPECT_EQ(FrameStats::Percentile99(hundred), 99);
  EXPECT_EQ(FrameStats::Percentile99({5}), 5);
  hundred.push_back(1000);  // one slow frame in 101
  EXPECT_EQ(FrameStats::Percentile99(hundred), 100);
  FrameStats s;
  // Given in seconds and printed in milliseconds. With two samples the median is their mean, 1.50,
  // and the 99th percentile is the larger one, 2.00.
  s.update = {0.001f, 0.002f};
  s.draw = {0.003f, 0.004f};
  EXPECT_EQ(s.Summary(), "frames 2; update median 1.50 ms, p99 2.00 ms; draw median 3.50 ms, p99 4.00 ms");
}

}  // namespace
