/*
 * Checks which sounds the game asks for, and in what order, by reading the clip names a silent
 * device writes down. Sounds are set off by direct calls, by clicks on a button, by touches on the
 * input surface and by simulated runs, mostly with the profile's sound switch turned on first.
 * Field installs the recording device before it loads the start scene, so nothing that scene plays
 * escapes the list. The flags for a started and a moving run are static and outlive a world, so
 * Field clears them both before and after a test.
 */
#include "orvane/fx/sound_effects.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "orvane/data/user_manager.h"
#include "orvane/game/game_input.h"
#include "orvane/game/game_manager.h"
#include "orvane/register.h"
#include "orvane/tools/simulate.h"
#include "tests/support/temp_assets.h"

namespace Orvane {
namespace {

// The silent device, writing down the clips it is asked to play.
class RecordingDevice : public engine::SilentAudioDevice {
 public:
  explicit RecordingDevice(std::vector<std::string>& played) : played_(played) {}
  engine::VoiceId Play(const engine::AudioClip& clip, bool loop, float volume, double from) override {
    // The name is noted before the call is passed on, so the list shows what was requested, in
    // order.
    played_.push_back(clip.name);
    return SilentAudioDevice::Play(clip, loop, volume, from);
  }

 private:
  std::vector<std::string>& played_;
};

// The shipped screens and effects over the fixture play field (the start scene of the screens
// fixture).
struct Field {
  testsupport::TempAssets data;
  // Optional so that the constructor can clear the static flags first and build the world only
  // afterwards.
  std::optional<engine::World> world;
  std::vector<std::string> played;

  Field() {
    GameManager::isStart = GameManager::isMove = false;
    world.emplace(engine::WorldOptions{
        .assetRoots = {ORVANE_FIXTURES "/screens", ORVANE_FIXTURES "/game", ORVANE_ASSETS}, .dataDir = data.root()});
    RegisterTypes(world->types());
    world->System<engine::Audio>().SetDevice(std::make_unique<RecordingDevice>(played));
    EXPECT_TRUE(world->LoadScene(kStartScene));
  }
  // Leaves no run switched on for the next test in the same process.
  ~Field() { GameManager::isStart = GameManager::isMove = false; }
  // Only the effects: the music is not one.
  std::vector<std::string> Effects() const {
    std::vector<std::string> out;
    for (const auto& n : played)
      if (n != "bgm") out.push_back(n);
    return out;
  }
};

// The effects are listed by hand, so a new enumerator is checked only once it is added here. No
// types are registered, as the test loads clips and no scene objects.
TEST(SoundEffects, EveryEffectHasAShippedClip) {
  engine::World w(engine::WorldOptions{.assetRoots = {ORVANE_ASSETS}});
  for (SoundEffect e :
       {SoundEffect::Button, SoundEffect::Gold, SoundEffect::BossCue, SoundEffect::BossAttack, SoundEffect::Death,
        SoundEffect::Revive, SoundEffect::Win, SoundEffect::Hold, SoundEffect::Release, SoundEffect::Locked}) {
    auto clip = w.System<engine::Audio>().LoadClip(SoundEffectClip(e));
    ASSERT_NE(clip, nullptr) << SoundEffectClip(e);
    // The bounds catch a clip that is practically empty as well as one too long for a short
    // effect.
    EXPECT_GT(clip->length, 0.05) << SoundEffectClip(e);
    EXPECT_LT(clip->length, 2.0) << "short: " << SoundEffectClip(e);
  }
}

TEST(SoundEffects, PlayOnlyWhileTheSoundSwitchIsOn) {
  Field f;
  PlaySoundEffect(SoundEffect::Gold);
  // Looks at the whole list rather than Effects(), so music would fail the check too.
  EXPECT_TRUE(f.played.empty()) << "no profile loaded yet: nothing plays, and none is loaded for it";
  // Existing() only reports a profile that is already there. Asking Instance() here would create
  // the very thing the check says is absent.
  EXPECT_EQ(UserManager::Existing(), nullptr);

  UserManager::Instance().SetSoundValue(true);
  PlaySoundEffect(SoundEffect::Gold);
  PlaySoundEffect(SoundEffect::Gold);
  // Two calls in a row give two plays; repeats are not merged.
  EXPECT_EQ(f.played, (std::vector<std::string>{"gold", "gold"}));

  UserManager::Instance().SetSoundValue(false);
  PlaySoundEffect(SoundEffect::Win);
  EXPECT_EQ(f.played.size(), 2u) << "the switch off: silent";
  // The two switches are set to opposite values, so a mix-up between them would leave this sound
  // out.
  UserManager::Instance().SetMusicValue(false);
  UserManager::Instance().SetSoundValue(true);
  PlaySoundEffect(SoundEffect::Win);
  EXPECT_EQ(f.played.back(), "win") << "the music switch is not the sound switch";
}

TEST(SoundEffects, AMissingClipIsReportedOnce) {
  testsupport::TempAssets empty, data;
  // The only asset root is an empty directory, so no clip can be found.
  engine::World w(engine::WorldOptions{.assetRoots = {empty.root()}, .dataDir = data.root()});
  RegisterTypes(w.types());
  // With the switch off the call would stay silent, so it has to be on for the missing clip to be
  // noticed.
  UserManager::Instance().SetSoundValue(true);
  engine::LogCapture log;
  PlaySoundEffect(SoundEffect::Death);
  PlaySoundEffect(SoundEffect::Death);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "No sound effect 'Audio/Sfx/death'"), 1u);
}

