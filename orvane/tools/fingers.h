#pragma once
// The pointers a tool plays the game with, as a player's two fingers: one on the game screen
// (down holds the run, up lets it go) and one for the UI's clicks and drags, so that a click can
// come while the game is held. Scripted runs, simulate and the monkey all use these.
namespace Orvane {

inline constexpr int kGameFinger = 0;
inline constexpr int kUiFinger = 1;

}  // namespace Orvane
