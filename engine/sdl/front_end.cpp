#include "engine/sdl/front_end.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "engine/audio.h"
#include "engine/log.h"
#include "engine/sdl/mixer_audio.h"

namespace engine::sdl {
namespace {

using Clock = std::chrono::steady_clock;

float Ms(float seconds) { return seconds * 1000.0f; }

}  // namespace

// ---- statistics ------------------------------------------------------------------------

float FrameStats::Median(std::vector<float> s) {
  if (s.empty()) return 0;
  const auto mid = s.begin() + static_cast<std::ptrdiff_t>(s.size() / 2);
  std::nth_element(s.begin(), mid, s.end());
  if (s.size() % 2 == 1) return *mid;
  const float upper = *mid;
  return (*std::max_element(s.begin(), mid) + upper) * 0.5f;
}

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
  world_.SetRenderer(nullptr);
  drawer_.reset();
  video_.reset();
}

bool FrontEnd::Open(std::string* error) {
  video_ = Video::Open(options_.video, error);
  if (!video_) return false;
  drawer_ = std::make_unique<Drawer>(*video_, world_.resources());
  world_.SetRenderer(drawer_.get());
  if (options_.sound) {
    std::string why;
    if (auto device = MixerAudioDevice::Open(&why))
      world_.System<Audio>().SetDevice(std::move(device));
    else
      LogWarning("No audio device (" + why + "); the game runs silent");
  }
  return true;
}

void FrontEnd::Suspend(bool suspended) {
  if (suspended == suspended_) return;
  suspended_ = suspended;
  world_.System<Audio>().device().SetSuspended(suspended);
  if (!suspended) resumed_ = true;
}

void FrontEnd::KeyDown(const SDL_KeyboardEvent& k) {
  if (k.repeat) return;
  switch (k.keysym.sym) {
    case SDLK_ESCAPE:
      world_.input().PressKey(Key::Escape);
      if (!options_.onBack || !options_.onBack()) quit_ = true;
      break;
    case SDLK_F2:
      world_.input().PressKey(Key::F2);
      debugOverlay_ = !debugOverlay_;
      break;
    case SDLK_SPACE: world_.input().PressKey(Key::Space); break;
    case SDLK_RETURN: world_.input().PressKey(Key::Return); break;
    case SDLK_BACKSPACE: world_.input().PressKey(Key::Backspace); break;
    case SDLK_LEFT: world_.input().PressKey(Key::Left); break;
    case SDLK_RIGHT: world_.input().PressKey(Key::Right); break;
    case SDLK_UP: world_.input().PressKey(Key::Up); break;
    case SDLK_DOWN: world_.input().PressKey(Key::Down); break;
    case SDLK_F1: world_.input().PressKey(Key::F1); break;
    case SDLK_F3: world_.input().PressKey(Key::F3); break;
    default: break;
  }
}

void FrontEnd::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      Suspend(true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      Suspend(false);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: Suspend(true); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED: Suspend(false); break;
        case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
        default: break;
      }
      break;
    case SDL_KEYDOWN:
      KeyDown(e.key);
      break;
    default:
      break;
  }
}

void FrontEnd::PollEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(e);
}

void FrontEnd::Step(float seconds) {
  const auto start = Clock::now();
  world_.Frame(seconds);
  const float total = std::chrono::duration<float>(Clock::now() - start).count();
  const auto draw = static_cast<float>(drawer_->lastSeconds());
  stats_.draw.push_back(draw);
  stats_.update.push_back(std::max(0.0f, total - draw));
}

int FrontEnd::Run() {
  const bool fixed = options_.fixedFrame > 0;
  auto last = Clock::now();
  auto nextFrame = last;
  while (!quit_) {
    PollEvents();
    if (quit_) break;
    if (suspended_) {
      SDL_WaitEventTimeout(nullptr, 100);  // nothing runs, nothing is drawn
      continue;
    }
    const auto now = Clock::now();
    float dt = fixed ? options_.fixedFrame : std::chrono::duration<float>(now - last).count();
    if (resumed_ || dt <= 0) dt = kFrameSeconds;
    resumed_ = false;
    last = now;
    Step(std::min(dt, kMaxFrame));
    const bool done = options_.stopAfter >= 0 && world_.time().time + 1e-9 >= options_.stopAfter;
    if (done && !options_.screenshot.empty()) {
      std::string error;
      if (!video_->SavePng(options_.screenshot, &error)) {
        LogError(error);
        return 1;
      }
    }
    SDL_RenderPresent(video_->renderer());
    if (done) break;
    if (!fixed) {  // the frame limiter: whatever vsync left of this 1/60 s
      nextFrame += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<float>(kFrameSeconds));
      const auto after = Clock::now();
      if (nextFrame > after) std::this_thread::sleep_until(nextFrame);
      else if (after - nextFrame > std::chrono::milliseconds(100)) nextFrame = after;  // fell far behind: start over
    }
  }
  return 0;
}

}  // namespace engine::sdl
