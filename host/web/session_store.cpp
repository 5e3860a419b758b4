/*
 * Maps token digests to live sessions and takes them out on logout, timeout, revocation or
 * shutdown. One mutex guards both maps; sessions leave the map under it and are ended after it is
 * released, since ending waits for threads. find and revoke end them through the ender, while
 * remove, sweep and end_all do so on the caller's thread. Expired and revoked sessions leave a
 * reason that later calls of find return.
 */
#include "host/web/session_store.h"

#include <vector>

#include "host/web/tokens.h"

namespace host::web {

namespace {
// Reasons kept for at most this many ended sessions; the oldest go first.
constexpr size_t kMaxEnded = 20000;
}  // namespace

SessionStore::SessionStore(Timeouts timeouts, Now now, Ender ender)
    : timeouts_(timeouts), now_(std::move(now)), ender_(std::move(ender)) {}

SessionStore::~SessionStore() { end_all(); }

// Both limits are inclusive: with the default 30 minutes, a session last seen exactly 30 minutes
// ago has expired. Activity moves only the idle limit, so a busy session still ends at the
// absolute one.
bool SessionStore::expired(const WebSession& s, Clock::time_point now) const {
  return now - s.last_seen() >= timeouts_.idle || now - s.created() >= timeouts_.absolute;
}

void SessionStore::end(std::shared_ptr<WebSession> s) {
  // Ending waits for the session's threads: never under the store's lock.
  if (ender_)
    ender_(std::move(s));
  else
    s->end();
}

void SessionStore::ended_locked(const std::string& digest, Found why, Clock::time_point now) {
  // A browser left alone longer than a session may live needs no reason any more.
  std::erase_if(ended_, [&](const auto& e) { return now - e.second.when >= timeouts_.absolute; });
  // Stops one below the limit, so the insertion that follows leaves at most kMaxEnded reasons.
  while (ended_.size() >= kMaxEnded) {
    auto oldest = ended_.begin();
    for (auto it = ended_.begin(); it != ended_.end(); ++it)
      if (it->second.when < oldest->second.when) oldest = it;
    ended_.erase(oldest);
  }
  ended_[digest] = {why, now};
}

void SessionStore::add(const std::string& digest, std::shared_ptr<WebSession> session) {
  std::lock_guard g(mutex_);
  sessions_[digest] = std::move(session);
}

SessionStore::Lookup SessionStore::find(std::string_view token) {
  auto digest = token_digest(token);
  // A token without a digest gets the default Lookup: kNone and no session.
  if (!digest) return {};
  std::shared_ptr<WebSession> gone;
  {
    std::lock_guard g(mutex_);
    auto it = sessions_.find(*digest);
    if (it == sessions_.end()) {
      auto e = ended_.find(*digest);
      return {e == ended_.end() ? Found::kNone : e->second.why, nullptr};
    }
    Clock::time_point now = now_();
    if (!expired(*it->second, now)) return {Found::kLive, it->second};
    gone = std::move(it->second);
    sessions_.erase(it);
    // Recorded under the same lock as the erase, so a concurrent find sees the session or its
    // reason, never a gap that reads as kNone.
    ended_locked(*digest, Found::kExpired, now);
  }
  end(std::move(gone));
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
  // No reason is recorded here, so the same cookie gets kNone afterwards.
  gone->end();
  return true;
}

std::vector<std::shared_ptr<WebSession>> SessionStore::revoke(
    const std::function<bool(const WebSession&)>& revoked) {
  std::vector<std::shared_ptr<WebSession>> gone;
  {
    std::lock_guard g(mutex_);
    Clock::time_point now = now_();
    for (auto it = sessions_.begin(); it != sessions_.end();) {
      // The predicate runs under the store's lock and must not call back into the store: the mutex
      // is not recursive.
      if (revoked(*it->second)) {
        gone.push_back(std::move(it->second));
        // The digest is read from the map node, so this has to come before the erase.
        ended_locked(it->first, Found::kRevoked, now);
        it = sessions_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Passes a copy of the pointer, so the returned list still holds the sessions.
  for (auto& s : gone) end(s);
  return gone;
}

size_t SessionStore::sweep() {
  std::vector<std::shared_ptr<WebSession>> gone;
  {
    std::lock_guard g(mutex_);
    Clock::time_point now = now_();
    for (auto it = sessions_.begin(); it != sessions_.end();) {
      if (expired(*it->second, now)) {
        gone.push_back(std::move(it->second));
        ended_locked(it->first, Found::kExpired, now);
        it = sessions_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // The sweeper's own thread may wait for the sessions' threads.
  for (auto& s : gone) s->end();
  return gone.size();
}

void SessionStore::end_all() {
  std::map<std::string, std::shared_ptr<WebSession>> gone;
  {
    std::lock_guard g(mutex_);
    // Leaves the map empty, so a second call, such as the destructor's after an explicit end_all,
    // finds nothing to end.
    gone.swap(sessions_);
  }
  for (auto& [digest, s] : gone) s->end();
}

size_t SessionStore::size() const {
  std::lock_guard g(mutex_);
  return sessions_.size();
}

size_t SessionStore::sessions_of(const std::string& user) const {
  std::lock_guard g(mutex_);
  size_t n = 0;
  // Sessions past a timeout count until find or sweep takes them out.
  for (const auto& [digest, s] : sessions_) n += s->user() == user;
  return n;
}

std::vector<std::shared_ptr<WebSession>> SessionStore::all() const {
  std::lock_guard g(mutex_);
  std::vector<std::shared_ptr<WebSession>> list;
  for (const auto& [digest, s] : sessions_) list.push_back(s);
  return list;
}

}  // namespace host::web
