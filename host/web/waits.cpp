#include "host/web/waits.h"

#include <algorithm>
#include <limits>

#include "host/web/web_session.h"

namespace host::web {

namespace ui = platform::ui;
using SteadyClock = std::chrono::steady_clock;

namespace {
// A halt that a session notes without its channel announcing it is seen this late at most.
constexpr auto kRecheck = std::chrono::milliseconds(100);
}  // namespace

Workers::Workers(int threads, size_t queue) : max_queue_(queue) {
  for (int i = 0; i < std::max(threads, 1); ++i) threads_.emplace_back([this] { run(); });
}

Workers::~Workers() { stop(); }

bool Workers::post(std::function<void()> work) {
  {
    std::lock_guard g(mutex_);
    if (stopping_ || queue_.size() >= max_queue_) return false;
    queue_.push_back(std::move(work));
  }
  ready_.notify_one();
  return true;
}

void Workers::stop() {
  {
    std::lock_guard g(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (auto& t : threads_)
    if (t.joinable()) t.join();
}

void Workers::run() {
  for (;;) {
    std::function<void()> work;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and nothing left
      work = std::move(queue_.front());
      queue_.pop_front();
    }
    work();
  }
}

SettleWaits::SettleWaits(int answer_threads)
    // Every wait may be answered at once; nothing is ever refused for want of room.
    : answers_(answer_threads, std::numeric_limits<size_t>::max()), thread_([this] { run(); }) {}

SettleWaits::~SettleWaits() { stop(); }

void SettleWaits::add(std::shared_ptr<WebSession> session, SteadyClock::time_point deadline,
                      Finish finish) {
  {
    std::lock_guard g(mutex_);
    if (!stopping_) {
      items_.push_back(std::make_shared<Item>(Item{std::move(session), deadline, std::move(finish)}));
      wake_.notify_one();
      return;
    }
  }
  finish(session->channel().settle(std::chrono::milliseconds(0)));
}

void SettleWaits::changed(const WebSession* session) {
  std::lock_guard g(mutex_);
  bool any = false;
  for (auto& i : items_)
    if (i->session.get() == session) any = i->dirty = true;
  if (any) wake_.notify_one();
}

size_t SettleWaits::size() const {
  std::lock_guard g(mutex_);
  return items_.size();
}

void SettleWaits::stop() {
  {
    std::lock_guard g(mutex_);
    if (stopping_ && !thread_.joinable()) return;
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  answers_.stop();  // after the answers the thread handed over
}

void SettleWaits::run() {
  auto last_full = SteadyClock::now();
  std::unique_lock lock(mutex_);
  for (;;) {
    auto now = SteadyClock::now();
    bool full = now - last_full >= kRecheck || stopping_;
    std::vector<std::shared_ptr<Item>> check;
    for (auto& i : items_)
      if (full || i->dirty || now >= i->deadline) {
        i->dirty = false;
        check.push_back(i);
      }
    if (full) last_full = now;
    if (check.empty()) {
      if (stopping_) return;
      auto until = last_full + kRecheck;
      for (auto& i : items_) until = std::min(until, i->deadline);
      wake_.wait_until(lock, until);
      continue;
    }
    bool stopping = stopping_;
    lock.unlock();
    std::vector<std::shared_ptr<Item>> done;
    for (auto& i : check) {
      ui::Outcome o = i->session->channel().settle(std::chrono::milliseconds(0));
      if (o.state != ui::Outcome::State::kWorking || stopping || SteadyClock::now() >= i->deadline) {
        auto outcome = std::make_shared<const ui::Outcome>(std::move(o));
        if (!answers_.post([i, outcome] { i->finish(*outcome); })) i->finish(*outcome);
        done.push_back(i);
      }
    }
    lock.lock();
    std::erase_if(items_, [&](const auto& i) {
      return std::find(done.begin(), done.end(), i) != done.end();
    });
  }
}

}  // namespace host::web
