#pragma once
// Random numbers of one World; seeded, so a headless run can be repeated exactly.
//
//   float x = world.random().Range(-2.0f, 2.0f);  int i = world.random().Range(0, 3);  // 0, 1 or 2
#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  explicit Random(std::uint64_t seed = 0x0C0FFEE) : gen_(seed) {}
  void Seed(std::uint64_t seed) { gen_.seed(seed); }
  /// Uniform float in the closed range between a and b, given in either order.
  float Range(float a, float b);
  /// Uniform integer in [min, maxExclusive); min when the range is empty.
  int Range(int min, int maxExclusive);

 private:
  std::mt19937_64 gen_;
};

}  // namespace engine
