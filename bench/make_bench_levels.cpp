// bench_levels DIR: writes the bench levels (200, 2,000 and 20,000 zones) under the asset root
// DIR, for playing them with the game: orvane simulate --level 200 --assets DIR --assets
// tests/fixtures/screens --assets tests/fixtures/game --assets Assets/Resources.
#include <cstdio>
#include <exception>

#include "bench/bench_levels.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  try {
    for (int zones : benchlevels::kSizes) benchlevels::WriteBenchLevel(argv[1], zones);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
