#pragma once
// The live web sessions, found by the token of the browser's cookie. The store keeps only a
// hash of each token, so that what is in memory cannot be replayed as a cookie. A session ends
// when it is removed (logout, a new login from the same browser, its user's access taken
// away), when it has been idle for the idle timeout, when it is older than the absolute
// timeout, or when the server stops; ending it ends its host session's threads.
//
// The store remembers for a while why a session it ended is gone, so that the browser still
// holding its cookie hears that it timed out or was revoked, not only that it has none.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/web/clock.h"
#include "host/web/web_session.h"

namespace host::web {

struct Timeouts {
  std::chrono::seconds idle{std::chrono::minutes(30)};
  std::chrono::seconds absolute{std::chrono::hours(12)};
};

class SessionStore {
 public:
  // Ends a session the store let go of. The default ends it on the caller's thread; a server
  // hands it to a thread that may wait for the session's threads.
  using Ender = std::function<void(std::shared_ptr<WebSession>)>;

  SessionStore(Timeouts timeouts, Now now, Ender ender = {});
  ~SessionStore();  // ends every session

  // Keeps `session` under the token whose digest is given.
  void add(const std::string& digest, std::shared_ptr<WebSession> session);

  enum class Found { kLive, kNone, kExpired, kRevoked };
  struct Lookup {
    Found found = Found::kNone;
    std::shared_ptr<WebSession> session;  // when live
  };
  // The session of the cookie token `token`; one past a timeout ends here. Finding a session
  // is not activity: the caller touches it when the request goes through.
  Lookup find(std::string_view token);

  // Ends the session of that cookie token, if it is live; true when there was one.
  bool remove(std::string_view token);

  // Ends every session for which `revoked` is true, as revoked; returns them (ending).
  std::vector<std::shared_ptr<WebSession>> revoke(
      const std::function<bool(const WebSession&)>& revoked);

  // Ends every session past a timeout, on the caller's thread; returns how many.
  size_t sweep();
  // Ends every session, on the caller's thread.
  void end_all();

  size_t size() const;
  size_t sessions_of(const std::string& user) const;
  std::vector<std::shared_ptr<WebSession>> all() const;
  const Timeouts& timeouts() const { return timeouts_; }

 private:
  bool expired(const WebSession& s, Clock::time_point now) const;
  // Remembers why the session under `digest` ended; under the lock.
  void ended_locked(const std::string& digest, Found why, Clock::time_point now);
  void end(std::shared_ptr<WebSession> s);

  Timeouts timeouts_;
  Now now_;
  Ender ender_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<WebSession>> sessions_;  // by token digest
  struct Ended {
    Found why;
    Clock::time_point when;
  };
  std::map<std::string, Ended> ended_;  // by token digest; bounded
};

}  // namespace host::web
