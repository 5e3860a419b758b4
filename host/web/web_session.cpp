#include "host/web/web_session.h"

namespace host::web {

WebSession::WebSession(std::unique_ptr<platform::Session> host, Profile profile, std::string csrf,
                       Clock::time_point now)
    : host_(std::move(host)),
      documents_(std::make_shared<DocumentShelf>()),
      profile_(std::move(profile)),
      csrf_(std::move(csrf)),
      created_(now),
      last_seen_(now) {
  host_->set_document_handler(
      [shelf = documents_](const std::string& path) { shelf->hand_out(path); });
}

WebSession::~WebSession() { end(); }

int WebSession::start(std::string name, std::function<void()> work) {
  std::lock_guard g(mutex_);
  if (ended_ || host_->halted()) return 0;
  auto thread = channel().start(std::move(name), std::move(work));
  // A channel that stopped starting threads (a halt it saw first) hands back an ended thread.
  if (thread->ended() && thread->failure().starts_with("not started")) return 0;
  return thread->stack();
}

void WebSession::set_identity(std::string id, std::string access_stamp) {
  id_ = std::move(id);
  access_stamp_ = std::move(access_stamp);
}

void WebSession::on_end(std::function<void()> hook) {
  std::lock_guard g(mutex_);
  on_end_ = std::move(hook);
}

void WebSession::end() {
  {
    std::lock_guard g(mutex_);
    ended_ = true;
  }
  // A thread busy in long work without progress reports ends only when it returns; the host
  // session must outlive it, so the wait goes on for as long as that takes.
  while (!channel().shutdown(std::chrono::seconds(1))) {
  }
  std::function<void()> hook;
  {
    std::lock_guard g(mutex_);
    hook.swap(on_end_);
  }
  if (hook) hook();
}

}  // namespace host::web
