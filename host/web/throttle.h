#pragma once
// Throttling of failed logins, per user code and per client address. After a few failures in
// a row the user (or the address) is locked out for a moment, and after each further failure
// for twice as long as before, up to a ceiling. While locked out, attempts are refused without
// checking any password, so guessing gets no faster by trying harder. Failures are forgotten some
// time after the last one; a login that succeeds clears its user's count but not its address's, so
// that one account of one's own does not open the way to guessing others'.
#include <chrono>
#include <map>
#include <mutex>
#include <string>

#include "host/web/clock.h"

namespace host::web {

struct ThrottlePolicy {
  int user_failures = 5;      // failures of one user code that lock it out
  int address_failures = 20;  // failures from one address that lock it out
  std::chrono::seconds first_lock{1};
  std::chrono::seconds max_lock{std::chrono::minutes(15)};
  std::chrono::seconds forget{std::chrono::hours(1)};  // after the last failure
  size_t max_entries = 10000;  // bound on what is remembered; the stalest go first
};

class LoginThrottle {
 public:
  LoginThrottle(ThrottlePolicy policy, Now now);

  // How long the caller must wait before a login of `user` from `address` may be checked;
  // zero when it may be checked now.
  std::chrono::seconds wait(const std::string& user, const std::string& address);

  void failed(const std::string& user, const std::string& address);
  void succeeded(const std::string& user);

 private:
  struct Entry {
    int failures = 0;
    Clock::time_point last_failure;
    Clock::time_point locked_until;
  };
  std::chrono::seconds remaining_locked(const std::string& key, Clock::time_point now);
  void fail(const std::string& key, int lock_at, Clock::time_point now);
  void prune(Clock::time_point now);

  ThrottlePolicy policy_;
  Now now_;
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;  // "u:" + user code, "a:" + address
};

}  // namespace host::web
