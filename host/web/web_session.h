#pragma once
// One logged-in browser: the user's host session, the threads its procedures run on, and what
// the web server keeps to check the browser's requests (its CSRF token and its times).
//
// The host session is made here and ends here: end() ends every thread of the session, and
// nothing starts on it afterwards. Procedures run on threads of the host session; the window
// layer's display channel, once a session has one, owns those threads and their windows.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/web/clock.h"
#include "platform/session/session.h"

namespace host::web {

// Who logged in, as the page shows it.
struct Profile {
  std::string name;
  bool admin = false;
};

class WebSession {
 public:
  WebSession(std::unique_ptr<platform::Session> host, Profile profile, std::string csrf,
             Clock::time_point now);
  ~WebSession();  // ends the session
  WebSession(const WebSession&) = delete;
  WebSession& operator=(const WebSession&) = delete;

  platform::Session& host() { return *host_; }
  const std::string& user() const { return host_->user(); }
  const Profile& profile() const { return profile_; }
  const std::string& csrf() const { return csrf_; }

  Clock::time_point created() const { return created_; }
  Clock::time_point last_seen() const { return last_seen_.load(); }
  void touch(Clock::time_point now) { last_seen_.store(now); }

  // Starts `work` on a new thread of the host session and returns the number of the thread
  // in this session (from 1); 0 when the session has ended or halted.
  int start(std::function<void()> work);

  // Ends the session: waits for every thread of it to end and starts nothing afterwards.
  // Safe to call more than once and from any thread but the session's own. (A thread that
  // waits for its user is woken by the display channel's shutdown; without a channel, ending
  // waits for the procedure to return.)
  void end();

 private:
  struct Thread {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  void reap_locked();

  std::unique_ptr<platform::Session> host_;
  const Profile profile_;
  const std::string csrf_;
  const Clock::time_point created_;
  std::atomic<Clock::time_point> last_seen_;
  mutable std::mutex mutex_;
  std::vector<Thread> threads_;
  int started_ = 0;
  bool ended_ = false;
};

}  // namespace host::web
