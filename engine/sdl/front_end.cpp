/*
 * Runs a World in a window: each pass polls SDL events, steps the world once, presents the picture
 * and waits out the rest of the 1/60 s. Open must succeed before frames run, because it makes the
 * video, then the drawer on top of it, and hands that drawer to the world as its renderer. Events
 * become game input and a record in frameInput_, which the next step passes to the beforeFrame
 * hook and empties. Events also set the quit, suspended and resumed flags that steer the frame
 * loop.
 */
#include "engine/sdl/front_end.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "engine/audio/audio.h"
#include "engine/base/log.h"
#include "engine/render/debug_draw.h"
#include "engine/sdl/mixer_audio.h"
#include "engine/sdl/ttf_metrics.h"
#include "engine/ui/ui_context.h"

namespace engine::sdl {
namespace {

using Clock = std::chrono::steady_clock;

float Ms(float seconds) { return seconds * 1000.0f; }

}  // namespace

// ---- statistics ------------------------------------------------------------------------

float FrameStats::Median(std::vector<float> s) {
  if (s.empty()) return 0;
  // With an even count this is the upper of the two middle samples. The partial sort leaves the
  // lower half before it, so that half's largest is the other one: {4, 1, 3, 2} gives 3 and 2, so
  // 2.5.
  const auto mid = s.begin() + static_cast<std::ptrdiff_t>(s.size() / 2);
  std::nth_element(s.begin(), mid, s.end());
  if (s.size() % 2 == 1) return *mid;
  const float upper = *mid;
  return (*std::max_element(s.begin(), mid) + upper) * 0.5f;
}

// Takes a copy, since the partial sort reorders it. 150 samples give 148.5, rank 149, index 148;
// with 50 samples the rank is 50, the largest sample.
float FrameStats::Percentile99(std::vector<float> s) {
  if (s.empty()) return 0;
  // Nearest rank: the smallest sample with at least 99% of the samples at or below it.
  const std::size_t rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(s.size())));
  const auto at = s.begin() + static_cast<std::ptrdiff_t>(std::max<std::size_t>(rank, 1) - 1);
  std::nth_element(s.begin(), at, s.end());
  return *at;
}

std::string FrameStats::Summary() const {
  char line[200];
  std::snprintf(line, sizeof line, "frames %zu; update median %.2f ms, p99 %.2f ms; draw median %.2f ms, p99 %.2f ms",
                frames(), Ms(Median(update)), Ms(Percentile99(update)), Ms(Median(draw)), Ms(Percentile99(draw)));
  return line;
}

// ---- the front end ---------------------------------------------------------------------

FrontEnd::FrontEnd(World& world, FrontEndOptions options) : world_(world), options_(std::move(options)) {}

FrontEnd::~FrontEnd() {
  // The World may outlive the window: it lays out with the fixed metrics again, and stops drawing.
  if (drawer_) ui::UiContext::Of(world_).SetMetrics(nullptr);
  // The world must let go of the drawer before it is destroyed, and the drawer goes before the
  // video it holds a reference to.
  world_.SetRenderer(nullptr);
  drawer_.reset();
  video_.reset();
}

// Only a failed video makes this return false; without a font or an audio device the game still
// runs.
bool FrontEnd::Open(std::string* error) {
  video_ = Video::Open(options_.video, error);
  if (!video_) return false;
  drawer_ = std::make_unique<Drawer>(*video_, world_.resources());
  world_.SetRenderer(drawer_.get());
  world_.platform().screen = {video_->letterbox().width, video_->letterbox().height};
  if (drawer_->OpenFont()) ui::UiContext::Of(world_).SetMetrics(std::make_shared<TtfMetrics>(drawer_->glyphs()));
  if (options_.sound) {
    std::string why;
    if (auto device = MixerAudioDevice::Open(&why))
      world_.System<Audio>().SetDevice(std::move(device));
    else
      LogWarning("No audio device (" + why + "); the game runs silent");
  }
  return true;
}

// Minimised, hidden and background events can all arrive for one departure, so repeats of the
// current state do nothing.
void FrontEnd::Suspend(bool suspended) {
  if (suspended == suspended_) return;
  suspended_ = suspended;
  if (suspended) {
    input_.ReleaseAll(world_.input(), &frameInput_);  // fingers are lifted when the app goes away
    RequestPause();  // and the game is found paused when it comes back
  }
  world_.System<Audio>().device().SetSuspended(suspended);
  // Makes the next frame use the normal step instead of the whole time away.
  if (!suspended) resumed_ = true;
}

void FrontEnd::RequestPause() {
  Input& input = world_.input();
  // No press before the first frame, nor a second one while Pause is already going down.
  if (world_.time().frameCount == 0 || input.GetKeyDown(Key::Pause)) return;
  input.PressKey(Key::Pause);
  frameInput_.emplace_back(std::in_place_type<Key>, Key::Pause);
}

void FrontEnd::KeyDown(const SDL_KeyboardEvent& k) {
  if (k.repeat) return;
  const bool back = k.keysym.sym == SDLK_ESCAPE || k.keysym.sym == SDLK_AC_BACK;
  // Back quits unless the onBack hook exists and returns true, meaning it dealt with the key.
  if (back && (!options_.onBack || !options_.onBack())) quit_ = true;
  if (k.keysym.sym == SDLK_F2) ToggleDebugOverlay();
}

void FrontEnd::ToggleDebugOverlay() {
  DebugDraw& debug = world_.System<DebugDraw>();
  debug.enabled = !debug.enabled;
}

bool FrontEnd::debugOverlay() const {
  const DebugDraw* debug = world_.FindSystem<DebugDraw>();
  return debug && debug->enabled;
}

