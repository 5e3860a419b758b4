#include "platform/db/stamp.h"

#include <mutex>

#include "platform/text/dates.h"

namespace platform::db {

namespace {
constexpr long long kPerDay = 8640000;
}

std::string Stamp::text() const { return std::to_string(day) + std::to_string(hundredths); }

StampGenerator::StampGenerator(Clock clock) : clock_(std::move(clock)) {
  if (!clock_) clock_ = [] { return Stamp{text::today(), text::now_hundredths()}; };
}

std::string StampGenerator::next() {
  Stamp now = clock_();
  long long t = now.day * kPerDay + now.hundredths;
  if (t <= last_) t = last_ + 1;
  last_ = t;
  return Stamp{static_cast<int>(t / kPerDay), static_cast<int>(t % kPerDay)}.text();
}

std::string next_stamp() {
  static std::mutex m;
  static StampGenerator g;
  std::lock_guard lock(m);
  return g.next();
}

}  // namespace platform::db
