// level_steps ZONES STEPS [bot|floor]: builds a bench level (bench/level_fixture.h) and runs STEPS
// fixed steps of it, engine alone, with the reference player ("bot") or as their baseline
// (benchfixture::Floor, "floor"). For counting
// instructions under callgrind: the difference between two step counts, divided by the
// difference of the counts, is the cost of one step (scripts/bench-callgrind).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/level_fixture.h"

namespace {

template <class Level>
void Run(int zones, long steps) {
  Level level(zones);
  for (long i = 0; i < steps; ++i) level.Step();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc == 4 ? argv[3] : "";
  if (argc < 3 || argc > 4 || (argc == 4 && mode != "bot" && mode != "floor")) {
    std::fprintf(stderr, "usage: %s ZONES STEPS [bot|floor]\n", argv[0]);
    return 2;
  }
  const int zones = std::atoi(argv[1]);
  const long steps = std::atol(argv[2]);
  if (mode == "bot")
    Run<benchfixture::PlayedLevel>(zones, steps);
  else if (mode == "floor")
    Run<benchfixture::Floor>(zones, steps);
  else
    Run<benchfixture::Track>(zones, steps);
  return 0;
}
