#pragma once
// Background music tracks, each described by its clip name.
#include <span>

#include "orvane/core/enum_utils.h"

namespace Orvane {

enum class MusicName { Main, Game };

inline constexpr EnumMember<MusicName> kMusicNameMembers[] = {
    {MusicName::Main, "Main", "bgm_main"},
    {MusicName::Game, "Game", "bgm_game"},
};
constexpr std::span<const EnumMember<MusicName>> EnumMembers(MusicName) { return kMusicNameMembers; }

}  // namespace Orvane
