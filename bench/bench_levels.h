#pragma once
// Bench levels: long level tracks for measuring a fixed step whose cost must not grow with the
// level's length.
//
//   WriteBenchLevel(root, 2000);  // root/Config/Level/02000.asset: a level of 2,000 zones
//
// A bench level is played with the game fixture content (tests/fixtures/game) behind it, and the
// shipped screens of the simulate tests (tests/fixtures/screens, Assets/Resources). Its
// number is its zone count (200, 2,000, 20,000), so `orvane simulate --level 20000` plays the
// largest. Every size repeats one 30-unit section of 20 trigger zones, so each size has the same
// density and only its length differs:
//   +1   1001 with its boss cue ("BossShow")
//   +8   1002 shelter ("Enter", "Out" 6 further): the reference player holds inside it
//   +15  eight more 1002 shelters, one unit apart, overlapping (16 zones)
//   +26  1003 speed zone, factor 1.5
// The first five sections also carry a gold item (at +4); the end marker follows the last one.
// The reference player survives every section: it is safe 1.4 s after each cue and the attack
// begins 3.5 s after it.
#include <filesystem>
#include <string>

namespace benchlevels {

inline constexpr int kSizes[] = {200, 2000, 20000};
inline constexpr int kZonesPerSection = 20;
inline constexpr float kSectionLength = 30;
inline constexpr float kFirstSection = 5;  // track x where the first section begins

/// Track x of the end marker of the level of `zones` zones.
float EndPosition(int zones);
/// The level's configuration asset (JSON); `zones` is rounded down to whole sections.
std::string LevelAsset(int zones);
/// Writes the level of `zones` zones as level number `zones` under the asset root `root`.
void WriteBenchLevel(const std::filesystem::path& root, int zones);

}  // namespace benchlevels
