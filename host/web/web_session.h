#pragma once
// One logged-in browser: the user's host session, its display channel (the threads its
// procedures run on and their windows), the documents handed out to it, and what the web
// server keeps to check the browser's requests (its CSRF token and its times).
//
// The host session is made here and ends here: end() ends every thread of the session, and
// nothing starts on it afterwards.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "host/web/clock.h"
#include "host/web/documents.h"
#include "platform/session/session.h"
#include "platform/ui/channel.h"

namespace host::web {

// Who logged in, as the page shows it.
struct Profile {
  std::string name;
  bool admin = false;
};

class WebSession {
 public:
  // Installs the session's document handler: a file a procedure opens goes on the shelf.
  WebSession(std::unique_ptr<platform::Session> host, Profile profile, std::string csrf,
             Clock::time_point now);
  ~WebSession();  // ends the session
  WebSession(const WebSession&) = delete;
  WebSession& operator=(const WebSession&) = delete;

  platform::Session& host() { return *host_; }
  platform::ui::DisplayChannel& channel() { return platform::ui::DisplayChannel::of(*host_); }
  DocumentShelf& documents() { return *documents_; }
  const std::string& user() const { return host_->user(); }
  const Profile& profile() const { return profile_; }
  const std::string& csrf() const { return csrf_; }

  // Set once, before the session is stored: its id in the database's list of web sessions,
  // and the stamp of the user's access (password, active, administrator) when it began.
  void set_identity(std::string id, std::string access_stamp);
  const std::string& id() const { return id_; }
  const std::string& access_stamp() const { return access_stamp_; }
  // Called once, after the session's threads have ended.
  void on_end(std::function<void()> hook);

  Clock::time_point created() const { return created_; }
  Clock::time_point last_seen() const { return last_seen_.load(); }
  void touch(Clock::time_point now) { last_seen_.store(now); }

  // Starts `work`, named `name`, on a new thread of the host session with a window stack of
  // its own, and returns the thread's stack id (from 1); 0 when the session has ended or
  // halted.
  int start(std::string name, std::function<void()> work);

  // Ends the session: every thread of it unwinds (a waiting one at once, a working one at its
  // next wait or progress report) and is joined; nothing starts afterwards. Safe to call more
  // than once and from any thread but the session's own.
  void end();

 private:
  std::unique_ptr<platform::Session> host_;
  std::shared_ptr<DocumentShelf> documents_;
  const Profile profile_;
  const std::string csrf_;
  const Clock::time_point created_;
  std::atomic<Clock::time_point> last_seen_;
  std::string id_, access_stamp_;
  std::mutex mutex_;
  bool ended_ = false;
  std::function<void()> on_end_;
};

}  // namespace host::web
