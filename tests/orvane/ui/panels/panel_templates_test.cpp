// The contract between the panels' code and their shipped content: each panel's type in its
// UIConfig asset, the panel component on its template's root, and every named child with the
// widget the code looks for, reachable by a finger and inside the 1080x1920 screen. A later
// restyling of the templates must keep this table true.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "orvane/core/res_manager.h"
#include "orvane/data/ui_config.h"
#include "orvane/ui/panels/capsule_panel.h"
#include "orvane/ui/panels/clothes_panel.h"
#include "orvane/ui/panels/guide_panel.h"
#include "orvane/ui/panels/rewards_panel.h"
#include "orvane/ui/panels/setting_panel.h"
#include "orvane/ui/panels/shop_panel.h"
#include "tests/orvane/ui/panels/popup_fixture.h"

namespace Orvane::PopupTest {
namespace {

// How much the test demands of a child: Object needs only to exist and to have a non-empty rect on
// the screen, while the other kinds must also carry the matching widget on that same object.
enum class Kind { Object, Button, Toggle, Label };

// The path is looked up from the panel's root, with slashes between levels, so Gold/GoldNumTXT is
// the label under Gold.
struct Child {
  std::string path;
  Kind kind;
};

// One row of the table. isPanel is a plain function pointer, so instances of Has for different
// panel classes fit the same field and one test body serves every panel.
struct TemplateCase {
  const char* panel;
  PanelType type;
  bool (*isPanel)(const engine::SceneObject&);
  std::vector<Child> children;
  bool takesPointers = true;  // false: nothing in it is hit-tested
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TemplateCase; without it a failing case would be printed as raw bytes.
void PrintTo(const TemplateCase& c, std::ostream* os) { *os << c.panel; }

template <class T>
bool Has(const engine::SceneObject& o) {
  return o.GetComponent<T>() != nullptr;
}

// Looks at the object's own graphics and not at its children's; one raycast target among several
// is enough.
bool HitTested(const engine::SceneObject& o) {
  for (engine::ui::Graphic* g : o.GetComponents<engine::ui::Graphic>())
    if (g->raycastTarget()) return true;
  return false;
}
// Depth-first over the whole subtree, stopping at the first hit. Whether an object is active isn't
// asked, so a raycast target on a hidden child counts too.
bool AnyHitTested(const engine::SceneObject& o) {
  if (HitTested(o)) return true;
  for (std::size_t i = 0; i < o.childCount(); ++i)
    if (AnyHitTested(*o.child(i))) return true;
  return false;
}

class PanelTemplateTest : public PopupTest, public ::testing::WithParamInterface<TemplateCase> {
 protected:
  // The shipped content first: its guide, not the game fixture's stand-in.
  PanelTemplateTest() : PopupTest({ORVANE_ASSETS, ORVANE_FIXTURES "/popups", ORVANE_FIXTURES "/game"}) {}
};

// A missing config or child ends the case at once, as later lines dereference it; the other checks
// let the run go on, so one run can report several broken children.
TEST_P(PanelTemplateTest, TheShippedTemplateHasEveryChildTheCodeLooksFor) {
  const TemplateCase& c = GetParam();
  const auto config = ResManager::Instance().LoadConfig<UIConfig>(std::string("Config/UI/") + c.panel);
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->type, c.type);

  // Shown through the base class because the concrete type differs from row to row; isPanel then
  // checks for the derived component on the root.
  BasePanel* panel = &Show<BasePanel>(c.panel);
  EXPECT_TRUE(c.isPanel(panel->object()));
  // Compared for equality, so it works both ways: a panel marked false fails on a single raycast
  // target, and one marked true fails when it has none.
  EXPECT_EQ(AnyHitTested(panel->object()), c.takesPointers);

