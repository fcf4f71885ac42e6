#pragma once
// RevivePanel: after the first death of a run, six seconds to continue it by watching a
// rewarded advertisement. The count-down label ("DownTime/DownTimeTXT") reads 5 down to 0 (5
// from the panel's first frame) and the panel gives up by itself on "0"; the close button ("CloseBtn") shows after 2 s;
// closing shows the failed panel. Every way out uses the run's one revive offer.
//
// While the advertisement ("AdsBtn") is pending the panel waits for its outcome: the count-down
// stands still and the button takes no more presses. Success revives the run and closes the
// panel half a second later; failure shows the close button at once, lets the button be pressed
// again and the count-down go on from where it stood. An outcome that arrives after the panel
// has gone does nothing.
#include <string>

#include "engine/scene/cached.h"
#include "orvane/ui/panels/base_by_close.h"

namespace engine::ui {
class Text;
}

namespace engine {
class ComponentTypes;
}

namespace Orvane {

class RevivePanel : public BaseByClose {
 public:
  /// Registers the type by its name, with what templates and calls by name reach of it.
  static void Register(engine::ComponentTypes& types);
  /// Seconds of the count-down; its first reading, taken before any time passed, is not shown.
  static constexpr int kCountdownSeconds = 6;

  engine::ui::Text* DowmTimeTXT();
  engine::ui::Button* AdsBtn();

  /// Asks for the advertisement (once).
  void AdsBtnClick();
  /// Gives up the revive: the failed panel comes up. Does nothing once the run was revived.
  void CloseBtnClick() override;
  /// UIManager::HidePanel("RevivePanel", true, 0); a delayed call by name.
  void HideSelf();

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDisable() override;

 private:
  /// Runs the count-down for the `seconds` it has left.
  void StartCountdown(double seconds);
  void CountDown(const std::string& secondsLeft);
  void AdOutcome(bool isOK);

  engine::Cached<engine::ui::Text> dowmTimeTXT;
  engine::Cached<engine::ui::Button> _AdsBtn;
  bool adRequested_ = false;
  bool revived_ = false;
  double countdownEnds_ = 0;  // game time the running count-down reaches 0
  double countdownLeft_ = 0;  // its seconds left when the advertisement stopped it
  int countdownRun_ = 0;  // the running count-down; calls of a stopped one are dropped
};

}  // namespace Orvane
