/*
 * Generates synthetic level files whose size grows with a zone count. The count becomes a number
 * of identical sections, laid end to end from a fixed start, and the JSON text is assembled from
 * them and written under the level folder of a given root. The same count gives the same text.
 */
#include "bench/bench_levels.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace benchlevels {
namespace {

constexpr int kGoldSections = 5;

// Integer division: zones that do not fill a whole section are dropped.
int Sections(int zones) { return zones / kZonesPerSection; }

// The comma goes before an entry, and only when `out` already holds one, so the list never ends in
// a comma. A nonzero speed also sets isChangeSpeed.
void Barrier(std::string& out, int id, float x, bool cue, float speed = 0) {
  char entry[256];
  std::snprintf(entry, sizeof entry,
                "%s\n    {\"id\": %d, \"positionX\": %g, \"isATK\": %s, \"isOffice\": false, \"barrierShowPosX\": 0, "
                "\"offiecid\": 0, \"isChangeSpeed\": %s, \"changeSpeed\": %g}",
                out.empty() ? "" : ",", id, static_cast<double>(x), cue ? "true" : "false",
                speed != 0 ? "true" : "false", static_cast<double>(speed));
  out += entry;
}

}  // namespace

float EndPosition(int zones) { return kFirstSection + static_cast<float>(Sections(zones)) * kSectionLength + 5; }

std::string LevelAsset(int zones) {
  std::string barriers, gold;
  for (int s = 0; s < Sections(zones); ++s) {
    const float at = kFirstSection + static_cast<float>(s) * kSectionLength;
    Barrier(barriers, 1001, at + 1, true);
    Barrier(barriers, 1002, at + 8, false);
    // Eight barriers one unit apart, at offsets 15 to 22; a section has eleven in all.
    for (int k = 0; k < 8; ++k) Barrier(barriers, 1002, at + 15 + static_cast<float>(k), false);
    Barrier(barriers, 1003, at + 26, false, 1.5f);
    if (s < kGoldSections) gold += (s ? ", " : "") + std::to_string(static_cast<int>(at) + 4);
  }
  char end[64];
  std::snprintf(end, sizeof end, "%g", static_cast<double>(EndPosition(zones)));
  return "{\n  \"barrierList\": [" + barriers + "\n  ],\n  \"goldPosXList\": [" + gold +
         "],\n  \"endPositionX\": " + end + "\n}\n";
}

void WriteBenchLevel(const std::filesystem::path& root, int zones) {
  char name[32];
  // The zone count doubles as the file's number: 40 zones give 00040.asset.
  std::snprintf(name, sizeof name, "%05d.asset", zones);
  const std::filesystem::path file = root / "Config" / "Level" / name;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << LevelAsset(zones);
  // A failed open also leaves the stream in error, so this one test covers it.
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace benchlevels
