#pragma once
// Drawing as data: what one frame shows, built from the World (engine/draw/draw_frame.h) and
// consumed by a backend.
//
//   engine::DrawList list;
//   engine::BuildDrawList(world, list);           // after World::Frame; a backend draws it
//   for (const engine::DrawCommand& c : list.commands()) ...
//
// Coordinates are screen pixels (the size the backend reports in the settings; headless the
// 1080x1920 portrait reference), origin top left, y down; rotations are degrees, clockwise on
// screen. Commands
// come in drawing order, pass by pass:
//   World    sprites, meshes and world text through the camera (engine/render/camera.h), sorted by
//            sorting order, ties in tree order; animator poses applied (engine/anim/pose.h);
//   Effects  the shade outside lit areas, rain streaks, the vignette, film grain, then the
//            camera's flash (engine/render/effects.h);
//   Canvas   the UI;
//   Overlay  debug lines.
// Colours are straight (not premultiplied) alpha. Building reads the scene and changes nothing
// in it but the poses' blend bookkeeping; a headless run never builds one.
//
// The screen effects: a visible ShadeOutside darkens the screen outside its polygon; a visible
// Rain2D of intensity i > 0 falls as RainStreakCount(i) lines whose speed grows with i (sizes and
// speeds scale with the screen's height over 1920); a visible PostVolume (weight w) draws its
// Vignette while that override is active and its intensity in force is above 0 (strength
// intensity x w), and its FilmGrain the same way, with a seed that changes every frame; the
// camera's ScreenFlash lays its colour over them all while it lasts. The camera's ScreenShake
// moves the world pass only.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/base/math.h"

namespace engine {

/// An axis-aligned rectangle in screen pixels.
struct ScreenRect {
  float x = 0, y = 0, w = 0, h = 0;
  bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
  friend constexpr bool operator==(ScreenRect, ScreenRect) = default;
};

enum class DrawPass : std::uint8_t { World, Effects, Canvas, Overlay };

/// A rectangle `size` centred on `center`, turned by `rotation`; corners rounded by `radius`
/// (0: square).
struct RectShape {
  Vec2 center, size;
  float rotation = 0;
  float radius = 0;
};
/// An ellipse filling the box.
struct CircleShape {
  Vec2 center, size;
  float rotation = 0;
};
/// A filled simple polygon through points()[first, first + count).
struct PolygonShape {
  std::uint32_t first = 0, count = 0;
};
/// A polyline through points()[first, first + count), `width` pixels wide.
struct LineShape {
  std::uint32_t first = 0, count = 0;
  float width = 1;
};
/// The texture at resource path string(texture) on the box. Texture coordinates run from
/// `uvOffset` at the top-left corner over `uvScale` texture widths and heights: an offset or a
/// scale above 1 tiles the texture.
struct ImageShape {
  Vec2 center, size;
  float rotation = 0;
  std::uint32_t texture = 0;
  Vec2 uvOffset{}, uvScale{1, 1};
};
enum class TextAlign : std::uint8_t { TopLeft, Center, BaselineLeft };
/// One run of text of one size and colour on one line, `fontSize` pixels high (the font's em).
/// `position` is, by `align`, the top-left corner of the line, its middle, or the left end of
/// its baseline.
struct TextShape {
  Vec2 position;
  std::uint32_t text = 0;
  float fontSize = 14;
  TextAlign align = TextAlign::TopLeft;
};
/// The darkened edge: clear inside an ellipse around `center` (in screen fractions), darkest
/// at the corners; a larger intensity reaches further in, a larger smoothness fades more softly.
struct VignetteShape {
  float intensity = 0, smoothness = 0.2f;
  Vec2 center{0.5f, 0.5f};
};
/// Animated noise over the whole screen; `seed` differs from frame to frame.
struct FilmGrainShape {
  float intensity = 0, response = 0.8f;
  std::uint32_t seed = 0;
};

/// The screen darkened in the command's colour everywhere but inside the convex polygon through
/// points()[first, first + count) (which may reach past the screen's edges).
struct ShadeShape {
  std::uint32_t first = 0, count = 0;
};

using DrawShape = std::variant<RectShape, CircleShape, PolygonShape, LineShape, ImageShape, TextShape, VignetteShape,
                               FilmGrainShape, ShadeShape>;

struct DrawCommand {
  DrawShape shape;
  Color color{};
  DrawPass pass = DrawPass::World;
  int clip = -1;  // index into clips(); -1: the whole screen
  int order = 0;  // world pass: the sorting order it was drawn with
};

class DrawList {
 public:
  /// Empties the list for the next frame (keeps its storage).
  void Clear();

  const std::vector<DrawCommand>& commands() const { return commands_; }
  const std::vector<Vec2>& points() const { return points_; }
  const std::vector<ScreenRect>& clips() const { return clips_; }
  const std::string& string(std::uint32_t index) const { return strings_[index]; }
  Vec2 screen() const { return screen_; }
  void SetScreen(Vec2 size) { screen_ = size; }
  /// What the frame is cleared to before the first command (the camera's background).
  Color clearColor{0, 0, 0, 1};

  // Building.
  DrawCommand& Add(DrawShape shape, Color color, DrawPass pass, int clip = -1);
  std::uint32_t AddPoint(Vec2 p);
  std::uint32_t AddString(std::string_view s);
  int AddClip(ScreenRect r);
  /// Stable-sorts the commands from `first` on by their order.
  void SortByOrder(std::size_t first);

  /// The commands holding shape T, in order (tests and tools).
  template <class T>
  std::vector<const DrawCommand*> All(DrawPass pass) const {
    std::vector<const DrawCommand*> out;
    for (const DrawCommand& c : commands_)
      if (c.pass == pass && std::holds_alternative<T>(c.shape)) out.push_back(&c);
    return out;
  }

 private:
  std::vector<DrawCommand> commands_;
  std::vector<Vec2> points_;
  std::vector<ScreenRect> clips_;
  std::vector<std::string> strings_;  // slots reused from frame to frame
  std::uint32_t stringCount_ = 0;
  Vec2 screen_{1080, 1920};
};

}  // namespace engine
