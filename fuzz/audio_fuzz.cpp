// The sound length readers on any bytes: they never read outside the data, and a length they
// report is a finite number of seconds, never negative.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/audio/audio.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  for (auto reader : {engine::WavLength, engine::OggLength, engine::Mp3Length}) {
    const std::optional<double> seconds = reader(bytes);
    if (seconds && (!std::isfinite(*seconds) || *seconds < 0)) std::abort();
  }
  return 0;
}
