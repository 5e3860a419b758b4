#include "host/web/session_store.h"

#include <vector>

#include "host/web/tokens.h"

namespace host::web {

SessionStore::SessionStore(Timeouts timeouts, Now now)
    : timeouts_(timeouts), now_(std::move(now)) {}

SessionStore::~SessionStore() { end_all(); }

bool SessionStore::expired(const WebSession& s, Clock::time_point now) const {
  return now - s.last_seen() >= timeouts_.idle || now - s.created() >= timeouts_.absolute;
}

void SessionStore::add(const std::string& digest, std::shared_ptr<WebSession> session) {
  std::lock_guard g(mutex_);
  sessions_[digest] = std::move(session);
}

SessionStore::Lookup SessionStore::find(std::string_view token) {
  auto digest = token_digest(token);
  if (!digest) return {};
  std::shared_ptr<WebSession> gone;
  {
    std::lock_guard g(mutex_);
    auto it = sessions_.find(*digest);
    if (it == sessions_.end()) return {};
    Clock::time_point now = now_();
    if (!expired(*it->second, now)) return {Found::kLive, it->second};
    gone = std::move(it->second);
    sessions_.erase(it);
  }
  // Ending waits for the session's threads: never under the store's lock.
  gone->end();
  return {Found::kExpired, nullptr};
}

bool SessionStore::remove(std::string_view token) {
  auto digest = token_digest(token);
  if (!digest) return false;
  std::shared_ptr<WebSession> gone;
  {
    std::lock_guard g(mutex_);
    auto it = sessions_.find(*digest);
    if (it == sessions_.end()) return false;
    gone = std::move(it->second);
    sessions_.erase(it);
  }
  gone->end();
  return true;
}

size_t SessionStore::sweep() {
  std::vector<std::shared_ptr<WebSession>> gone;
  {
    std::lock_guard g(mutex_);
    Clock::time_point now = now_();
    for (auto it = sessions_.begin(); it != sessions_.end();) {
      if (expired(*it->second, now)) {
        gone.push_back(std::move(it->second));
        it = sessions_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& s : gone) s->end();
  return gone.size();
}

void SessionStore::end_all() {
  std::map<std::string, std::shared_ptr<WebSession>> gone;
  {
    std::lock_guard g(mutex_);
    gone.swap(sessions_);
  }
  for (auto& [digest, s] : gone) s->end();
}

size_t SessionStore::size() const {
  std::lock_guard g(mutex_);
  return sessions_.size();
}

}  // namespace host::web
