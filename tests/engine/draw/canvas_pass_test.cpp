// The draw list's canvas and overlay passes: what the UI shows, asserted on the list.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/draw/draw_frame.h"
#include "engine/render/debug_draw.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "engine/ui/transition.h"
#include "engine/ui/ui_types.h"
#include "tests/support/temp_assets.h"

namespace {

using engine::DrawCommand;
using engine::DrawList;
using engine::DrawPass;
using engine::ImageShape;
using engine::LineShape;
using engine::RectShape;
using engine::TextShape;
using engine::Vec2;

// One step at 60 frames a second; the transition tests count on 12 of these making 0.2 s.
constexpr float kFrame = 1.0f / 60.0f;

// A canvas at the reference size (headless: 1080x1920 canvas units are 1080x1920 pixels; canvas
// y runs up, screen y down) with `children` under it.
struct Ui {
  // Declared before the World, and so destroyed after it, since members are destroyed in reverse
  // order.
  testsupport::TempAssets assets;
  std::unique_ptr<engine::World> world;
  // The command pointers handed out by the helpers lead into this list, so it has to outlive them.
  // Build fills the same list again: copy what must be compared across two builds.
  DrawList list;

  // Both arguments are pasted into the JSON as they are. Several children need commas between
  // them, and moreRoots must begin with a comma because it follows the Canvas object.
  explicit Ui(const std::string& children, const std::string& moreRoots = {}) {
    assets.Write(
        "Scenes/S.scene", R"({ "roots": [ { "name": "Canvas", "tag": "Canvas", "components": [ { "type": "Canvas" } ],
        "children": [ )" + children +
                              " ] } " + moreRoots + " ] }");
    world = std::make_unique<engine::World>(engine::WorldOptions{.assetRoots = {assets.root()}});
    // The scene names UI components such as Canvas, so their types must be known before LoadScene
    // reads it.
    engine::ui::RegisterTypes(world->types());
    // An EXPECT, because an ASSERT returns from the function on failure and cannot be used in a
    // constructor.
    EXPECT_TRUE(world->LoadScene("Scenes/S"));
    world->Frame(kFrame);
  }
  const DrawList& Build() {
    engine::BuildDrawList(*world, list);
    return list;
  }
  // The path starts below the Canvas, with slashes for deeper elements, as in "Popup/Button".
  engine::SceneObject& Find(std::string_view path) {
    engine::SceneObject* o = world->Find("Canvas")->Find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  // Builds the list anew on each call and picks out just the plain rectangles of the canvas pass;
  // text runs and images with a sprite are other shapes and are not counted.
  std::vector<const DrawCommand*> Canvas() { return Build().All<RectShape>(DrawPass::Canvas); }
};

// An element of `size` centred at canvas (x, y).
std::string Element(const std::string& name, Vec2 at, Vec2 size, const std::string& components,
                    const std::string& children = "") {
  // Both anchors are the parent's lower left corner, so a nested element's position counts from
  // there and not from the canvas. Front at (100, 200) in Back, whose corner is at (40, 60), ends
  // up at canvas (140, 260). The components and children are raw JSON, to be separated by commas.
  return R"({ "name": ")" + name +
         R"(", "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [)" +
         std::to_string(at.x) + ", " + std::to_string(at.y) + R"(], "sizeDelta": [)" + std::to_string(size.x) + ", " +
         std::to_string(size.y) + "] }" + (components.empty() ? "" : ", " + components) + R"( ], "children": [ )" +
         children + " ] }";
}

// The tolerance is a hundredth of a pixel, enough for float rounding in the layout.
void ExpectNear(Vec2 got, Vec2 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-2) << what;
  EXPECT_NEAR(got.y, want.y, 1e-2) << what;
}

