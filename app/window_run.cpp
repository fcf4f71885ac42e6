#include "app/window_run.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>

#include "app/ad_overlay.h"
#include "app/host_session.h"
#include "engine/base/log.h"
#include "engine/input/input.h"
#include "engine/render/debug_draw.h"
#include "engine/sdl/front_end.h"
#include "orvane/register.h"
#include "orvane/tools/level_test/debug_ui_line.h"
#include "orvane/tools/recording.h"
#include "orvane/tools/script_run.h"
#include "orvane/ui/panels/main_panel.h"

namespace app {

int RunWindow(const WindowRun& run, engine::WorldOptions worldOptions, const HostSession& host) {
  engine::World world(std::move(worldOptions));
  Orvane::RegisterTypes(world.types());
  host.Attach(world);
  if (run.configure) run.configure(world);
  // The touch areas, outlined while the debug overlay is on (--debug-ui, F2).
  Orvane::DeBugUILine::Attach(world);
  world.System<engine::DebugDraw>().enabled = run.debugUi;

  engine::sdl::FrontEndOptions fe;
  const bool shot = !run.screenshot.empty();
  fe.video.width = run.width > 0 ? run.width : shot ? 540 : 0;
  fe.video.height = run.height > 0 ? run.height : shot ? 960 : 0;
  // A screenshot is the same picture on every machine: drawn in software, frame by fixed frame.
  fe.video.hidden = shot;
  fe.video.software = shot || run.software;
  fe.sound = !shot;
  fe.fixedFrame = shot ? engine::sdl::FrontEnd::kFrameSeconds : 0;
  fe.stopAfter = run.seconds;
  fe.screenshot = run.screenshot;
  // Esc is the game's wherever it has a main screen (in the frame: the top pop-up closes as its
  // close button does, a run pauses, the idle main screen asks before quitting); the game's
  // own quit (its question answered yes) ends the run through Platform::quitRequested.
  fe.onBack = [] { return !Orvane::MainPanel::BackKeyQuits(); };
  engine::sdl::FrontEnd frontEnd(world, fe);

  // The script's screenshot lines write the frame just drawn.
  Orvane::ScriptActions actions = Orvane::ScriptActions::Default();
  actions.Add("screenshot", actions.syntax().at("screenshot"), [&frontEnd](Orvane::ScriptContext& c) {
    std::string error;
    if (frontEnd.video().SavePng(c.line.Str(0), &error)) return Orvane::StepResult::Done();
    return Orvane::StepResult::Failed("a screenshot written to " + c.line.Str(0), error);
  });
  // A script's F2 in the window does what the key does there: the touch areas' outlines.
  if (const Orvane::ScriptStep* pressKey = actions.Find("key"))
    actions.Add("key", actions.syntax().at("key"), [pressKey = *pressKey, &frontEnd](Orvane::ScriptContext& c) {
      if (c.calls == 0 && engine::KeyFromName(c.line.Str(0)) == engine::Key::F2) frontEnd.ToggleDebugOverlay();
      return pressKey(c);
    });
  std::optional<Orvane::Script> script;
  if (!run.script.empty() && !(script = Orvane::ReadScriptFile(run.script, actions, std::cerr))) return 2;

  std::string error;
  if (!frontEnd.Open(&error)) {
    engine::LogError(error);
    return 1;
  }
  AdOverlay adOverlay(world);
  frontEnd.SetModal(&adOverlay);
  // Recording starts before the scene loads, with the profile the session starts from.
  std::optional<Orvane::SessionRecorder> recorder;
  if (!run.record.empty()) {
    recorder.emplace(world);
    frontEnd.SetBeforeFrame(
        [&](float seconds, const std::vector<engine::InputRecord>& input) { recorder->BeforeFrame(seconds, input); });
  }
  if (!world.LoadScene(run.scene)) return 1;
  std::unique_ptr<Orvane::ScriptRun> scripted;
  if (script) {
    scripted = std::make_unique<Orvane::ScriptRun>(world, std::move(*script), actions, std::cout);
    frontEnd.SetAfterFrame([&] {
      scripted->Update();
      return !scripted->finished();
    });
  }
  int code = frontEnd.Run();
  if (scripted) {
    if (const auto& f = scripted->failure())
      std::cerr << run.script.string() << ":" << f->line << ": " << f->source << "\n  expected: " << f->expected
                << "\n  found:    " << f->found << '\n';
    if (code == 0) code = scripted->exitCode();
    // Lines that never ran held nothing: a run that stops first (--seconds, the window closed)
    // fails, so that a cut-short tour of screenshots is not taken for a whole one.
    if (code == 0 && !scripted->finished()) {
      std::cerr << run.script.string() << ": the run stopped after " << world.time().time
                << " game seconds, before the script's last line\n";
      code = 1;
    }
  }
  if (recorder && !recorder->Write(run.record, &error)) {
    engine::LogError(error);
    if (code == 0) code = 1;
  }
  if (run.stats) std::printf("%s\n", frontEnd.stats().Summary().c_str());
  return code;
}

}  // namespace app
