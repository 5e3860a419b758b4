#pragma once
// The live web sessions, found by the token of the browser's cookie. The store keeps only a
// hash of each token, so that what is in memory cannot be replayed as a cookie. A session ends
// when it is removed (logout, a new login from the same browser), when it has been idle for
// the idle timeout, when it is older than the absolute timeout, or when the server stops;
// ending it ends its host session's threads.
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "host/web/clock.h"
#include "host/web/web_session.h"

namespace host::web {

struct Timeouts {
  std::chrono::seconds idle{std::chrono::minutes(30)};
  std::chrono::seconds absolute{std::chrono::hours(12)};
};

class SessionStore {
 public:
  SessionStore(Timeouts timeouts, Now now);
  ~SessionStore();  // ends every session

  // Keeps `session` under the token whose digest is given.
  void add(const std::string& digest, std::shared_ptr<WebSession> session);

  enum class Found { kLive, kNone, kExpired };
  struct Lookup {
    Found found = Found::kNone;
    std::shared_ptr<WebSession> session;  // when live
  };
  // The session of the cookie token `token`; one past a timeout ends here. Finding a session
  // is not activity: the caller touches it when the request goes through.
  Lookup find(std::string_view token);

  // Ends the session of that cookie token, if it is live; true when there was one.
  bool remove(std::string_view token);

  // Ends every session past a timeout; returns how many.
  size_t sweep();
  // Ends every session.
  void end_all();

  size_t size() const;
  const Timeouts& timeouts() const { return timeouts_; }

 private:
  bool expired(const WebSession& s, Clock::time_point now) const;

  Timeouts timeouts_;
  Now now_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<WebSession>> sessions_;  // by token digest
};

}  // namespace host::web