TEST(CanvasPass, ImagesInTreeOrderAboveTheWorldAndItsEffects) {
  Ui ui(Element("Back", {540, 960}, {1000, 1800}, R"({ "type": "Image", "color": "#202040", "cornerRadius": 24 })",
                Element("Front", {100, 200}, {200, 100}, R"({ "type": "Image", "color": "#FF000080" })")) +
            ", " + Element("Icon", {540, 1800}, {64, 64}, R"({ "type": "Image", "sprite": "UI/Gold" })"),
        R"(, { "name": "Sky", "components": [ { "type": "SpriteRenderer", "order": 99 } ] },
           { "name": "RainPrefab2D", "components": [ { "type": "Rain2D", "intensity": 0.13 } ] })");
  const DrawList& l = ui.Build();
  ASSERT_GE(l.commands().size(), 4u);
  // The sprite has order 99 and still comes first: its order counts within the world pass and
  // cannot lift it above the UI.
  EXPECT_EQ(l.commands().front().pass, DrawPass::World);
  // Positions are counted from the end, because the last three commands are the UI's and the
  // number of commands the rain makes is not fixed by this test.
  const std::size_t n = l.commands().size();
  EXPECT_EQ(l.commands()[n - 4].pass, DrawPass::Effects) << "the rain, under the UI";
  const auto& back = std::get<RectShape>(l.commands()[n - 3].shape);
  ExpectNear(back.center, {540, 960}, "canvas y up, screen y down");
  ExpectNear(back.size, {1000, 1800}, "one canvas unit a pixel");
  EXPECT_NEAR(back.radius, 24, 1e-3);
  const auto& front = std::get<RectShape>(l.commands()[n - 2].shape);
  // Back's lower left corner is at canvas (540 - 500, 960 - 900) = (40, 60). Adding (100, 200)
  // gives (140, 260), which is (140, 1660) on screen once y is turned over.
  ExpectNear(front.center, {540 - 500 + 100, 1920 - (60 + 200)}, "a child placed in its parent's rectangle");
  EXPECT_NEAR(l.commands()[n - 2].color.a, 0x80 / 255.0f, 1e-3);
  // With a sprite the element is drawn as an ImageShape, without one as a RectShape. The texture
  // is kept as a handle that the list turns back into a string.
  const auto& icon = std::get<ImageShape>(l.commands()[n - 1].shape);
  EXPECT_EQ(l.string(icon.texture), "UI/Gold") << "a sprite by resource path";
  ExpectNear(icon.center, {540, 120}, "near the top of the screen");
}

TEST(CanvasPass, TheUiFollowsTheScreenSizeTheBackendReports) {
  Ui ui(Element("Box", {540, 960}, {200, 200}, R"({ "type": "Image" })"));
  // The size is given twice: the platform's is there for the World when it runs a frame, and the
  // one in the options below is for building the list. They must agree.
  ui.world->platform().screen = {540, 960};  // a window half the reference size
  ui.world->Frame(kFrame);
  engine::BuildDrawList(*ui.world, ui.list, {.screen = {540, 960}});
  const auto rects = ui.list.All<RectShape>(DrawPass::Canvas);
  ASSERT_EQ(rects.size(), 1u);
  // At half the reference width and height the scale is 0.5, so the centre (540, 960) goes to
  // (270, 480) and 200 units become 100 pixels.
  ExpectNear(std::get<RectShape>(rects[0]->shape).center, {270, 480}, "scaled by the canvas");
  ExpectNear(std::get<RectShape>(rects[0]->shape).size, {100, 100}, "half the size");
}

TEST(CanvasPass, ButtonLooksNormalPressedAndNotInteractable) {
  Ui ui(Element(
      "Start", {540, 400}, {400, 160},
      R"({ "type": "Image", "color": "#FFD040" }, { "type": "Button", "normalColor": "#FFFFFF", "pressedColor": "#808080", "disabledColor": "#FFFFFF40" })"));
  // The element has one rectangle, whose colour already includes the button's tint. The empty case
  // returns a default colour so that a failed count does not go on to index an empty vector.
  const auto look = [&] {
    auto rects = ui.Canvas();
    EXPECT_EQ(rects.size(), 1u);
    return rects.empty() ? engine::Color{} : rects[0]->color;
  };
  EXPECT_EQ(look(), (engine::Color{1, 0xD0 / 255.0f, 0x40 / 255.0f, 1})) << "normal: the image's own colour";
  // Pointer positions are in screen pixels with y down, so the button at canvas y 400 is pressed
  // at 1920 - 400 = 1520. The event waits in the queue until the next Frame.
  ui.world->input().QueuePointer({engine::PointerPhase::Down, {540, 1920 - 400}});
  ui.world->Frame(kFrame);
  // The tint is multiplied with the image's colour: 0xD0 / 255 is about 0.816 and 0x80 / 255 about
  // 0.502, which makes green about 0.409.
  EXPECT_NEAR(look().g, 0xD0 / 255.0f * 0x80 / 255.0f, 1e-3) << "pressed: darker";
  ui.world->input().QueuePointer({engine::PointerPhase::Up, {540, 1920 - 400}});
  ui.world->Frame(kFrame);
  // The pointer was let go first, so the pressed tint is out of the way. No frame is run after
  // this call: the new look must show in the very next build.
  ui.Find("Start").GetComponent<engine::ui::Button>()->SetInteractable(false);
  EXPECT_NEAR(look().a, 0x40 / 255.0f, 1e-3) << "not interactable: faded";
}

TEST(CanvasPass, TextRunsAtTheirBaselines) {
  Ui ui(Element(
      "Gold", {540, 960}, {600, 100},
      R"({ "type": "Text", "text": "Gold <color=#FFD700><size=60>99</size></color>", "fontSize": 40, "color": "#FFFFFF" })"));
  const DrawList& l = ui.Build();
  const auto runs = l.All<TextShape>(DrawPass::Canvas);
  // The text is cut where the colour and size change, and the tags themselves are not drawn. The
  // space before the tag belongs to the first run.
  ASSERT_EQ(runs.size(), 2u);
  const auto& a = std::get<TextShape>(runs[0]->shape);
  const auto& b = std::get<TextShape>(runs[1]->shape);
  EXPECT_EQ(l.string(a.text), "Gold ");
  EXPECT_EQ(l.string(b.text), "99");
  EXPECT_EQ(a.fontSize, 40);
  EXPECT_EQ(b.fontSize, 60);
  EXPECT_EQ(runs[1]->color, (engine::Color{1, 0xD7 / 255.0f, 0, 1}));
  EXPECT_EQ(a.align, engine::TextAlign::BaselineLeft);
  EXPECT_EQ(a.position.y, b.position.y) << "one line, one baseline";
  // Headless metrics: "Gold " is 5 x 20 wide, "99" 2 x 30: 160 in all, centred on x 540.
  EXPECT_NEAR(a.position.x, 540 - 80, 1e-3);
  // The second run starts where the first ends: 460 plus the 100 that "Gold " takes up, so 560.
  EXPECT_NEAR(b.position.x, 540 - 80 + 100, 1e-3);
}

TEST(CanvasPass, MasksClipTheirChildren) {
  // The mask's image is nearly transparent but not fully, so it still makes a command of its own
  // and is the first of the three rectangles.
  Ui ui(Element("View", {540, 960}, {400, 300}, R"({ "type": "Image", "color": "#00000005" }, { "type": "Mask" })",
                Element("Item", {200, 300}, {100, 100}, R"({ "type": "Image" })")) +
        ", " + Element("Outside", {100, 100}, {50, 50}, R"({ "type": "Image" })"));
  const DrawList& l = ui.Build();
  const auto rects = l.All<RectShape>(DrawPass::Canvas);
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[0]->clip, -1) << "the mask's own image is not clipped by itself";
  // A clip is an index into the list's clips, with -1 for none. This must be an ASSERT, as -1 cast
  // to size_t on the next line would index far outside the list.
  ASSERT_GE(rects[1]->clip, 0);
  // The mask is 400 by 300 around (540, 960), so its left edge is at 540 - 200 = 340 and its top
  // at 960 - 150 = 810.
  EXPECT_EQ(l.clips()[static_cast<std::size_t>(rects[1]->clip)], (engine::ScreenRect{340, 810, 400, 300}))
      << "the mask's rectangle on screen";
  EXPECT_EQ(rects[2]->clip, -1) << "a sibling of the mask is not clipped";
}

TEST(CanvasPass, TogglesAndSlidersShowThroughTheirParts) {
  Ui ui(
      Element("Music", {200, 200}, {100, 100},
              R"({ "type": "Image" }, { "type": "Toggle", "isOn": true, "graphic": "Check" })",
              Element("Check", {50, 50}, {60, 60}, R"({ "type": "Image", "color": "#00FF00" })")) +
      ", " +
      Element(
          "Bar", {540, 600}, {800, 40},
          R"({ "type": "Slider", "value": 0.25, "fillRect": "Fill", "interactable": false })",
          R"({ "name": "Fill", "components": [ { "type": "RectTransform", "sizeDelta": [0, 0] }, { "type": "Image", "color": "#FF0000" } ] })"));
  // The checkmark is the one element in pure green, so counting by colour finds it without relying
  // on its place in the list.
  const auto green = [&] {
    int n = 0;
    for (const DrawCommand* c : ui.Canvas()) n += c->color == engine::Color{0, 1, 0, 1};
    return n;
  };
  EXPECT_EQ(green(), 1) << "on: the checkmark shows";
  ui.Find("Music").GetComponent<engine::ui::Toggle>()->SetIsOn(false);
  ui.world->Frame(kFrame);
  EXPECT_EQ(green(), 0) << "off: it is gone";

  // Looks the fill up by its red colour on each call, so it sees the state after the latest frame.
  // If no fill is drawn it records a failure and returns an empty shape.
  const auto fill = [&] {
    for (const DrawCommand* c : ui.Canvas())
      if (c->color == engine::Color{1, 0, 0, 1}) return std::get<RectShape>(c->shape);
    ADD_FAILURE() << "no fill";
    return RectShape{};
  };
  EXPECT_NEAR(fill().size.x, 200, 1e-2) << "a quarter of the bar";
  // The bar is 800 wide around x 540, so it begins at 140. A fill of 0.25 * 800 = 200 from there
  // has its centre at 240.
  EXPECT_NEAR(fill().center.x, 140 + 100, 1e-2) << "from its left end";
  // The slider is marked as not interactable, yet setting the value from code still moves the
  // fill.
  ui.Find("Bar").GetComponent<engine::ui::Slider>()->SetValue(1);
  ui.world->Frame(kFrame);
  EXPECT_NEAR(fill().size.x, 800, 1e-2);
}

TEST(CanvasPass, TheFocusedFieldsCaretBlinks) {
  Ui ui(Element(
      "Level", {540, 960}, {400, 100},
      R"({ "type": "Image" }, { "type": "InputField", "contentType": "integerNumber" })",
      R"({ "name": "Text", "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
                     { "type": "Text", "fontSize": 40, "color": "#102030", "alignment": "middleLeft" } ] })"));
  // The caret is a rectangle in the text's colour. The digits share that colour but are text runs,
  // which Canvas() leaves out, so this counts carets alone.
  const auto carets = [&] {
    int n = 0;
    for (const DrawCommand* c : ui.Canvas())
      n += c->color == engine::Color{0x10 / 255.0f, 0x20 / 255.0f, 0x30 / 255.0f, 1};
    return n;
  };
  EXPECT_EQ(carets(), 0) << "no caret without the focus";
  auto* field = ui.Find("Level").GetComponent<engine::ui::InputField>();
  field->Focus();
  field->Type("42");
  // Real time decides the blink: on in the first 0.53 s of each 1.06 s.
  const double t = ui.world->time().unscaledTime;
  const double phase = std::fmod(t, 1.06);
  // Moves the clock into the visible part of the blink. A phase below 0.5 plus 0.01 is still under
  // 0.53; from a later one, say 0.8, a step of 0.27 lands 0.01 into the next period.
  ui.world->Frame(static_cast<float>(phase < 0.5 ? 0.01 : 1.06 - phase + 0.01));
  ASSERT_EQ(carets(), 1) << "on";
  const auto caret = [&] {
    for (const DrawCommand* c : ui.Canvas())
      if (c->color.r == 0x10 / 255.0f) return std::get<RectShape>(c->shape);
    return RectShape{};
  };
  // The field's left edge is at 540 - 200 = 340. Two digits of 20 each, half the font size, put
  // the caret's left edge at 380, and its centre half a caret further.
  EXPECT_NEAR(caret().center.x, 340 + 2 * 20 + engine::ui::InputField::kCaretWidth / 2, 1e-2) << "after the two digits";
  // After the first frame the phase was about 0.017, then about 0.027. Adding 0.6 gives about
  // 0.627, between 0.53 and 1.06, where the caret is hidden.
  ui.world->Frame(0.6f);
  EXPECT_EQ(carets(), 0) << "off half a second later";
  field->Unfocus();
  // Another 0.5 s takes the phase past 1.06 to about 0.067, where a focused field would show its
  // caret. Finding none is therefore due to the lost focus and not to the blink.
  ui.world->Frame(0.5f);
  EXPECT_EQ(carets(), 0);
}

// A debug drawer standing in for a level tool.
class Crosshair : public engine::Component, public engine::DebugDrawer {
 public:
  void OnDrawDebug(engine::DebugDraw& d) override { d.Line({0, 960}, {1080, 960}, {1, 0, 0, 1}); }
};

TEST(OverlayPass, TheDebugDrawersLinesOverEverythingWhileTheOverlayIsOn) {
  Ui ui(Element("Start", {540, 400}, {400, 160}, R"({ "type": "Image" }, { "type": "Button" })"));
  ui.world->Find("Canvas")->AddComponent<Crosshair>();
  EXPECT_TRUE(ui.Build().All<LineShape>(DrawPass::Overlay).empty()) << "off by default";
  ui.world->System<engine::DebugDraw>().enabled = true;  // F2
  // No frame is run after the overlay is switched on: the drawers are asked for their lines when
  // the list is built.
  const DrawList& l = ui.Build();
  const auto lines = l.All<LineShape>(DrawPass::Overlay);
  ASSERT_EQ(lines.size(), 1u) << "the drawer's line; touch areas are a drawer's business";
  EXPECT_EQ(lines[0]->color, (engine::Color{1, 0, 0, 1}));
  // A line does not carry its points. It holds the index of its first one in an array that belongs
  // to the list.
  ExpectNear(l.points()[std::get<LineShape>(lines[0]->shape).first], {0, 960}, "from");
  EXPECT_EQ(l.commands().back().pass, DrawPass::Overlay) << "over everything";
}

namespace transitions {

using engine::ui::Transitions;

// A pop-up at the middle of the screen: a card with a label and a button.
std::string Popup() {
  // The positions of the label and the button count from the card's lower left corner, which is at
  // canvas (140, 660). The button's centre is thus at canvas (540, 810).
  return Element(
      "Popup", {540, 960}, {800, 600}, R"({ "type": "Image", "color": "#141C33", "cornerRadius": 40 })",
      Element("Label", {400, 450}, {600, 80}, R"({ "type": "Text", "text": "Level clear!", "fontSize": 60 })") + ", " +
          Element("Button", {400, 150}, {400, 120},
                  R"({ "type": "Image", "color": "#FF9F1C" }, { "type": "Button" })"));
}

TEST(CanvasTransitions, APopupGrowsAndFadesInAboutItsCentreWhileItsLayoutStaysPut) {
  Ui ui(Popup());
  engine::SceneObject& popup = ui.Find("Popup");
  const auto rects = [&] { return ui.Canvas(); };
  const std::vector<const DrawCommand*> still = rects();
  // The card and the button; the label is a text run and is not among the rectangles.
  ASSERT_EQ(still.size(), 2u);
  // The shapes are copied by value here because the pointers lead into a list that the next build
  // fills again.
  const RectShape card = std::get<RectShape>(still[0]->shape), button = std::get<RectShape>(still[1]->shape);
  const float buttonAlpha = still[1]->color.a;

  Transitions::Of(*ui.world).In(popup, engine::ui::kPopIn);
  // No frame has passed since In, so the pop-up is at the very start of its curve. At alpha 0 its
  // commands are left out altogether rather than drawn invisible.
  EXPECT_TRUE(rects().empty()) << "fully faded at its start";

  float lastAlpha = 0, lastWidth = 0;
  for (int frame = 1; frame <= 12; ++frame) {  // 0.2 s
    ui.world->Frame(kFrame);
    const std::vector<const DrawCommand*> now = rects();
    ASSERT_EQ(now.size(), 2u);
    const RectShape c = std::get<RectShape>(now[0]->shape), b = std::get<RectShape>(now[1]->shape);
    ExpectNear(c.center, card.center, "the card grows about its centre");
    EXPECT_GE(now[1]->color.a, lastAlpha) << "frame " << frame;
    // Neither the width nor the alpha may step back from one frame to the next, and the width has
    // to stay between 0.9 and 1 times the card's full size.
    EXPECT_GE(c.size.x, lastWidth) << "frame " << frame;
    EXPECT_LE(c.size.x, card.size.x + 1e-3f);
    EXPECT_GE(c.size.x, card.size.x * 0.9f - 1e-3f);
    // Children scale about the same centre: the button keeps its place relative to the card.
    const float k = c.size.x / card.size.x;
    // The button's centre is 150 below the card's. At a scale of 0.9 it must be 135 below; if it
    // scaled about its own centre it would stay at 150.
    ExpectNear(b.center - c.center, (button.center - card.center) * k, "the button moves in with the card");
    EXPECT_NEAR(c.radius, card.radius * k, 1e-3) << "corners scale too";
    lastAlpha = now[1]->color.a;
    lastWidth = c.size.x;
  }
  ExpectNear(std::get<RectShape>(rects()[0]->shape).size, card.size, "full size at its end");
  EXPECT_EQ(rects()[1]->color.a, buttonAlpha) << "and fully opaque";
  EXPECT_TRUE(Transitions::Of(*ui.world).running().empty()) << "dropped once it has run";

  // Hit areas are the layout's, not the picture's: the button's rectangle never moved.
  const engine::Vec3 corner = engine::ui::RectTransform::Of(ui.Find("Popup/Button"))->worldCorners()[0];
  // The card's left edge is at 540 - 400 = 140 and the button's is 200 further in, at 340. The
  // transition changes the drawn picture and leaves the layout's corners alone.
  EXPECT_NEAR(corner.x, 540 - 400 + 200, 1e-3);
}

TEST(CanvasTransitions, APopupGoingAwayLeavesAPictureThatShrinksAndFadesOverTheCanvas) {
  Ui ui(Popup() + ", " + Element("Later", {540, 300}, {100, 100}, R"({ "type": "Image", "color": "#00FF00" })"));
  engine::SceneObject& popup = ui.Find("Popup");
  const DrawList& before = ui.Build();
  const std::vector<const DrawCommand*> rects = before.All<RectShape>(DrawPass::Canvas);
  const std::vector<const DrawCommand*> texts = before.All<TextShape>(DrawPass::Canvas);
  ASSERT_EQ(rects.size(), 3u);
  ASSERT_FALSE(texts.empty());
  const RectShape card = std::get<RectShape>(rects[0]->shape);

  // Out must come before the pop-up is hidden and destroyed. It takes the picture from what shows
  // at that moment, and an element that no longer shows leaves none, as the end of this test
  // checks.
  Transitions::Of(*ui.world).Out(popup, engine::ui::kPopOut);
  popup.SetActive(false);  // hidden at once: code and scripts see it gone
  ui.world->Destroy(popup);
  ui.world->Frame(kFrame);

  const DrawList& l = ui.Build();
  const std::vector<const DrawCommand*> now = l.All<RectShape>(DrawPass::Canvas);
  ASSERT_EQ(now.size(), 3u) << "the other element, then the picture's card and button";
  // Later follows the pop-up in the tree but is now drawn first: the fading picture is put after
  // all the live elements of the canvas.
  EXPECT_EQ(now[0]->color, (engine::Color{0, 1, 0, 1})) << "the rest of the canvas under the picture";
  const RectShape c = std::get<RectShape>(now[1]->shape);
  ExpectNear(c.center, card.center, "about the centre it had");
  // One frame has passed since Out, so the picture is already smaller than the card was.
  EXPECT_LT(c.size.x, card.size.x);
  EXPECT_LT(now[1]->color.a, rects[0]->color.a);
  EXPECT_GT(now[1]->color.a, 0);
  ASSERT_EQ(l.All<TextShape>(DrawPass::Canvas).size(), texts.size()) << "its label too";
  EXPECT_EQ(l.string(std::get<TextShape>(l.All<TextShape>(DrawPass::Canvas)[0]->shape).text), "Level clear!");

  // With the frame already run this makes 13, about 0.217 s, just past the 0.2 s after which the
  // picture is dropped. What is left is the one rectangle of Later.
  for (int frame = 0; frame < 12; ++frame) ui.world->Frame(kFrame);
  EXPECT_EQ(ui.Build().All<RectShape>(DrawPass::Canvas).size(), 1u) << "gone after 0.2 s";
  EXPECT_TRUE(Transitions::Of(*ui.world).fading().empty());

  // Nothing is drawn of an element that does not show.
  engine::SceneObject& later = ui.Find("Later");
  later.SetActive(false);
  Transitions::Of(*ui.world).Out(later, engine::ui::kPopOut);
  EXPECT_TRUE(Transitions::Of(*ui.world).fading().empty());
}

TEST(CanvasTransitions, CurvesEaseOut) {
  const engine::ui::TransitionCurve in = engine::ui::kPopIn;
  EXPECT_EQ(in.At(0).alpha, 0);
  EXPECT_EQ(in.At(0).scale, 0.9f);
  // After 0.05 s a quarter of the 0.2 s has passed, where a straight line would give exactly 0.25.
  // More than that shows the curve starting fast.
  EXPECT_GT(in.At(0.05).alpha, 0.25f) << "fast at first";
  EXPECT_EQ(in.At(0.2).alpha, 1);
  // Times outside the curve are held to its ends: 5 s gives the final look and -1 s the first one.
  EXPECT_EQ(in.At(5).scale, 1) << "held at the end";
  EXPECT_EQ(in.At(-1).alpha, 0) << "not before its start";
  // A curve of zero length has no span to divide the time by, so it must go straight to its end
  // values, even at time 0.
  const engine::ui::TransitionCurve instant{0, 0.5f, 1, 0, 1};
  EXPECT_EQ(instant.At(0).alpha, 1) << "no time: the end look at once";
}

}  // namespace transitions
}  // namespace
