/*
 * Hands out increasing stamp numbers built from the clock's day and hundredths. Text and block
 * requests both go through reserve(), which remembers the last number given. The generator has no
 * lock itself; the process-wide functions hold g_mutex around it.
 */
#include "platform/db/stamp.h"

#include <mutex>

#include "platform/text/dates.h"

namespace platform::db {

std::string Stamp::text() const { return std::to_string(day) + std::to_string(hundredths); }

std::string stamp_text(long long t) {
  return std::to_string(t / kStampsPerDay) + std::to_string(t % kStampsPerDay);
}

StampGenerator::StampGenerator(Clock clock) : clock_(std::move(clock)) {
  if (!clock_) clock_ = [] { return Stamp{text::today(), text::now_hundredths()}; };
}

std::string StampGenerator::next() { return stamp_text(reserve(1)); }

long long StampGenerator::reserve(long long count) {
  Stamp now = clock_();
  long long t = now.day * kStampsPerDay + now.hundredths;
  // With last_ 100, a clock at 98 and count 3, this returns 101 and leaves last_ at 103.
  if (t <= last_) t = last_ + 1;
  last_ = t + (count > 0 ? count : 1) - 1;
  return t;
}

namespace {
std::mutex g_mutex;
StampGenerator& generator() {
  static StampGenerator g;
  return g;
}
}  // namespace

std::string next_stamp() {
  std::lock_guard lock(g_mutex);
  return generator().next();
}

long long reserve_stamps(long long count) {
  std::lock_guard lock(g_mutex);
  return generator().reserve(count);
}

}  // namespace platform::db
