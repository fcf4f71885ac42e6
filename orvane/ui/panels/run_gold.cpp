/*
 * Polls the run's gold count each update and turns its changes into a badge number and short-lived
 * "+1" labels. `shown` is the count last displayed: a rise above it launches labels, a fall below
 * it drops those in flight. Each label enters `flyers` with its start point and start time, and
 * Fly() works out position, scale and colour from the elapsed time alone, so nothing accumulates
 * between frames.
 */
#include "orvane/ui/panels/run_gold.h"

#include <algorithm>
#include <string>

#include "engine/render/camera.h"
#include "engine/scene/types.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "orvane/game/game_layer.h"
#include "orvane/game/game_manager.h"
#include "orvane/game/player.h"

namespace Orvane {
namespace {

constexpr float kLaunchGap = 0.08f;              // between "+1"s of gold taken in one frame
constexpr engine::Vec2 kFallbackStart{0, -360};  // below the badge, canvas units
constexpr engine::Color kInk{1, 0.886f, 0.478f, 1};  // the gold counter's pale gold

// Eases at both ends: 0.25 gives about 0.156, 0.5 gives 0.5, and input outside 0 to 1 is held at
// the nearer end.
float SmoothStep(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

}  // namespace

engine::SceneObject* RunGold::Badge() {
  return badge.Get([this] { return object().Find("Badge"); });
}

engine::ui::Text* RunGold::RunGoldTXT() {
  return runGoldTXT.Get([this]() -> engine::ui::Text* {
    engine::SceneObject* label = object().Find("Badge/RunGoldTXT");
    return label ? label->GetComponent<engine::ui::Text>() : nullptr;
  });
}

// Labels still waiting for their delay are inactive and are left out, so this can return fewer
// entries than `flyers` holds.
std::vector<engine::SceneObject*> RunGold::Flying() const {
  std::vector<engine::SceneObject*> out;
  for (const Flyer& f : flyers)
    if (engine::SceneObject* o = f.label.live(); o && o->activeSelf()) out.push_back(o);
  return out;
}

// The current count is taken as already shown, so gold gained while this component was disabled
// sends no labels when it comes back.
void RunGold::OnEnable() {
  shown = GameManager::Instance().LevelGetGoleNum();
  Show(shown);
}

void RunGold::OnUpdate() {
  const int gold = GameManager::Instance().LevelGetGoleNum();
  if (gold < shown) DropFlyers();  // a new run
  // One update launches at most eight labels, however large the rise. Going from 2 to 5 launches
  // three, at 0, 0.08 and 0.16 s. This must run before `shown` is brought up to date, and after a
  // fall the negative difference launches none.
  for (int i = 0; i < gold - shown && i < 8; ++i) Launch(i * kLaunchGap);
  if (gold != shown) Show(gold);
  shown = gold;
  Fly();
}

// At 0 the badge is hidden and the label keeps its old text, which the next positive count
// replaces as the badge reappears.
void RunGold::Show(int gold) {
  if (engine::SceneObject* b = Badge()) b->SetActive(gold > 0);
  if (engine::ui::Text* label = RunGoldTXT(); label && gold > 0) label->SetText("+" + std::to_string(gold));
}

void RunGold::Launch(double delay) {
  engine::SceneObject& plus = world().CreateObject("Plus", &object());
  engine::ui::RectTransform& rt = engine::ui::RectTransform::Ensure(plus);
  rt.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rt.SetSizeDelta({160, 80});
  const engine::Vec2 from = StartPoint();
  rt.SetAnchoredPosition(from);
  auto& text = plus.AddComponent<engine::ui::Text>();
  text.SetText("+1");
  text.SetFontSize(60);
  text.SetAlignment(engine::ui::TextAlignment::MiddleCenter);
  text.SetColor(kInk);
  plus.SetActive(delay <= 0);
  // The start point is fixed at launch, so a label does not follow the character afterwards, even
  // when its delay has yet to run out.
  flyers.push_back({plus.ref(), from, world().time().time + delay});
}

void RunGold::Fly() {
  const double now = world().time().time;
  std::erase_if(flyers, [&](const Flyer& f) {
    engine::SceneObject* o = f.label.live();
    // A label destroyed elsewhere leaves a dead reference, and its entry is simply erased.
    if (!o) return true;
    const float t = static_cast<float>((now - f.start) / kFlySeconds);
    if (t >= 1) {
      world().Destroy(*o);  // arrived: it is in the count now
      return true;
    }
    if (t < 0) return false;  // not yet left
    o->SetActive(true);
    // A small pop where the gold was taken, then a glide into the badge, fading a little.
    const float e = SmoothStep(t);
    // The target is anchored position (0, 0), so shrinking the start vector is the whole path:
    // from (0, -360), half the flight time gives e = 0.5 and the position (0, -180).
    if (auto* rt = engine::ui::RectTransform::Of(*o)) rt->SetAnchoredPosition(f.from * (1 - e));
    // The scale falls from 1.35 to 1 over the first fifth of the flight, then to 0.75 at the end.
    // Both branches meet at 1 when t is 0.2, so there is no jump.
    const float pop = t < 0.2f ? 1.35f - 0.35f * (t / 0.2f) : 1 - 0.25f * (t - 0.2f) / 0.8f;
    o->transform().SetLocalScale({pop, pop, 1});
    if (auto* text = o->GetComponent<engine::ui::Text>()) text->SetColor({kInk.r, kInk.g, kInk.b, 1 - 0.4f * e});
    return false;
  });
}

// The objects are destroyed before the list is cleared, because without their entries Fly() could
// no longer move or remove them.
void RunGold::DropFlyers() {
  for (const Flyer& f : flyers)
    if (engine::SceneObject* o = f.label.live()) world().Destroy(*o);
  flyers.clear();
}

engine::Vec2 RunGold::StartPoint() {
  const engine::ui::RectTransform* self = engine::ui::RectTransform::Of(object());
  const engine::ui::Canvas* canvas = engine::ui::Canvas::Of(object());
  GameLayer* field = GameManager::Instance().GameLayer();
  RoleLayer* roles = field ? field->RoleLayer() : nullptr;
  const Player* player = roles ? roles->CurPlayer() : nullptr;
  const engine::SceneObject* camera =
      world().FindIf([](const engine::SceneObject& o) { return o.GetComponent<engine::Camera>() != nullptr; });
  if (!self || !canvas || !player || !camera) return kFallbackStart;
  // The character's head through the camera onto the screen, then into the canvas and under
  // this object (an anchored position is measured from the middle of its rectangle).
  const engine::CameraView view = engine::CameraView::Of(camera->GetComponent<engine::Camera>(), canvas->screenSize());
  const engine::Vec3 head = player->transform().position() + engine::Vec3{0, kFlyFromHeight, 0};
  // A higher head needs a smaller screen y, hence the minus sign: at 100 pixels per unit, a head 2
  // units above the view centre lands 200 pixels short of half the screen height.
  const engine::Vec2 screen{view.screen.x * 0.5f + (head.x - view.center.x) * view.pixelsPerUnit,
                            view.screen.y * 0.5f - (head.y - view.center.y) * view.pixelsPerUnit};
  const engine::Vec2 c = canvas->ScreenToCanvas(screen);
  const engine::Vec3 local = object().transform().InverseTransformPoint({c.x, c.y, 0});
  const engine::ui::Rect r = self->rect();
  return {local.x - (r.x + r.width * 0.5f), local.y - (r.y + r.height * 0.5f)};
}

void RunGold::Register(engine::ComponentTypes& types) { types.Register<RunGold>("RunGold"); }

}  // namespace Orvane
