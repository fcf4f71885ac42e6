/*
 * Turns a World into one frame's list of draw commands. Builder's constructor clears the list,
 * finds the camera and fixes the world-to-screen map; Run then walks the scene tree, handing
 * placement and tint from parent to child. Sprites and meshes become commands during the walk and
 * are sorted by order, while labels, shades, rain and volumes are only collected there and added
 * after the sort. The flash, the canvases with their transitions and the debug lines follow.
 * Shapes with points store an index range into the list's shared point array.
 */
#include "engine/draw/draw_frame.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/anim/pose.h"
#include "engine/render/camera.h"
#include "engine/render/debug_draw.h"
#include "engine/render/effects.h"
#include "engine/render/render.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/draw_order.h"
#include "engine/ui/drawn.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/transition.h"

namespace engine {

int RainStreakCount(float intensity) {
  // Written as a negation so that a NaN intensity also gives no rain.
  if (!(intensity > 0)) return 0;
  // Rounding up keeps a very faint rain from being cut down to no streaks at all.
  return static_cast<int>(std::ceil(std::min(intensity, 1.0f) * kMaxRainStreaks));
}

// In pixels per second at the reference screen height: 1500 for intensity 0, 2250 for 0.5, 3000
// from 1 upward. AddRain scales it to the real screen.
float RainFallSpeed(float intensity) { return 1500.0f + 1500.0f * std::clamp(intensity, 0.0f, 1.0f); }

namespace {

constexpr float kRainSlant = -0.15f;             // sideways pixels per pixel of fall (wind from the right)
constexpr float kRainStreakSeconds = 0.03f;      // a streak is the path of this long a moment
constexpr float kWorldUnitsPerFontUnit = 0.1f;   // a world label of fontSize 10 is one unit high

// Well-mixed 32-bit hash of (i, salt); its top bits as a float in [0, 1).
float Hash01(std::uint32_t i, std::uint32_t salt) {
  std::uint32_t h = i * 0x9E3779B1u ^ salt * 0x85EBCA77u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  // Dropping 8 bits leaves 24, which a float holds exactly, so the largest result is
  // 16777215/16777216 and never rounds up to 1.
  return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

Color Tint(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

/// A placement from a translation, a turn (degrees, counter-clockwise) and a scale.
Affine2D Place(Vec2 t, float degrees, Vec2 s) {
  // Points are scaled first, then turned, then moved: with t = (5, 0), 90 degrees and scale (2,
  // 1), the point (1, 0) goes to (2, 0), (0, 2) and ends at (5, 2).
  Affine2D m;
  const float r = degrees * kDegToRad, cs = std::cos(r), sn = std::sin(r);
  m.a = cs * s.x;
  m.b = -sn * s.y;
  m.c = sn * s.x;
  m.d = cs * s.y;
  m.tx = t.x;
  m.ty = t.y;
  m.rotation = degrees;
  m.sx = s.x;
  m.sy = s.y;
  return m;
}

Vec2 At(const Affine2D& m, Vec2 p) { return {m.a * p.x + m.b * p.y + m.tx, m.c * p.x + m.d * p.y + m.ty}; }
float Det(const Affine2D& m) { return m.a * m.d - m.b * m.c; }

/// A box in local units seen on screen: centre, signed size (negative width: mirrored) and
/// clockwise rotation.
struct ScreenBox {
  Vec2 center, size;
  float rotation;
};

// `m` maps local units to screen pixels (y down: an unmirrored map has a negative determinant).
ScreenBox BoxOnScreen(const Affine2D& m, Vec2 offset, float degrees, Vec2 size) {
  const Affine2D k = m * Place(offset, degrees, {1, 1});
  // The columns of the matrix are the images of the local x and y axes, so their lengths are the
  // pixels per local unit along each.
  const float sx = std::hypot(k.a, k.c), sy = std::hypot(k.b, k.d);
  // The y flip of the screen map already makes the determinant negative. A positive one therefore
  // means an odd number of further flips, such as an object scaled by -1 in x.
  const float mirror = Det(k) > 0 ? -1.0f : 1.0f;
  // A mirrored box keeps its turn: the negative width does the flip.
  return {At(k, {0, 0}), {size.x * sx * mirror, size.y * sy}, std::atan2(k.c * mirror, k.a * mirror) / kDegToRad};
}

bool Live(const Component& c) { return c.isActiveAndEnabled() && !c.destroyPending(); }

/// The tint a Selectable on the label's object gives it (white without one).
Color SelectableTint(const SceneObject& o) {
  const ui::Selectable* s = o.GetComponent<ui::Selectable>();
  return s ? s->tint() : Color{};
}

class Builder {
 public:
  Builder(World& world, DrawList& out, const DrawSettings& settings) : world_(world), out_(out) {
    out_.Clear();
    out_.SetScreen(settings.screen);
    // Stops at the first live camera in root order. The effects looked up through CameraEffect,
    // the shake below included, need camera_ set before them.
    for (std::size_t i = 0; i < world.rootCount() && !camera_; ++i) camera_ = FindCamera(*world.root(i));
    const CameraView view = CameraView::Of(camera_, settings.screen);
    // Without a camera the frame is still built, on the default background.
    out_.clearColor = camera_ ? camera_->backgroundColor : Camera::kDefaultBackground;
    // World to screen: scale by pixels per unit, flip y, centre the camera (moved by its shake).
    const Vec2 shake = CameraShake() * (settings.screen.y / DrawSettings::kReferenceScreen.y);
    screenOf_.a = view.pixelsPerUnit;
    screenOf_.d = -view.pixelsPerUnit;
    // A world point lands at half the screen plus its distance from the view centre in pixels.
    // With 100 pixels per unit, centre (1, 2) and an 800 x 600 screen, world (2, 3) gives x = 200
    // + 400 - 100 = 500 and y = -300 + 300 + 200 = 200.
    screenOf_.tx = settings.screen.x * 0.5f - view.center.x * view.pixelsPerUnit + shake.x;
    screenOf_.ty = settings.screen.y * 0.5f + view.center.y * view.pixelsPerUnit + shake.y;
  }

  void Run() {
    const std::size_t worldStart = out_.commands().size();
    for (std::size_t i = 0; i < world_.rootCount(); ++i) Walk(*world_.root(i), screenOf_, Color{});
    // Must come after the whole walk and before the labels: later commands stay out of the sort
    // and keep the place they are added in.
    out_.SortByOrder(worldStart);
    for (const Label& l : labels_) WorldLabel(l);
    for (const Shade& shade : shades_) AddShade(shade);
    for (const Rain2D* rain : rains_) AddRain(*rain);
    for (PostVolume* volume : volumes_) AddVolume(*volume);
    AddFlash();
    Canvases();
    Overlay();
  }

 private:
  // Text met in the walk, with the placement and tint it had there, since both are known only
  // while its parents are being walked. The pointer is borrowed from the scene.
  struct Label {
    const ui::Text* text;
    Affine2D m;
    Color tint;
  };
  struct Shade {
    const ShadeOutside* shade;
    Affine2D m;
  };

  // The camera's own effects, while they are shown.
  template <class T>
  const T* CameraEffect() const {
    // Effects are looked for on the camera's own object only, so without a camera there is neither
    // shake nor flash.
    const T* effect = camera_ ? camera_->GetComponent<T>() : nullptr;
    return effect && effect->visible() && !effect->destroyPending() ? effect : nullptr;
  }
  Vec2 CameraShake() const {
    const ScreenShake* shake = CameraEffect<ScreenShake>();
    return shake ? shake->Offset(world_.time().time) : Vec2{};
  }

  // Depth first, an object's own components before its children. An inactive object hides its
  // whole subtree, whereas a disabled camera is passed over and the search goes on below it.
  static Camera* FindCamera(SceneObject& o) {
    if (!o.activeSelf()) return nullptr;
    for (std::size_t i = 0; i < o.componentCount(); ++i)
      if (auto* c = o.component(i)->As<Camera>(); c && Live(*c)) return c;
    for (std::size_t i = 0; i < o.childCount(); ++i)
      if (Camera* c = FindCamera(*o.child(i))) return c;
    return nullptr;
  }

  // ---- world -----------------------------------------------------------------------------

  void Walk(SceneObject& o, const Affine2D& parent, Color tint) {
    if (!o.activeSelf()) return;
    if (o.GetComponent<ui::Canvas>()) return;  // the canvas and everything on it is the UI's pass
    Affine2D m = parent * o.transform().localPlacement();
    Poses* poses = nullptr;
    // No break here: when several Poses are live on one object, the last one wins.
    for (std::size_t i = 0; i < o.componentCount(); ++i)
      if (auto* p = o.component(i)->As<Poses>(); p && Live(*p)) poses = p;
    if (poses) {
      const Pose& pose = poses->Current();
      // Multiplied on the right, so the pose acts in the object's own space, inside its transform.
      // As m and tint are what the children receive, they move and fade with the pose too.
      m = m * Place(pose.offset, pose.rotation, pose.scale);
      tint = Tint(tint, pose.color);
    }
    for (std::size_t i = 0; i < o.componentCount(); ++i) Draw(*o.component(i), m, tint);
    for (std::size_t i = 0; i < o.childCount(); ++i) {
      SceneObject& child = *o.child(i);
      // A pose can hide direct children by name; skipping the walk drops everything below them as
      // well.
      if (poses && !poses->Shows(child.name())) continue;
      Walk(child, m, tint);
    }
  }

  // The world's drawn kinds, each answered from its type's memo (Component::As), not cast.
  void Draw(Component& c, const Affine2D& m, Color tint) {
    if (!Live(c)) return;
    if (auto* s = c.As<SpriteRenderer>()) return Sprite(*s, m, tint);
    if (auto* mesh = c.As<MeshRenderer>()) return Mesh(*mesh, m, tint);
    if (auto* text = c.As<ui::Text>()) return labels_.push_back({text, m, tint});
    if (auto* rain = c.As<Rain2D>()) return rains_.push_back(rain);
    if (auto* volume = c.As<PostVolume>()) return volumes_.push_back(volume);
    if (auto* shade = c.As<ShadeOutside>()) return shades_.push_back({shade, m});
  }

  void Sprite(SpriteRenderer& s, const Affine2D& m, Color tint) {
    // Null when there is no material; the sprite then falls back to a white tint and a texture
    // scale of 1.
    const Material* mat = s.existingMaterial();
    const Color color = Tint(Tint(s.color, mat ? mat->color : Color{}), tint);
    if (s.shape == SpriteShape::Image) {
      if (s.image.empty() || color.a <= 0) return;
      const ScreenBox box = BoxOnScreen(m, {}, 0, s.size);
      ImageShape img{box.center,        box.size,
                     box.rotation,      out_.AddString(s.image),
                     s.textureOffset(), mat ? mat->mainTextureScale : Vec2{1, 1}};
      // Add returns the new command, and its order has to be set here because Run sorts by it once
      // the walk is over.
      out_.Add(img, color, DrawPass::World).order = s.order;
      return;
    }
    ShapePart part;  // the sprite as a shape; its points stay where they are
    part.shape = s.shape;
    part.size = s.size;
    part.cornerRadius = s.cornerRadius;
    part.lineWidth = s.lineWidth;
    Shape(part, s.points, m, color, s.order);
  }

  void Mesh(MeshRenderer& mesh, const Affine2D& m, Color tint) {
    const Color color = Tint(mesh.color, tint);
    // A mesh without parts is drawn as a single part with default settings and the mesh's size.
    if (mesh.parts.empty()) {
      ShapePart part;
      part.size = mesh.size;
      Shape(part, part.points, m, color, mesh.order);
      return;
    }
    // Part orders are relative to the mesh: order 10 with parts at -1 and 2 gives 9 and 12, so
    // other sprites can fall between the parts.
    for (const ShapePart& p : mesh.parts) Shape(p, p.points, m, Tint(p.color, color), mesh.order + p.order);
  }

  // `points` stands in for p.points (a sprite keeps its own).
  void Shape(const ShapePart& p, const std::vector<Vec2>& points, const Affine2D& m, Color color, int order) {
    if (color.a <= 0) return;
    // Corner radius and line width are single numbers and cannot stretch differently per axis, so
    // they use the geometric mean of the scales: 2 by 8 pixels per unit gives sqrt(16) = 4.
    const float unit = std::sqrt(std::abs(Det(m)));  // pixels per local unit, on average
    switch (p.shape) {
      case SpriteShape::Rect:
      case SpriteShape::RoundedRect: {
        const ScreenBox b = BoxOnScreen(m, p.offset, p.rotation, p.size);
        const float radius = p.shape == SpriteShape::RoundedRect ? p.cornerRadius * unit : 0;
        out_.Add(RectShape{b.center, b.size, b.rotation, radius}, color, DrawPass::World).order = order;
        return;
      }
      case SpriteShape::Circle: {
        const ScreenBox b = BoxOnScreen(m, p.offset, p.rotation, p.size);
        out_.Add(CircleShape{b.center, b.size, b.rotation}, color, DrawPass::World).order = order;
        return;
      }
      case SpriteShape::Polygon:
      case SpriteShape::Line: {
        const bool line = p.shape == SpriteShape::Line;
        // Too few points for a line or an area draws nothing, and returning before the first
        // AddPoint leaves no stray points in the list.
        if (points.size() < (line ? 2u : 3u)) return;
        // Taken before the points go in: the shape finds its outline as `count` points starting at
        // this index, so nothing else may add points in between.
        const auto first = static_cast<std::uint32_t>(out_.points().size());
        for (Vec2 q : points) out_.AddPoint(At(m, q));
        const auto count = static_cast<std::uint32_t>(points.size());
        DrawShape shape =
            line ? DrawShape(LineShape{first, count, p.lineWidth * unit}) : DrawShape(PolygonShape{first, count});
        out_.Add(std::move(shape), color, DrawPass::World).order = order;
        return;
      }
      case SpriteShape::Image: return;  // images are sprites only
    }
  }

  void WorldLabel(const Label& l) {
    if (ui::Canvas::Of(l.text->object())) return;  // under a canvas: drawn with the UI
    const Affine2D m = l.m * Place({}, 0, {kWorldUnitsPerFontUnit, kWorldUnitsPerFontUnit});
    // Length of the label's vertical axis in pixels, so text follows the height scale. At 100
    // pixels per world unit this is 10, and a run of size 10 is 100 pixels high.
    const float pxPerUnit = std::hypot(m.b, m.d);
    const Color tint = Tint(l.tint, SelectableTint(l.text->object()));
    for (const ui::TextRun& run : l.text->layout().runs) {
      const Color color = Tint(run.color, tint);
      const float px = static_cast<float>(run.size) * pxPerUnit;
      // Text of half a pixel or less is skipped; the negated test also catches a NaN size.
      if (run.text.empty() || color.a <= 0 || !(px > 0.5f)) continue;
      out_.Add(TextShape{At(m, run.origin), out_.AddString(run.text), px, TextAlign::BaselineLeft}, color,
               DrawPass::World);
    }
  }

  // ---- effects ---------------------------------------------------------------------------

  void AddRain(const Rain2D& rain) {
    const int n = RainStreakCount(rain.intensity());
    if (n == 0) return;
    const Vec2 screen = out_.screen();
    const float k = screen.y / DrawSettings::kReferenceScreen.y;
    const float speed = RainFallSpeed(rain.intensity()) * k;
    // At full intensity and reference height: 3000 * 0.03 = 90 pixels.
    const float length = speed * kRainStreakSeconds;
    // One full fall: from wholly above the screen, where top is -length, until top reaches the
    // bottom edge. Wrapping over this distance keeps streaks from popping in or out in view.
    const float span = screen.y + length;
    // Streaks drift left by up to 0.15 * span as they fall. Starting some of them that far beyond
    // the right edge keeps the lower right corner from staying dry.
    const float spread = screen.x + std::abs(kRainSlant) * span;
    // Wrapped each hour while still in higher precision, because a float holding a long running
    // time would step too coarsely for motion.
    const auto t = static_cast<float>(std::fmod(world_.time().time, 3600.0));
    const Color color{0.72f, 0.80f, 0.95f, 0.22f + 0.25f * rain.intensity()};
    const float width = (2.0f + rain.intensity() * 1.5f) * k;
    for (int i = 0; i < n; ++i) {
      const auto key = static_cast<std::uint32_t>(i);
      const float v = speed * (0.8f + 0.4f * Hash01(key, 1));  // streaks fall at slightly different speeds
      // The second hash spreads the starting heights, so the streaks do not fall as one row.
      const float top = std::fmod(Hash01(key, 2) * span + v * t, span) - length;
      const float x = Hash01(key, 3) * spread + kRainSlant * (top + length);
      const std::uint32_t first = out_.AddPoint({x, top});
      // The lower end uses the same slant as the drift in x, so a streak lies along its own path.
      out_.AddPoint({x + kRainSlant * length, top + length});
      out_.Add(LineShape{first, 2, width}, color, DrawPass::Effects);
    }
  }

  void AddShade(const Shade& s) {
    if (s.shade->color.a <= 0 || s.shade->points.size() < 3) return;
    const auto first = static_cast<std::uint32_t>(out_.points().size());
    // The outline is in the object's local units and goes through the placement saved during the
    // walk.
    for (Vec2 p : s.shade->points) out_.AddPoint(At(s.m, p));
    out_.Add(ShadeShape{first, static_cast<std::uint32_t>(s.shade->points.size())}, s.shade->color, DrawPass::Effects);
  }

  void AddFlash() {
    const ScreenFlash* flash = CameraEffect<ScreenFlash>();
    if (!flash) return;
    const Color color = flash->At(world_.time().time);
    if (color.a <= 0) return;
    const Vec2 screen = out_.screen();
    out_.Add(RectShape{{screen.x * 0.5f, screen.y * 0.5f}, screen, 0, 0}, color, DrawPass::Effects);
  }

  void AddVolume(PostVolume& volume) {
    const float w = volume.weight();
    if (w <= 0) return;
    Vignette* v = nullptr;
    // An effect counts only when its profile has it, it is active and its intensity is overridden
    // above zero. The volume's weight then scales the intensity alone.
    if (volume.profile().TryGet(v) && v->active && v->intensity.overrideState && v->intensity.value() > 0)
      out_.Add(VignetteShape{v->intensity.value() * w, v->smoothness.value(), v->center.value}, v->color.value,
               DrawPass::Effects);
    FilmGrain* g = nullptr;
    if (volume.profile().TryGet(g) && g->active && g->intensity.overrideState && g->intensity.value() > 0) {
      const auto frame = static_cast<std::uint32_t>(world_.time().frameCount);
      // The seed changes with the frame count, so the grain differs from frame to frame. The
      // multiplier is odd, so distinct 32-bit frame numbers never share a seed.
      out_.Add(FilmGrainShape{g->intensity.value() * w, g->response.value(), frame * 0x9E3779B1u + 1}, Color{},
               DrawPass::Effects);
    }
  }

  // ---- canvases --------------------------------------------------------------------------

  std::vector<const ui::Canvas*> RootCanvases() const {
    std::vector<const ui::Canvas*> out;
    if (const ui::EventSystem* es = world_.FindSystem<ui::EventSystem>()) {
      const std::vector<ui::Canvas*>& top = es->canvases();  // topmost first
      // Walked backwards so that the topmost canvas is added last. The list comes from the event
      // system, so without one no canvas is drawn.
      for (auto it = top.rbegin(); it != top.rend(); ++it)
        if ((*it)->isRoot() && (*it)->isActiveAndEnabled()) out.push_back(*it);
    }
    return out;
  }

  // Canvas units to screen pixels, through a transition's look: scaled about `pivot` (canvas
  // units), faded by its alpha.
  struct UiSpace {
    const ui::Canvas* canvas = nullptr;
    Vec2 pivot{};
    ui::TransitionLook look{};
    Vec2 operator()(Vec2 c) const {
      // Scaling about the pivot leaves the pivot in place: with pivot (100, 100) and scale 0.5,
      // the point (140, 100) moves to (120, 100).
      return canvas->CanvasToScreen(look.scale == 1 ? c : pivot + (c - pivot) * look.scale);
    }
    // For lengths such as radii and text sizes, which scale but do not move: 8 units at canvas
    // factor 2 and look scale 0.5 stay 8 pixels.
    float Pixels(float canvasUnits) const { return canvasUnits * canvas->scaleFactor() * look.scale; }
  };

  // What an element draws (engine/ui/drawn.h), onto the list through a UiSpace.
  class CanvasSink : public ui::DrawnSink {
   public:
    CanvasSink(Builder& b) : b_(b) {}
    // Must be called before Box or Run, since the default space has no canvas to convert with. It
    // is called again for each object or picture item, as space and clip can both change.
    void Set(const UiSpace& space, int clip) {
      space_ = space;
      clip_ = clip;
    }
    void Box(const ui::DrawnBox& box) override {
      Color color = box.color;
      color.a *= space_.look.alpha;
      if (color.a <= 0) return;
      // Three corners are mapped rather than a position and a size, so a turned element keeps its
      // rotation.
      const ScreenBox sb = FromCorners(space_(box.bottomLeft), space_(box.topLeft), space_(box.topRight));
      if (sb.size.x <= 0 || sb.size.y <= 0) return;
      DrawList& out = b_.out_;
      if (!box.sprite.empty())
        out.Add(ImageShape{sb.center, sb.size, sb.rotation, out.AddString(box.sprite), {}, {1, 1}}, color,
                DrawPass::Canvas, clip_);
      else
        out.Add(RectShape{sb.center, sb.size, sb.rotation, space_.Pixels(box.radius)}, color, DrawPass::Canvas, clip_);
    }
    void Run(const ui::DrawnRun& run) override {
      Color color = run.color;
      color.a *= space_.look.alpha;
      const float px = space_.Pixels(run.size);
      if (color.a <= 0 || !(px > 0.5f)) return;
      DrawList& out = b_.out_;
      out.Add(TextShape{space_(run.origin), out.AddString(run.text), px, TextAlign::BaselineLeft}, color,
              DrawPass::Canvas, clip_);
    }

   private:
    Builder& b_;
    UiSpace space_;
    int clip_ = -1;
  };

  // A box on screen from three of its corners.
  static ScreenBox FromCorners(Vec2 bl, Vec2 tl, Vec2 tr) {
    // The centre is the middle of the diagonal from bottom left to top right. Corners (10, 50),
    // (10, 20) and (110, 20) give centre (60, 35), size 100 x 30 and no turn.
    const Vec2 top = tr - tl, side = bl - tl;
    return {{(bl.x + tr.x) * 0.5f, (bl.y + tr.y) * 0.5f},
            {std::hypot(top.x, top.y), std::hypot(side.x, side.y)},
            std::atan2(top.y, top.x) / kDegToRad};
  }

  int Clip(const UiSpace& space, const std::optional<ui::Rect>& clip) {
    if (!clip) return -1;
    // Canvas y runs up and screen y down, so the top left corner is at y + height here and becomes
    // the origin of the screen rectangle.
    const Vec2 a = space({clip->x, clip->y + clip->height});
    const Vec2 b = space({clip->x + clip->width, clip->y});
    const ScreenRect r{a.x, a.y, b.x - a.x, b.y - a.y};
    // Neighbours in draw order often share a clip, so the last one is reused when equal. Only the
    // last is compared; an equal one further back is added again.
    if (!out_.clips().empty() && out_.clips().back() == r) return static_cast<int>(out_.clips().size() - 1);
    return out_.AddClip(r);
  }

  // The space an object draws in: its canvas's, through the running In transition nearest above it.
  UiSpace SpaceOf(const ui::Canvas& canvas, const SceneObject& o, const ui::Transitions* transitions) const {
    UiSpace space{&canvas};
    if (!transitions || transitions->running().empty()) return space;
    // Climbs from the object itself to its ancestors and stops at the first with a running
    // transition, so transitions further out do not add to it.
    for (const SceneObject* at = &o; at; at = at->parent())
      for (const ui::Transitions::Running& r : transitions->running())
        if (r.element.get() == at) {
          if (const ui::RectTransform* rt = ui::RectTransform::Of(*at)) {
            const ui::Rect w = rt->worldRect();
            space.pivot = {w.x + w.width * 0.5f, w.y + w.height * 0.5f};
          }
          // Uses unscaled time, so transitions do not follow the world's time scale.
          space.look = ui::Transitions::LookOf(r, world_.time().unscaledTime);
          return space;
        }
    return space;
  }

  void Canvases() {
    const ui::Transitions* transitions = world_.FindSystem<ui::Transitions>();
    const double unscaled = world_.time().unscaledTime;
    CanvasSink sink(*this);
    for (const ui::Canvas* canvas : RootCanvases()) {
      ui::VisitInDrawOrder(*canvas, [&](const SceneObject& o, const std::optional<ui::Rect>& clip) {
        const UiSpace space = SpaceOf(*canvas, o, transitions);
        sink.Set(space, Clip(space, clip));
        ui::ForEachDrawn(o, unscaled, sink);
      });
      // Done inside the loop, so a canvas's fading pictures cover its own elements but come before
      // the canvases above it.
      if (transitions) Pictures(*canvas, *transitions, sink);
    }
  }

  // The pictures of elements gone from `canvas`, over everything else on it.
  void Pictures(const ui::Canvas& canvas, const ui::Transitions& transitions, CanvasSink& sink) {
    for (const ui::Transitions::Fading& f : transitions.fading()) {
      if (f.canvas.get() != &canvas) continue;
      const UiSpace space{&canvas, f.pivot, ui::Transitions::LookOf(f, world_.time().unscaledTime)};
      // Items use the same fields for both kinds: size is a run's text size or a box's corner
      // radius, and text is the words or the sprite's name.
      for (const ui::Picture::Item& item : f.picture.items) {
        sink.Set(space, Clip(space, item.clip));
        if (item.run)
          sink.Run({item.a, item.size, item.color, item.text});
        else
          sink.Box({item.a, item.b, item.c, item.size, item.color, item.text});
      }
    }
  }

  // ---- overlay ---------------------------------------------------------------------------

  void Overlay() {
    DebugDraw* debug = world_.FindSystem<DebugDraw>();
    if (!debug || !debug->enabled) return;
    // The drawers have to be asked first, as their segments are what Take returns below.
    for (std::size_t i = 0; i < world_.rootCount(); ++i) AskDrawers(*world_.root(i), *debug);
    // One pixel per 960 of screen height, but never thinner than one: 1920 gives 2 and 720 gives
    // 1.
    const float width = std::max(1.0f, out_.screen().y / 960.0f);
    for (const DebugDraw::Segment& s : debug->Take()) {
      // Segment ends are added without a transform, so they must already be in screen pixels.
      const std::uint32_t first = out_.AddPoint(s.a);
      out_.AddPoint(s.b);
      out_.Add(LineShape{first, 2, width}, s.color, DrawPass::Overlay);
    }
  }

  // Unlike Walk, this also goes into canvases, so components on UI objects can draw debug lines
  // too.
  static void AskDrawers(SceneObject& o, DebugDraw& debug) {
    if (!o.activeSelf()) return;
    for (std::size_t i = 0; i < o.componentCount(); ++i)
      if (auto* d = o.component(i)->As<DebugDrawer>(); d && Live(*o.component(i))) d->OnDrawDebug(debug);
    for (std::size_t i = 0; i < o.childCount(); ++i) AskDrawers(*o.child(i), debug);
  }

  World& world_;
  DrawList& out_;
  Camera* camera_ = nullptr;
  Affine2D screenOf_;
  std::vector<Label> labels_;
  std::vector<Shade> shades_;
  std::vector<const Rain2D*> rains_;
  std::vector<PostVolume*> volumes_;
};

}  // namespace

// The Builder lives for this call only, so the component pointers it gathers are not held after
// the frame is built.
void BuildDrawList(World& world, DrawList& out, const DrawSettings& settings) { Builder(world, out, settings).Run(); }

}  // namespace engine
