#include "engine/base/random.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Random::Range(float a, float b) {
  if (a > b) std::swap(a, b);
  if (a == b) return a;
  // A closed range: draw on [a, b] by stepping the upper end up by one representable value.
  std::uniform_real_distribution<float> d(a, std::nextafter(b, b + 1.0f));
  return std::min(d(gen_), b);
}

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  std::uniform_int_distribution<int> d(min, maxExclusive - 1);
  return d(gen_);
}

}  // namespace engine
