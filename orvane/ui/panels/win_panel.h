#pragma once
// WinPanel: the level is won. It pays the gold collected in the run, once through the next
// button ("NextBtn", shown 3 s after the panel starts when there is gold, at once when there is
// none) or six times over through a rewarded advertisement ("AdsNextBtn", hidden when there is
// no gold), then makes the next level current (unlocking it) and closes. Each button shows its
// amount in its "GoldNumTXT"; "GoldTakenTXT" reads the gold taken out of the gold the level
// placed ("3 of 3").
//
// The reward is paid and the level advanced exactly once: whichever of the next button and a
// successful advertisement comes first; later ones, and an outcome that arrives after the panel
// has gone, do nothing. A failed advertisement changes nothing.
#include <string>

#include "engine/scene/cached.h"
#include "orvane/ui/base_panel.h"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

namespace engine {
class ComponentTypes;
}

namespace Orvane {

class WinPanel : public BasePanel {
 public:
  /// Registers the type by its name, with what templates and calls by name reach of it.
  static void Register(engine::ComponentTypes& types);
  static constexpr int kAdsRewardFactor = 6;

  engine::ui::Button* NextAdsBtn();
  engine::ui::Button* NextBtn();
  engine::ui::Text* NextGoldNumTXT();    // under the next button
  engine::ui::Text* AdNextGoldNumTXT();  // under the advertisement button
  engine::ui::Text* GoldTakenTXT();
  /// "3 of 3": `taken` of `placed`.
  static std::string GoldTakenText(int taken, int placed);

  void NextBtnClick();
  void NextAdsBtnClick();
  /// The next level becomes current (and unlocked when it was not), a run of it is prepared and
  /// the panel closes.
  void GetNextLevel();

 protected:
  void OnStart() override;
  void OnDisable() override;

 private:
  /// Pays `gold` and moves on, the first time only.
  void Reward(int gold);

  engine::Cached<engine::ui::Button> _NextAdsBtn;
  engine::Cached<engine::ui::Button> _NextBtn;
  engine::Cached<engine::ui::Text> _NextGoldNumTXT;
  engine::Cached<engine::ui::Text> _AdNextGoldNumTXT;
  engine::Cached<engine::ui::Text> goldTakenTXT;
  int getGoldNum = 0;
  std::string nextButtonShowTag = "ShowNextButtonVPInvoke";
  bool rewarded_ = false;  // paid: the buttons do nothing more
};

}  // namespace Orvane