void FrontEnd::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_APP_WILLENTERBACKGROUND: Suspend(true); break;
    case SDL_APP_DIDENTERFOREGROUND: Suspend(false); break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: Suspend(true); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED: Suspend(false); break;
        case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
        // Losing focus only pauses the game; frames go on being run and drawn.
        case SDL_WINDOWEVENT_FOCUS_LOST: RequestPause(); break;
        default: break;
      }
      break;
    default: break;
  }
  if (modal_ && modal_->active() && video_) {
    // The modal takes the pointer: a release on it is its click, and the game hears nothing.
    const View view = View::Of(*video_);
    // SDL can report one touch as mouse events too, and the reverse; skipping those copies keeps a
    // tap from clicking twice. Finger positions run from 0 to 1, so 0.5 in a window 800 points
    // wide is 400.
    if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
      modal_->Click(view.ToScreen({float(e.button.x), float(e.button.y)}));
    else if (e.type == SDL_FINGERUP && e.tfinger.touchId != SDL_MOUSE_TOUCHID)
      modal_->Click(view.ToScreen({e.tfinger.x * view.windowPoints.x, e.tfinger.y * view.windowPoints.y}));
    const bool pointer = e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEMOTION ||
                         e.type == SDL_FINGERDOWN || e.type == SDL_FINGERUP || e.type == SDL_FINGERMOTION;
    if (pointer) return;
    // Esc is the modal's too: it must not close the pop-up below it, nor quit.
    if (e.type == SDL_KEYDOWN && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)) {
      if (!e.key.repeat) modal_->Back();
      return;
    }
  }
  // Input waits for the first frame: nothing can be pressed before something is shown (and a
  // replay cannot deliver anything sooner).
  if (video_ && world_.time().frameCount > 0) input_.Handle(e, View::Of(*video_), world_.input(), &frameInput_);
  // Not held back until the first frame, so Esc can quit before anything is shown.
  if (e.type == SDL_KEYDOWN) KeyDown(e.key);
}

void FrontEnd::PollEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(e);
}

// Needs the drawer, so call it after Open. The modal is not owned: pass nullptr before destroying
// it, which also removes the overlay.
void FrontEnd::SetModal(Modal* modal) {
  modal_ = modal;
  drawer_->SetOverlay(modal ? [this](DrawList& list) {
    if (modal_->active()) modal_->Draw(list);
  } : std::function<void(DrawList&)>());
}

void FrontEnd::Step(float seconds) {
  // A modal that came up during the last frame lifts what the game holds.
  if (modal_ && modal_->active() && (input_.mouseDown() || input_.fingersDown() > 0))
    input_.ReleaseAll(world_.input(), &frameInput_);
  if (options_.beforeFrame) options_.beforeFrame(seconds, frameInput_);
  frameInput_.clear();
  const auto start = Clock::now();
  world_.Frame(seconds);
  const float total = std::chrono::duration<float>(Clock::now() - start).count();
  const auto draw = static_cast<float>(drawer_->lastSeconds());
  stats_.draw.push_back(draw);
  // The draw time is CPU time but the total is wall time, so the difference can dip below zero.
  stats_.update.push_back(std::max(0.0f, total - draw));
}

float FrontEnd::NextFrameTime(double realSeconds) {
  if (options_.fixedFrame > 0) return options_.fixedFrame;
  const bool afterPause = resumed_;
  resumed_ = false;
  // The negated test also catches NaN.
  if (afterPause || !(realSeconds > 0)) return kFrameSeconds;
  return static_cast<float>(std::min(realSeconds, static_cast<double>(kMaxFrame)));
}

bool FrontEnd::RunFrame() {
  if (over_) return false;
  PollEvents();
  if (quitRequested()) {
    over_ = true;
    return false;
  }
  // lastFrame_ stays as it was, so the first gap after resuming spans the whole absence; resumed_
  // discards it.
  if (suspended_) return true;  // nothing runs, nothing is drawn
  const auto now = Clock::now();
  const float dt = NextFrameTime(std::chrono::duration<double>(now - lastFrame_).count());
  lastFrame_ = now;
  Step(dt);
  const bool stopped = options_.afterFrame && !options_.afterFrame();
  // The small margin lets a time summed from rounded steps, a hair under stopAfter, still count as
  // reached. A negative stopAfter means no limit.
  const bool done = stopped || world_.platform().quitRequested ||
                    (options_.stopAfter >= 0 && world_.time().time + 1e-9 >= options_.stopAfter);
  // Saved before presenting, since the back buffer's contents are not dependable afterwards.
  if (done && !options_.screenshot.empty()) {
    std::string error;
    if (!video_->SavePng(options_.screenshot, &error)) {
      LogError(error);
      exitCode_ = 1;
      over_ = true;
      return false;
    }
  }
  SDL_RenderPresent(video_->renderer());
  over_ = done;
  return !done;
}

int FrontEnd::Run() {
  const bool fixed = options_.fixedFrame > 0;
  auto nextFrame = Clock::now();
  while (RunFrame()) {
    if (suspended_) {
      // A null event leaves what arrives in the queue for PollEvents; the timeout rechecks ten
      // times a second.
      SDL_WaitEventTimeout(nullptr, 100);
      continue;
    }
    if (!fixed) {  // the frame limiter: whatever vsync left of this 1/60 s
      // The deadline advances from the last deadline, not from now, so a frame 5 ms late shortens
      // the next wait by 5 ms and the average rate holds.
      nextFrame += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<float>(kFrameSeconds));
      const auto after = Clock::now();
      if (nextFrame > after)
        std::this_thread::sleep_until(nextFrame);
      else if (after - nextFrame > std::chrono::milliseconds(100))
        nextFrame = after;  // fell far behind: start over
    }
  }
  return exitCode_;
}

}  // namespace engine::sdl
