// The settings screen on its shipped template: the switches show the profile, each click
// stores its flag and applies it at once (music, rain, post-processing), and the choices hold
// when the game starts again on the same data folder.
#include "orvane/ui/panels/setting_panel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/audio/audio.h"
#include "engine/render/effects.h"
#include "engine/ui/toggle.h"
#include "orvane/core/save_const.h"
#include "orvane/data/user_manager.h"
#include "orvane/fx/audio_manager.h"
#include "orvane/fx/effect_manager.h"
#include "orvane/ui/panel_name.h"
#include "tests/orvane/ui/panels/popup_fixture.h"

namespace Orvane::PopupTest {
namespace {

class SettingPanelTest : public PopupTest {
 protected:
  SettingPanelTest() { StartEffects(); }

  /// What the main screen does as it opens: the effects follow the switches and the music plays.
  void StartEffects() {
    EffectManager::Instance();
    AudioManager::Instance().PlayBGM();
    world->Frame(kFrame);
  }

  std::filesystem::path ProfileFile() const {
    return data.path() / (std::string(SaveConst::DATA_PATH).substr(1)) / SaveConst::USER_DATA;
  }
  engine::AudioSource& Music() { return *world->Find("MusicRoot")->GetComponent<engine::AudioSource>(); }
  engine::Rain2D& Rain() { return *world->FindAll<engine::Rain2D>().at(0); }
  engine::PostVolume* Volume() {
    // Inactive objects are not found by the global lookups: ask the root.
    for (std::size_t i = 0; i < world->rootCount(); ++i)
      if (world->root(i)->name() == "GlobalVolume") return world->root(i)->GetComponent<engine::PostVolume>();
    return nullptr;
  }
  bool RainVisible() {
    for (std::size_t i = 0; i < world->rootCount(); ++i)
      if (world->root(i)->name() == "RainPrefab2D") return world->root(i)->GetComponent<engine::Rain2D>()->visible();
    return false;
  }
  std::size_t VignettesDrawn() { return Drawn().All<engine::VignetteShape>(engine::DrawPass::Effects).size(); }
  std::size_t RainDrawn() { return Drawn().All<engine::LineShape>(engine::DrawPass::Effects).size(); }

