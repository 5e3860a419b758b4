#pragma once
// What lets a request wait without holding one of the server's workers: a small pool of
// threads for work that blocks (a password hash, the end of a session's threads), and one
// thread that watches every request waiting for a session to settle (an event the procedure
// works on, the page's poll) and has it answered when its session's channel says so or when
// its time is up. The answers (a session's windows as JSON) are made by a few threads of
// their own: made on the watching thread, they queued behind each other under many users.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ui/view.h"

namespace host::web {

class WebSession;

class Workers {
 public:
  // `threads` run the work, and at most `queue` pieces wait for one.
  Workers(int threads, size_t queue);
  ~Workers();  // runs what was queued, then stops
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // Queues `work`; false when the queue is full or the pool stopped (nothing is run).
  bool post(std::function<void()> work);
  // Runs what is queued, then joins the threads; posting fails afterwards.
  void stop();

 private:
  void run();
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  size_t max_queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

class SettleWaits {
 public:
  using Finish = std::function<void(const platform::ui::Outcome&)>;
  SettleWaits() : SettleWaits(1) {}
  ~SettleWaits();  // answers every wait, then stops

  // `answer_threads` make the answers.
  explicit SettleWaits(int answer_threads);
  // Calls `finish` once, on one of the answering threads, with the session's outcome as soon as the
  // session settles (every thread waits for the user, or it halted or ended), or with its
  // working state at `deadline`.
  void add(std::shared_ptr<WebSession> session, std::chrono::steady_clock::time_point deadline,
           Finish finish);
  // The session's channel changed: its waits are checked again. Cheap; any thread.
  void changed(const WebSession* session);
  // Answers every wait with what its session shows now; adding afterwards answers at once.
  void stop();
  size_t size() const;

 private:
  struct Item {
    std::shared_ptr<WebSession> session;
    std::chrono::steady_clock::time_point deadline;
    Finish finish;
    bool dirty = true;
  };
  void run();
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::shared_ptr<Item>> items_;
  bool stopping_ = false;
  Workers answers_;  // before the thread, which posts to it
  std::thread thread_;
};

}  // namespace host::web
