#pragma once
// Time-stamp numbers: today's day number in plain decimal digits followed by the time of day
// in hundredths of a second, also plain (no separator, no leading zeros). One generator per
// process hands them out: never the same number twice, and never a wait for the clock. When
// the current hundredth is already taken it hands out the next one, running ahead of the
// clock for as long as needed.
#include <functional>
#include <string>

namespace platform::db {

struct Stamp {
  int day = 0;
  int hundredths = 0;  // 0 .. 8639999
  std::string text() const;
};

class StampGenerator {
 public:
  using Clock = std::function<Stamp()>;  // the wall clock, injectable for tests
  explicit StampGenerator(Clock clock = {});
  std::string next();
  // Takes `count` consecutive numbers at once, for rows a single statement numbers itself:
  // returns the first as day * kStampsPerDay + hundredths; the i-th is that plus i, written
  // as stamp_text() writes it. The next number handed out comes after the block.
  long long reserve(long long count);

 private:
  Clock clock_;
  long long last_ = -1;  // day * 8640000 + hundredths of the last number handed out
};

// Hundredths of a second in a day: a number t stands for day t / kStampsPerDay and hundredth
// t % kStampsPerDay.
inline constexpr long long kStampsPerDay = 8640000;
std::string stamp_text(long long t);

// The process's generator.
std::string next_stamp();
long long reserve_stamps(long long count);

}  // namespace platform::db