  const engine::ui::Rect screen{0, 0, 1080, 1920};
  for (const Child& child : c.children) {
    // Puts the child's path into every failure below, which would otherwise not say which row
    // entry broke.
    SCOPED_TRACE(child.path);
    engine::SceneObject* o = panel->object().Find(child.path);
    ASSERT_NE(o, nullptr);
    switch (child.kind) {
      case Kind::Object: break;
      case Kind::Button: EXPECT_TRUE(Has<engine::ui::Button>(*o)); break;
      case Kind::Toggle: EXPECT_TRUE(Has<engine::ui::Toggle>(*o)); break;
      case Kind::Label: EXPECT_TRUE(Has<engine::ui::Text>(*o)); break;
    }
    // A button that is not interactable when the panel opens is excused from the hit test; a
    // toggle never is.
    const bool pressable = (child.kind == Kind::Button && o->GetComponent<engine::ui::Button>()->interactable()) ||
                           child.kind == Kind::Toggle;
    if (pressable) {
      EXPECT_TRUE(HitTested(*o)) << "a finger can press it";
    }
    const engine::ui::RectTransform* rt = engine::ui::RectTransform::Of(*o);
    ASSERT_NE(rt, nullptr);
    const engine::ui::Rect r = rt->worldRect();
    // Size is tested apart from position, since a rect of zero width in the middle of the screen
    // would pass the bounds check.
    EXPECT_TRUE(r.width > 0 && r.height > 0);
    // Edges are inclusive: a child at x 1000 and 80 wide ends at 1080 and passes, one 81 wide
    // fails.
    EXPECT_TRUE(r.x >= screen.x && r.y >= screen.y && r.max().x <= screen.max().x && r.max().y <= screen.max().y)
        << "on screen: " << r.x << "," << r.y << " " << r.width << "x" << r.height;
  }
}

// Three fixed children plus a toggle and its page for each of the numbers 1 to 3, nine in all. The
// numbering starts at 1, as in the template's names.
std::vector<Child> ClothesChildren() {
  std::vector<Child> out{
      {"Gold", Kind::Button}, {"Gold/GoldNumTXT", Kind::Label}, {"InfoPanel/CloseBtn", Kind::Button}};
  for (int i = 1; i <= 3; ++i) {
    out.push_back({"InfoPanel/ToggleGroup/Tg_" + std::to_string(i), Kind::Toggle});
    out.push_back({"InfoPanel/ToPanel_" + std::to_string(i), Kind::Object});
  }
  return out;
}

// The last argument names each case after its panel. GoogleTest wants these names unique and made
// of letters, digits or underscores, so a second row for the same panel would need another naming
// scheme.
INSTANTIATE_TEST_SUITE_P(
    Panels, PanelTemplateTest,
    ::testing::Values(TemplateCase{"SettingPanel",
                                   PanelType::Pop,
                                   Has<SettingPanel>,
                                   {{"CloseBtn", Kind::Button},
                                    {"MusicValue", Kind::Toggle},
                                    {"SoundValue", Kind::Toggle},
                                    {"WeatherValue", Kind::Toggle},
                                    {"HotPixelValue", Kind::Toggle}}},
                      TemplateCase{"ShopPanel",
                                   PanelType::Pop,
                                   Has<ShopPanel>,
                                   {{"Gold", Kind::Button},
                                    {"Gold/GoldNumTXT", Kind::Label},
                                    {"FreeBg/FreeBtn", Kind::Button},
                                    {"CloseBtn", Kind::Button}}},
                      TemplateCase{"RewardsPanel",
                                   PanelType::Pop,
                                   Has<RewardsPanel>,
                                   {{"AdsBtn", Kind::Button}, {"CloseBtn", Kind::Button}}},
                      TemplateCase{"ClothesPanel", PanelType::Pop, Has<ClothesPanel>, ClothesChildren()},
                      TemplateCase{"CapsulePanel", PanelType::Pop, Has<CapsulePanel>, {{"CloseBtn", Kind::Button}}},
                      // The touch that closes the guide must reach the game screen through it.
                      TemplateCase{"GuidePanel", PanelType::Mask, Has<GuidePanel>, {{"Tile", Kind::Object}}, false}),
    [](const ::testing::TestParamInfo<TemplateCase>& i) { return std::string(i.param.panel); });

}  // namespace
}  // namespace Orvane::PopupTest
