#include "suite/demo/random.h"

#include <stdexcept>

namespace suite::demo {

namespace {
std::mt19937 seeded(uint32_t seed, uint32_t stream) {
  std::seed_seq seq{seed, stream, 0x51edu};
  return std::mt19937(seq);
}
}  // namespace

Random::Random(uint32_t seed, uint32_t stream) : engine_(seeded(seed, stream)) {}

int Random::between(int lo, int hi) {
  if (hi < lo) throw std::invalid_argument("Random::between: empty range");
  // Multiply-shift instead of modulo: no division, and a bias below 2^-32 per range value.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
  return static_cast<int>(lo + static_cast<int64_t>((next() * span) >> 32));
}

size_t Random::weighted(std::span<const double> weights) {
  double total = 0;
  for (double w : weights)
    if (w > 0) total += w;
  if (total <= 0) throw std::invalid_argument("Random::weighted: no positive weight");
  double at = unit() * total;
  size_t last = 0;
  for (size_t i = 0; i < weights.size(); ++i) {
    if (weights[i] <= 0) continue;
    last = i;
    if (at < weights[i]) return i;
    at -= weights[i];
  }
  return last;  // rounding at the very top end
}

}  // namespace suite::demo