TEST(SoundEffects, ButtonsClickWhileInteractableEvenWithTheirListenersCleared) {
  testsupport::TempAssets assets, data;
  assets.Write("Scenes/S.scene",
               R"({ "roots": [ { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
      { "name": "Btn", "components": [ { "type": "RectTransform", "sizeDelta": [400, 200] }, { "type": "Image" },
        { "type": "Button" }, { "type": "ClickSound" } ] } ] } ] })");
  std::vector<std::string> played;
  engine::World w(engine::WorldOptions{.assetRoots = {assets.root(), ORVANE_ASSETS}, .dataDir = data.root()});
  RegisterTypes(w.types());
  w.System<engine::Audio>().SetDevice(std::make_unique<RecordingDevice>(played));
  ASSERT_TRUE(w.LoadScene("Scenes/S"));
  UserManager::Instance().SetSoundValue(true);
  const auto click = [&] {
    // Press and release are queued at the same point and handled in one frame, which makes a
    // complete click.
    w.input().QueuePointer({engine::PointerPhase::Down, {540, 960}});
    w.input().QueuePointer({engine::PointerPhase::Up, {540, 960}});
    w.Frame(1.0f / 60);
  };
  auto* button = w.Find("Btn")->GetComponent<engine::ui::Button>();
  button->onClick.RemoveAllListeners();  // what a panel does before adding its own
  click();
  // The sound still plays after the listeners are gone, so ClickSound cannot depend on being one
  // of them.
  EXPECT_EQ(played, (std::vector<std::string>{"button"}));
  button->SetInteractable(false);
  click();
  EXPECT_EQ(played.size(), 1u) << "a disabled-looking button makes no sound";
  // Made interactable again so that the sound switch is the only thing left to silence the next
  // click.
  button->SetInteractable(true);
  UserManager::Instance().SetSoundValue(false);
  click();
  EXPECT_EQ(played.size(), 1u) << "the sound switch off";
}

TEST(SoundEffects, AWholeRunSoundsAtItsMoments) {
  struct Case {
    const char* name;
    const char* policy;
    // Compared as a whole, so order and repeats count, not just which effects occur.
    std::vector<std::string> effects;
  };
  // The two runs part after the second gold. The bot holds there and picks up three more after the
  // attack, five in all. The other runner keeps moving, takes a third gold before the attack and
  // dies in it, with no hold or release sound.
  const Case cases[] = {
      // The start button, then the run: it holds inside the safe stretch, waits out the attack
      // and lets go, before the gold at 23.
      {"the reference player wins",
       "bot",
       {"button", "gold", "boss_cue", "gold", "hold", "boss_attack", "release", "gold", "gold", "gold", "win"}},
      {"never touching: caught by the attack",
       "run",
       {"button", "gold", "boss_cue", "gold", "gold", "boss_attack", "death"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new Field for each case starts with cleared flags and an empty list.
    Field f;
    UserManager::Instance().SetUnlockLevelIndex(2);  // no guide
    UserManager::Instance().SetSoundValue(true);
    // The time limit ends a run that neither wins nor dies.
    const SimulateResult r = Simulate(*f.world, {.level = 1, .policy = c.policy, .maxSeconds = 60});
    EXPECT_EQ(r.result, c.policy == std::string("bot") ? "win" : "dead");
    EXPECT_EQ(f.Effects(), c.effects);
  }
}

TEST(SoundEffects, HoldingAndLettingGoSoundOnceEachWhileARunIsOn) {
  Field f;
  UserManager::Instance().SetSoundValue(true);
  const std::vector<GameInput*> surfaces = f.world->FindAll<GameInput>();
  // Exactly one surface must exist, which also makes the access to the first element valid.
  ASSERT_EQ(surfaces.size(), 1u);
  GameInput& touch = *surfaces[0];
  const engine::PointerEventData finger{};
  touch.OnPointerDown(finger);
  touch.OnPointerUp(finger);
  EXPECT_TRUE(f.Effects().empty()) << "no run: a touch does nothing, silently";

  // Setting the flags directly puts a run in progress without simulating one.
  GameManager::isStart = GameManager::isMove = true;
  touch.OnPointerDown(finger);
  touch.OnPointerDown(finger);  // a second finger on the held run
  // The first finger lifted already sets the run moving, although the other is still down. The
  // release sound belongs to that change, so the second lift stays silent.
  touch.OnPointerUp(finger);
  touch.OnPointerUp(finger);  // the other one lifted: the run already moves
  EXPECT_EQ(f.Effects(), (std::vector<std::string>{"hold", "release"}));

  UserManager::Instance().SetSoundValue(false);
  touch.OnPointerDown(finger);
  // The switch silences only the sound; the touch still stops the movement.
  EXPECT_FALSE(GameManager::isMove) << "the run holds all the same";
  EXPECT_EQ(f.Effects().size(), 2u) << "the sound switch off: silent";
}

}  // namespace
}  // namespace Orvane