  static bool On(engine::SceneObject* toggle) { return toggle->GetComponent<engine::ui::Toggle>()->isOn(); }
  /// The switch reads on: the toggle is on and its warm "Check" shows.
  bool ShowsOn(const std::string& name) {
    engine::SceneObject* row = At("SettingPanel/" + name);
    EXPECT_NE(row, nullptr) << name;
    if (!row) return false;
    EXPECT_EQ(row->Find("Switch/Check")->activeSelf(), On(row)) << name;
    return On(row);
  }
};

TEST_F(SettingPanelTest, OpeningShowsTheSavedSwitchesAndChangesNothingElse) {
  UserManager& user = UserManager::Instance();
  user.SetSoundValue(false);
  user.SetHotPixelValue(false);
  EffectManager::Instance().SetValumeShow(false);
  const double musicAt = Music().time();
  std::filesystem::remove(ProfileFile());  // any save now writes it anew

  Show<SettingPanel>(PanelName::Setting);
  EXPECT_TRUE(ShowsOn("MusicValue"));
  EXPECT_FALSE(ShowsOn("SoundValue"));
  EXPECT_TRUE(ShowsOn("WeatherValue"));
  EXPECT_FALSE(ShowsOn("HotPixelValue"));
  EXPECT_TRUE(Clickable("SettingPanel/CloseBtn")) << "shown at once";

  EXPECT_FALSE(std::filesystem::exists(ProfileFile())) << "opening saves nothing";
  EXPECT_TRUE(Music().IsPlaying());
  EXPECT_GE(Music().time(), musicAt) << "the music was not started over";
  EXPECT_FALSE(user.SoundValue());
  EXPECT_FALSE(user.HotPixelValue());
  EXPECT_FALSE(Volume()->visible());
}

enum class Drives { Music, Nothing, Rain, Vignette };

struct SwitchCase {
  const char* name;  // the toggle's child name
  bool (UserManager::*flag)();
  Drives drives;  // what the switch governs on screen or in the speakers
};
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class SwitchTest : public SettingPanelTest, public ::testing::WithParamInterface<SwitchCase> {
 protected:
  bool RainShows() { return RainVisible() && RainDrawn() > 0; }
  bool VignetteShows() { return Volume()->visible() && VignettesDrawn() > 0; }
  /// Everything is on except what the switch governs when it is off.
  void ExpectOnExcept(Drives off) {
    EXPECT_EQ(Music().IsPlaying(), off != Drives::Music);
    EXPECT_EQ(RainShows(), off != Drives::Rain);
    EXPECT_EQ(VignetteShows(), off != Drives::Vignette);
  }
};

TEST_P(SwitchTest, EachClickStoresItsFlagAndAppliesItAtOnce) {
  const SwitchCase& c = GetParam();
  UserManager& user = UserManager::Instance();
  ExpectOnExcept(Drives::Nothing);  // the fixture starts with everything on
  const float rainIntensity = Rain().intensity();
  Show<SettingPanel>(PanelName::Setting);
  const std::string path = std::string("SettingPanel/") + c.name;

  std::filesystem::remove(ProfileFile());
  ASSERT_TRUE(Click(path));
  EXPECT_FALSE(ShowsOn(c.name));
  EXPECT_FALSE((user.*c.flag)());
  ExpectOnExcept(c.drives);
  EXPECT_TRUE(std::filesystem::exists(ProfileFile())) << "each change is saved";

  ASSERT_TRUE(Click(path));
  EXPECT_TRUE(ShowsOn(c.name));
  EXPECT_TRUE((user.*c.flag)());
  ExpectOnExcept(Drives::Nothing);
  EXPECT_FLOAT_EQ(Rain().intensity(), rainIntensity) << "switches never change the rain's intensity";
}

INSTANTIATE_TEST_SUITE_P(Switches, SwitchTest,
                         ::testing::Values(SwitchCase{"MusicValue", &UserManager::MusicValue, Drives::Music},
                                           SwitchCase{"SoundValue", &UserManager::SoundValue, Drives::Nothing},
                                           SwitchCase{"WeatherValue", &UserManager::WeathValue, Drives::Rain},
                                           SwitchCase{"HotPixelValue", &UserManager::HotPixelValue, Drives::Vignette}),
                         [](const ::testing::TestParamInfo<SwitchCase>& i) { return std::string(i.param.name); });

TEST_F(SettingPanelTest, TheSwitchesHoldWhenTheGameStartsAgain) {
  Show<SettingPanel>(PanelName::Setting);
  for (const char* name : {"MusicValue", "WeatherValue", "HotPixelValue"})
    ASSERT_TRUE(Click(std::string("SettingPanel/") + name));
  std::filesystem::remove(ProfileFile());
  ASSERT_TRUE(Click("SettingPanel/CloseBtn"));
  EXPECT_TRUE(std::filesystem::exists(ProfileFile())) << "closing saves once more";
  EXPECT_FALSE(ui().IsPanelShow(PanelName::Setting));
  EXPECT_TRUE(ui().CurScenePanel().empty()) << "closing destroys the panel";

  Start();  // the game again, on the same data folder
  StartEffects();
  EXPECT_FALSE(Music().IsPlaying()) << "music stays off";
  EXPECT_FALSE(RainVisible());
  EXPECT_EQ(RainDrawn(), 0u);
  EXPECT_FALSE(Volume()->visible());
  EXPECT_EQ(VignettesDrawn(), 0u);

  Show<SettingPanel>(PanelName::Setting);
  EXPECT_FALSE(ShowsOn("MusicValue"));
  EXPECT_TRUE(ShowsOn("SoundValue"));
  EXPECT_FALSE(ShowsOn("WeatherValue"));
  EXPECT_FALSE(ShowsOn("HotPixelValue"));

  // Switched on in the new session, the music loads and plays; the rain comes back.
  ASSERT_TRUE(Click("SettingPanel/MusicValue"));
  ASSERT_TRUE(Click("SettingPanel/WeatherValue"));
  EXPECT_TRUE(Music().IsPlaying());
  EXPECT_TRUE(RainVisible());
}

TEST_F(SettingPanelTest, EveryOpeningIsAFreshPanelThatTheBackKeyCloses) {
  const engine::Ref<SettingPanel> first = Show<SettingPanel>(PanelName::Setting).refAs<SettingPanel>();
  ASSERT_TRUE(Click("SettingPanel/SoundValue"));
  world->input().PressKey(engine::Key::Escape);
  world->Frame(kFrame);
  EXPECT_FALSE(ui().IsPanelShow(PanelName::Setting));
  EXPECT_EQ(first.live(), nullptr) << "the back key closed and destroyed it";

  Show<SettingPanel>(PanelName::Setting);
  EXPECT_FALSE(ShowsOn("SoundValue")) << "the new panel reads the profile";
  ASSERT_TRUE(Click("SettingPanel/SoundValue"));
  EXPECT_TRUE(UserManager::Instance().SoundValue()) << "its listeners are its own";
}

}  // namespace
}  // namespace Orvane::PopupTest
