/*
 * Counts failed logins per user and per address and locks a key for a time that doubles with
 * further failures. A caller asks wait first, then reports the outcome through failed or
 * succeeded. The prefixes "u:" and "a:" keep users and addresses apart in the one map, which the
 * mutex guards.
 */
#include "host/web/throttle.h"

#include <algorithm>

namespace host::web {

using std::chrono::seconds;

LoginThrottle::LoginThrottle(ThrottlePolicy policy, Now now)
    : policy_(policy), now_(std::move(now)) {}

seconds LoginThrottle::remaining_locked(const std::string& key, Clock::time_point now) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return seconds(0);
  // A forgotten entry is erased, so its count starts again from zero.
  if (now - it->second.last_failure >= policy_.forget) {
    entries_.erase(it);
    return seconds(0);
  }
  if (it->second.locked_until <= now) return seconds(0);
  // Rounded up, so that a client that waits what it was told is not refused again.
  return std::chrono::ceil<seconds>(it->second.locked_until - now);
}

seconds LoginThrottle::wait(const std::string& user, const std::string& address) {
  std::lock_guard g(mutex_);
  Clock::time_point now = now_();
  return std::max(remaining_locked("u:" + user, now), remaining_locked("a:" + address, now));
}

void LoginThrottle::fail(const std::string& key, int lock_at, Clock::time_point now) {
  auto it = entries_.find(key);
  if (it != entries_.end() && now - it->second.last_failure >= policy_.forget) {
    entries_.erase(it);
    it = entries_.end();
  }
  if (it == entries_.end()) {
    if (entries_.size() >= policy_.max_entries) prune(now);
    it = entries_.emplace(key, Entry{}).first;
  }
  Entry& e = it->second;
  ++e.failures;
  e.last_failure = now;
  // With lock_at 5, the fourth failure gives 0 and no lock, the fifth gives 1 and first_lock, the
  // sixth twice that, the seventh four times.
  int past = e.failures - lock_at + 1;
  if (past <= 0) return;
  seconds lock = policy_.first_lock;
  // Stopping at max_lock keeps the doubling from overflowing however many failures pile up.
  for (int i = 1; i < past && lock < policy_.max_lock; ++i) lock *= 2;
  e.locked_until = now + std::min(lock, policy_.max_lock);
}

void LoginThrottle::prune(Clock::time_point now) {
  std::erase_if(entries_,
                [&](const auto& kv) { return now - kv.second.last_failure >= policy_.forget; });
  while (entries_.size() >= policy_.max_entries) {
    auto stalest = std::min_element(
        entries_.begin(), entries_.end(),
        [](const auto& a, const auto& b) { return a.second.last_failure < b.second.last_failure; });
    entries_.erase(stalest);
  }
}

void LoginThrottle::failed(const std::string& user, const std::string& address) {
  std::lock_guard g(mutex_);
  Clock::time_point now = now_();
  fail("u:" + user, policy_.user_failures, now);
  fail("a:" + address, policy_.address_failures, now);
}

void LoginThrottle::succeeded(const std::string& user) {
  std::lock_guard g(mutex_);
  // The address keeps its count, so one good login does not clear failures against other users
  // from there.
  entries_.erase("u:" + user);
}

}  // namespace host::web
