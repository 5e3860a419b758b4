#pragma once
// The demo company's source of chance. The engine (mt19937) and its seeding (seed_seq) are
// fixed by the C++ standard, but the standard library's distributions are not, so the
// distributions are ours: the same seed gives the same company with every compiler and
// library.
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace suite::demo {

class Random {
 public:
  // Independent streams of one seed: a part of the company drawn from its own stream stays
  // the same when another part changes how many numbers it draws.
  Random(uint32_t seed, uint32_t stream);

  uint32_t next() { return static_cast<uint32_t>(engine_()); }
  // A whole number from lo to hi, both included (lo <= hi).
  int between(int lo, int hi);
  // A number in [0, 1).
  double unit() { return next() / 4294967296.0; }
  // True with probability p (never for p <= 0, always for p >= 1).
  bool chance(double p) { return p >= 1 || unit() < p; }
  // An index drawn by weight; entries of weight 0 or less are never drawn. At least one weight
  // must be positive.
  size_t weighted(std::span<const double> weights);

  template <class T>
  const T& pick(std::span<const T> items) {
    return items[static_cast<size_t>(between(0, static_cast<int>(items.size()) - 1))];
  }
  template <class T>
  const T& pick(const std::vector<T>& items) {
    return pick(std::span<const T>(items));
  }

 private:
  std::mt19937 engine_;
};

}  // namespace suite::demo
