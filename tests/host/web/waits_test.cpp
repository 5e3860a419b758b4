// The waits of requests for their sessions to settle: each answered once, and the answers of
// different sessions made side by side, so that one slow answer does not hold up the others.
#include "host/web/waits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "host/web/web_session.h"
#include "platform/session/session.h"

namespace {

using namespace std::chrono_literals;
using host::web::SettleWaits;
using host::web::WebSession;
using Steady = std::chrono::steady_clock;

// A session without windows: settled from the start.
std::shared_ptr<WebSession> idle_session(const std::string& user) {
  return std::make_shared<WebSession>(std::make_unique<platform::Session>(nullptr, user),
                                      host::web::Profile{user, false}, "csrf",
                                      host::web::Clock::time_point{});
}

// Counts the answers begun, and lets an answer wait (boundedly) until `n` have begun.
struct Answers {
  std::mutex m;
  std::condition_variable cv;
  int begun = 0, finished = 0, saw_the_other = 0;
  void answer(int others_expected) {
    std::unique_lock lock(m);
    ++begun;
    cv.notify_all();
    if (cv.wait_for(lock, 3s, [&] { return begun > others_expected; })) ++saw_the_other;
    ++finished;
    cv.notify_all();
  }
  bool all_finished(int n) {
    std::unique_lock lock(m);
    return cv.wait_for(lock, 20s, [&] { return finished == n; });
  }
};

TEST(SettleWaits, AnswersOfDifferentSessionsAreMadeSideBySide) {
  SettleWaits waits(2);
  auto ana = idle_session("ANA"), bea = idle_session("BEA");
  Answers answers;
  for (const auto& s : {ana, bea})
    waits.add(s, Steady::now() + 10s, [&](const platform::ui::Outcome&) { answers.answer(1); });
  ASSERT_TRUE(answers.all_finished(2));
  // Made one after the other, the first would have waited out its bound for the second.
  EXPECT_EQ(answers.saw_the_other, 2);
}

TEST(SettleWaits, EachWaitIsAnsweredOnceAndStopAnswersWhatIsLeft) {
  auto ana = idle_session("ANA");
  std::atomic<int> calls{0};
  {
    SettleWaits waits(3);
    for (int i = 0; i < 50; ++i)
      waits.add(ana, Steady::now() + 10s, [&](const platform::ui::Outcome& o) {
        EXPECT_NE(o.state, platform::ui::Outcome::State::kWorking);
        ++calls;
      });
    waits.stop();
    EXPECT_EQ(calls, 50) << "every wait answered by the time stop returns";
    waits.add(ana, Steady::now() + 10s, [&](const platform::ui::Outcome&) { ++calls; });
    EXPECT_EQ(calls, 51) << "a wait added after the stop is answered at once";
  }
  EXPECT_EQ(calls, 51) << "none answered twice";
}

}  // namespace
