// The demo's own distributions: in range, and the same numbers for the same seed and stream.
#include "suite/demo/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

namespace {

using suite::demo::Random;

TEST(DemoRandom, BetweenStaysInItsRange) {
  struct Case {
    int lo, hi;
  };
  // The pairs cover a single value, a range across zero and the whole of int, where computing hi -
  // lo in int would overflow.
  const Case cases[] = {{0, 0}, {5, 5}, {1, 2}, {-3, 3}, {0, 9}, {INT_MIN, INT_MAX}, {18, 62}};
  for (const auto& c : cases) {
    Random r(42, 0);
    std::set<int> seen;
    for (int i = 0; i < 20000; ++i) {
      int v = r.between(c.lo, c.hi);
      ASSERT_GE(v, c.lo) << c.lo << ".." << c.hi;
      ASSERT_LE(v, c.hi) << c.lo << ".." << c.hi;
      seen.insert(v);
    }
    // Widened before subtracting: for INT_MIN..INT_MAX the width is 4294967296, which int cannot
    // hold.
    long long width = static_cast<long long>(c.hi) - c.lo + 1;
    // Only narrow ranges must show every value. 20000 draws make a gap in ten values practically
    // impossible, while 18..62 is checked for its bounds alone.
    if (width <= 10) {
      EXPECT_EQ(static_cast<long long>(seen.size()), width) << c.lo << ".." << c.hi;
    }
  }
  Random r(1, 0);
  EXPECT_THROW(r.between(2, 1), std::invalid_argument);
}

TEST(DemoRandom, SameSeedAndStreamSameNumbersOtherwiseOthers) {
  auto draw = [](uint32_t seed, uint32_t stream) {
    Random r(seed, stream);
    std::vector<int> v;
    for (int i = 0; i < 50; ++i) v.push_back(r.between(0, 1000000));
    return v;
  };
  // Each call builds a fresh generator, so equality shows that the numbers depend on nothing but
  // seed and stream.
  EXPECT_EQ(draw(7, 1), draw(7, 1));
  EXPECT_NE(draw(7, 1), draw(8, 1));
  EXPECT_NE(draw(7, 1), draw(7, 2));
}

TEST(DemoRandom, ChanceAtItsEnds) {
  Random r(3, 0);
  int hits = 0;
  for (int i = 0; i < 10000; ++i) {
    EXPECT_FALSE(r.chance(0));
    EXPECT_FALSE(r.chance(-1));
    EXPECT_TRUE(r.chance(1));
    // A true result adds 1, so about 2500 hits are expected; the bounds below leave 300 either
    // way.
    hits += r.chance(0.25);
  }
  EXPECT_GT(hits, 2200);
  EXPECT_LT(hits, 2800);
}

TEST(DemoRandom, WeightedNeverDrawsAZeroWeight) {
  Random r(9, 0);
  // The positive weights sum to 4, so index 1 should get about 15000 draws and index 3 about 5000.
  // A negative weight must count as zero.
  const std::vector<double> weights = {0, 3, 0, 1, -2};
  int counts[5] = {0, 0, 0, 0, 0};
  for (int i = 0; i < 20000; ++i) ++counts[r.weighted(weights)];
  EXPECT_EQ(counts[0], 0);
  EXPECT_EQ(counts[2], 0);
  EXPECT_EQ(counts[4], 0);
  EXPECT_GT(counts[1], counts[3] * 2);  // 3 to 1
  EXPECT_GT(counts[3], 0);
  EXPECT_THROW(r.weighted(std::vector<double>{0, 0}), std::invalid_argument);
}

}  // namespace
