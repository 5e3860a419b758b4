#include "host/web/web_session.h"

namespace host::web {

WebSession::WebSession(std::unique_ptr<platform::Session> host, Profile profile, std::string csrf,
                       Clock::time_point now)
    : host_(std::move(host)),
      profile_(std::move(profile)),
      csrf_(std::move(csrf)),
      created_(now),
      last_seen_(now) {}

WebSession::~WebSession() { end(); }

int WebSession::start(std::function<void()> work) {
  std::lock_guard g(mutex_);
  if (ended_ || host_->halted()) return 0;
  reap_locked();
  auto done = std::make_shared<std::atomic<bool>>(false);
  // The mark goes with the last copy of the work, when the thread ends, whether the work ran
  // (a halted session runs none) or not.
  struct Mark {
    std::shared_ptr<std::atomic<bool>> done;
    ~Mark() { done->store(true); }
  };
  auto mark = std::make_shared<Mark>();
  mark->done = done;
  std::thread t = platform::start_session_thread(
      *host_, [work = std::move(work), mark = std::move(mark)] { work(); });
  threads_.push_back({std::move(t), std::move(done)});
  return ++started_;
}

void WebSession::reap_locked() {
  std::erase_if(threads_, [](Thread& t) {
    if (!t.done->load()) return false;
    t.thread.join();
    return true;
  });
}

void WebSession::end() {
  std::vector<Thread> threads;
  {
    std::lock_guard g(mutex_);
    ended_ = true;
    threads.swap(threads_);
  }
  for (auto& t : threads)
    if (t.thread.joinable()) t.thread.join();
}

}  // namespace host::web
