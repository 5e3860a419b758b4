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

 private:
  Clock clock_;
  long long last_ = -1;  // day * 8640000 + hundredths of the last number handed out
};

// The process's generator.
std::string next_stamp();

}  // namespace platform::db
