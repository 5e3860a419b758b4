// Each thread of a session has its own stack of windows, and the session's work lock never lets
// two of them work at once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/ui/driver.h"
#include "tests/platform/ui/ui_windows.h"

namespace {

namespace ui = platform::ui;
using uitest::Log;

// A window whose "?Open" opens a dialog above it and whose "?Work" runs `work`.
void worker(const std::string& title, Log& log, const std::function<void()>& work = {}) {
  ui::Window w = uitest::dialog(title);
  w.add(uitest::button("?Open"));
  w.add(uitest::button("?Work"));
  uitest::run_dialog(std::move(w), log, [&](ui::OpenWindow&, const ui::Event& e) {
    if (e.kind != ui::EventKind::kPress) return;
    if (e.control == "?Open") uitest::run_dialog(uitest::dialog(title + "2"), log);
    if (e.control == "?Work" && work) work();
  });
}

std::vector<std::string> titles(const ui::StackView& s) {
  std::vector<std::string> out;
  for (const auto& w : s.windows) out.push_back(w.window.title);
  return out;
}

TEST(Threads, EachThreadHasItsOwnStackShownSideBySide) {
  platform::Session session;
  ui::Driver d(session);
  Log log;
  int a = d.start([&] { worker("A", log); }, "BrwA");
  int b = d.start([&] { worker("B", log); }, "BrwB");
  ASSERT_EQ(d.view().stacks.size(), 2u);
  EXPECT_EQ(d.view().stacks[0].id, a);
  EXPECT_EQ(d.view().stacks[0].name, "BrwA");
  EXPECT_EQ(d.view().stacks[1].name, "BrwB");

  d.use(a);
  d.press("?Open");
  EXPECT_EQ(titles(*d.view().stack(a)), (std::vector<std::string>{"A", "A2"}));
  EXPECT_EQ(titles(*d.view().stack(b)), (std::vector<std::string>{"B"}));

  // The user switches to the other thread's window while A2 stays open.
  d.use(b);
  d.type("?Entry", "b");
  EXPECT_EQ(log.lines().back(), "B: accept ?Entry 'b'");
  EXPECT_EQ(titles(*d.view().stack(a)), (std::vector<std::string>{"A", "A2"}));

  // An event naming only a window goes to that window's thread.
  ui::Event to_a2 = ui::Event::press("?OK");
  to_a2.window = d.view().stack(a)->top()->id;
  EXPECT_EQ(d.send(to_a2).state, ui::Outcome::State::kWaiting);
  EXPECT_EQ(log.lines().back(), "A2: press ?OK");
  EXPECT_EQ(titles(*d.view().stack(a)), (std::vector<std::string>{"A"}));

  d.press("?OK");
  EXPECT_FALSE(d.running(b));
  EXPECT_TRUE(d.running(a));
  ASSERT_EQ(d.view().stacks.size(), 1u);
  EXPECT_EQ(d.view().stacks[0].id, a);
}

TEST(Threads, AnEventForAWaitingThreadWaitsForTheWorkingOneToWaitToo) {
  platform::Session session;
  ui::Driver d(session);
  Log log;
  uitest::Gate gate, a_began;
  std::vector<std::string> order;  // written only while holding the work lock
  std::atomic<bool> a_working{false};
  bool b_saw_a_working = false;
  int a = d.start(
      [&] {
        worker("A", log, [&] {
          a_working = true;
          order.push_back("A begins");
          a_began.open();
          gate.wait();
          order.push_back("A ends");
          a_working = false;
        });
      },
      "A");
  int b = d.start(
      [&] {
        worker("B", log, [&] {
          b_saw_a_working = a_working;
          order.push_back("B works");
        });
      },
      "B");

  d.use(a);
  ui::Outcome o = d.send(ui::Event::press("?Work"), std::chrono::milliseconds(0));
  EXPECT_EQ(o.state, ui::Outcome::State::kWorking);
  a_began.wait();  // A works, and holds the work lock, until the gate opens
  d.use(b);
  o = d.send(ui::Event::press("?Work"), std::chrono::milliseconds(20));
  EXPECT_EQ(o.state, ui::Outcome::State::kWorking);
  EXPECT_TRUE(o.view.stack(a)->working);
  EXPECT_TRUE(o.view.stack(b)->working) << "the event for B was taken";

  // A second event for B while it has one in hand is refused, not queued.
  o = d.send(ui::Event::press("?Work"), std::chrono::milliseconds(0));
  EXPECT_EQ(o.state, ui::Outcome::State::kRefused);
  EXPECT_EQ(o.reason, "thread " + std::to_string(b) + " is working");

  gate.open();
  EXPECT_EQ(d.settle().state, ui::Outcome::State::kWaiting);
  EXPECT_EQ(order, (std::vector<std::string>{"A begins", "A ends", "B works"}));
  EXPECT_FALSE(b_saw_a_working);
}

TEST(Threads, TheWorkLockNeverLetsTwoThreadsWorkAtOnce) {
  platform::Session session;
  ui::Driver d(session);
  Log log;
  std::atomic<int> inside{0}, overlaps{0}, handled{0};
  auto work = [&] {
    if (++inside > 1) ++overlaps;
    for (int i = 0; i < 50; ++i) std::this_thread::yield();
    --inside;
    ++handled;
  };
  int a = d.start([&] { worker("A", log, work); }, "A");
  int b = d.start([&] { worker("B", log, work); }, "B");
  const int rounds = 100;
  for (int r = 0; r < rounds; ++r) {
    // Both threads are handed an event before either is waited for, so both want to work.
    ui::Event to_a = ui::Event::press("?Work"), to_b = ui::Event::press("?Work");
    to_a.stack = a;
    to_b.stack = b;
    ASSERT_NE(d.send(to_a, std::chrono::milliseconds(0)).state, ui::Outcome::State::kRefused);
    ASSERT_NE(d.send(to_b, std::chrono::milliseconds(0)).state, ui::Outcome::State::kRefused);
    ASSERT_EQ(d.settle().state, ui::Outcome::State::kWaiting) << "round " << r;
  }
  EXPECT_EQ(handled.load(), 2 * rounds);
  EXPECT_EQ(overlaps.load(), 0);
}

TEST(Threads, ATestThreadBoundToTheSessionLetsItsThreadsWorkWhileTheDriverWaits) {
  // A database fixture binds the test thread to its session and so holds the work lock.
  platform::Session session;
  platform::SessionScope bound(session);
  ui::Driver d(session);
  Log log;
  int stack = d.start([&] { worker("A", log); }, "A");
  d.type("?Entry", "uno");
  d.press("?OK");
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"A: accept ?Entry 'uno'", "A: press ?OK"}));
  EXPECT_FALSE(d.running(stack));
}

}  // namespace
