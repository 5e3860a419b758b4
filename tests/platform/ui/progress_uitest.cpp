// Long work: a client that does not wait for it sees the working thread's progress; a driver
// whose procedure never waits for the user fails with a timeout instead of hanging; ending the
// session ends waiting and working threads alike.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/ui/driver.h"
#include "platform/ui/json.h"
#include "tests/platform/ui/ui_windows.h"

namespace {

namespace ui = platform::ui;
using uitest::Gate;
using uitest::Log;

// Procedures run on session threads while the test thread watches them through the driver's
// outcomes. A zero timeout makes send() and settle() report kWorking at once instead of waiting
// for the work to end. Gates fix the order in between: the procedure opens one after its report,
// then blocks on another until the test has looked. The test has to open that second gate before
// it calls settle() without a timeout, or the work could not finish.
TEST(Progress, AClientSeesTheProgressOfLongWork) {
  platform::Session session;
  ui::Driver d(session);
  Log log;
  // Each step needs its own pair of gates, because a gate stays open once opened and could not
  // hold the next step.
  struct Step {
    int given;
    int shown;
    Gate reached, go_on;
  };
  // The percentage is held within 0 to 100, so 250 shows as 100 and -5 as 0, while the text keeps
  // the number as given. The last step also shows that progress may go back, from 100 to 0. Gates
  // hold a mutex and cannot be copied, so the steps are built in place and looped over by
  // reference.
  Step steps[] = {{0, 0, {}, {}}, {40, 40, {}, {}}, {250, 100, {}, {}}, {-5, 0, {}, {}}};
  int stack = d.start(
      [&] {
        ui::Window w = uitest::dialog("Proceso");
        w.add(uitest::button("?Start"));
        uitest::run_dialog(std::move(w), log, [&](ui::OpenWindow&, const ui::Event& e) {
          if (e.control != "?Start") return;
          for (auto& s : steps) {
            ui::progress(s.given, "Calculando " + std::to_string(s.given));
            // Opened after the report, so that the test finds this step's progress and not the
            // previous one's.
            s.reached.open();
            s.go_on.wait();
          }
        });
      },
      "WinGen");

  // Waiting here for the work to end would run into the driver's timeout, since the handler stands
  // at a gate that is opened further down.
  ui::Outcome o = d.send(ui::Event::press("?Start"), std::chrono::milliseconds(0));
  EXPECT_EQ(o.state, ui::Outcome::State::kWorking);
  for (auto& s : steps) {
    s.reached.wait();
    o = d.settle(std::chrono::milliseconds(0));
    ASSERT_EQ(o.state, ui::Outcome::State::kWorking) << s.given;
    const ui::StackView* v = o.view.stack(stack);
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->working);
    EXPECT_TRUE(v->progress.shown);
    EXPECT_EQ(v->progress.percent, s.shown) << s.given;
    EXPECT_EQ(v->progress.text, "Calculando " + std::to_string(s.given));
    nlohmann::json j = ui::json_of(o);
    EXPECT_EQ(j["state"], "working");
    EXPECT_EQ(j["view"]["busy"], true);
    EXPECT_EQ(j["view"]["stacks"][0]["progress"]["percent"], s.shown);
    // The windows are shown as they were when the thread last waited.
    EXPECT_EQ(v->windows.size(), 1u);
    s.go_on.open();
  }
  o = d.settle();
  EXPECT_EQ(o.state, ui::Outcome::State::kWaiting);
  // The last report showed 0, so it is the return to waiting that takes the progress away, not
  // reaching 100.
  EXPECT_FALSE(o.view.stack(stack)->progress.shown) << "progress outlived the work";
  EXPECT_TRUE(ui::json_of(o)["view"]["stacks"][0]["progress"].is_null());
}

// Work that changes what its window shows as it goes shows it when it says so, and only then.
TEST(Progress, WorkShowsItsWindowAsItIsWhenItAsks) {
  platform::Session session;
  ui::Driver d(session);
  Log log;
  // The procedure opens changed and shown; the test opens go_on and finish.
  Gate changed, shown, go_on, finish;
  int stack = d.start(
      [&] {
        ui::Window w = uitest::dialog("Proceso");
        w.add(uitest::button("?Start"));
        w.add({.name = "?Chart", .kind = ui::ControlKind::kChart});
        uitest::run_dialog(std::move(w), log, [&](ui::OpenWindow& open, const ui::Event& e) {
          if (e.control != "?Start") return;
          // This changes the procedure's own window. The progress report that follows does not
          // publish it, so the test still counts 0 bars until show_windows() is called.
          open->at("?Chart").bars = {{"Hechos", 1}};
          ui::progress(50, "Mitad");
          changed.open();
          go_on.wait();
          ui::show_windows();
          shown.open();
          finish.wait();
        });
      },
      "WinGen");
  // Counts the bars in the outcome's view, which is what a client would see, not in the window the
  // procedure is changing.
  auto chart_bars = [&](const ui::Outcome& o) {
    return o.view.stack(stack)->windows.back().window.at("?Chart").bars.size();
  };
  d.send(ui::Event::press("?Start"), std::chrono::milliseconds(0));
  changed.wait();
  ui::Outcome o = d.settle(std::chrono::milliseconds(0));
  ASSERT_EQ(o.state, ui::Outcome::State::kWorking);
  EXPECT_EQ(chart_bars(o), 0u) << "as the window was when the thread last waited";
  go_on.open();
  shown.wait();
  o = d.settle(std::chrono::milliseconds(0));
  ASSERT_EQ(o.state, ui::Outcome::State::kWorking);
  EXPECT_EQ(chart_bars(o), 1u);
  EXPECT_EQ(o.view.stack(stack)->progress.percent, 50) << "the progress stays shown";
  finish.open();
  o = d.settle();
  EXPECT_EQ(o.state, ui::Outcome::State::kWaiting);
  EXPECT_EQ(chart_bars(o), 1u);
}

// A cancel is only noted: the work sees it at its next report and at every later one, and the
// thread's next work starts afresh once it waited for the user.
TEST(Progress, CancelledWorkSeesItAtItsNextReport) {
  platform::Session session;
  ui::Driver d(session);
  Log log;
  // Filled on the procedure's thread; the test reads or clears it once settle() or press() has
  // returned and the thread waits again.
  std::vector<bool> went_on;
  Gate reached, go_on;
  int stack = d.start(
      [&] {
        ui::Window w = uitest::dialog("Proceso");
        w.add(uitest::button("?Start"));
        uitest::run_dialog(std::move(w), log, [&](ui::OpenWindow&, const ui::Event& e) {
          if (e.control != "?Start") return;
          went_on.push_back(ui::progress_or_cancel(10, "Generando"));
          // The first report of a run stops here so that the test can cancel between 10 and 60.
          // The second run comes here too, as the test has cleared the vector, but go_on is still
          // open by then and does not hold it.
          if (went_on.size() == 1) {
            reached.open();
            go_on.wait();
          }
          // progress_or_cancel() answers false after a cancel and leaves it to the procedure to
          // stop. This one goes on, to show that the answer stays false at 90 as well.
          went_on.push_back(ui::progress_or_cancel(60, "Generando"));
          went_on.push_back(ui::progress_or_cancel(90, "Generando"));
        });
      },
      "WinGen");

  // The dialog is waiting for the user, so there is nothing to cancel yet.
  ui::Outcome o = d.send(ui::Event::cancel(), std::chrono::milliseconds(0));
  EXPECT_EQ(o.state, ui::Outcome::State::kRefused);
  EXPECT_EQ(o.reason, "thread " + std::to_string(stack) + " has no work to cancel");

  EXPECT_EQ(d.send(ui::Event::press("?Start"), std::chrono::milliseconds(0)).state,
            ui::Outcome::State::kWorking);
  reached.wait();
  o = d.settle(std::chrono::milliseconds(0));
  ASSERT_TRUE(o.view.stack(stack));
  EXPECT_TRUE(o.view.stack(stack)->progress.cancellable);
  EXPECT_FALSE(o.view.stack(stack)->progress.cancelling);
  // A cancel is accepted while the thread works and sets a mark in its progress; the outcome is
  // still kWorking because the procedure has not come to its next report.
  o = d.send(ui::Event::cancel(), std::chrono::milliseconds(0));
  ASSERT_EQ(o.state, ui::Outcome::State::kWorking) << o.reason;
  EXPECT_TRUE(o.view.stack(stack)->progress.cancelling);
  EXPECT_EQ(ui::json_of(o)["view"]["stacks"][0]["progress"]["cancelling"], true);
  // A second press of the button changes nothing.
  EXPECT_EQ(d.send(ui::Event::cancel(), std::chrono::milliseconds(0)).state,
            ui::Outcome::State::kWorking);
  go_on.open();
  EXPECT_EQ(d.settle().state, ui::Outcome::State::kWaiting);
  // The report at 10 came before the cancel and those at 60 and 90 after it.
  EXPECT_EQ(went_on, (std::vector<bool>{true, false, false}));

  went_on.clear();
  d.press("?Start");
  EXPECT_EQ(went_on, (std::vector<bool>{true, true, true})) << "the cancel outlived its work";
}

TEST(Progress, WorkThatReportsPlainProgressCannotBeCancelled) {
  platform::Session session;
  ui::Driver d(session);
  Gate reached, go_on;
  // launch() does not wait for the procedure to settle. start() would time out here, because the
  // procedure neither waits for the user nor ends until go_on is opened.
  const int stack = d.launch([&] {
    ui::progress(20, "Calculando");
    reached.open();
    go_on.wait();
  });
  reached.wait();
  ui::Outcome o = d.send(ui::Event::cancel(), std::chrono::milliseconds(0));
  EXPECT_EQ(o.state, ui::Outcome::State::kRefused);
  EXPECT_EQ(o.reason, "thread " + std::to_string(stack) + " has no work to cancel");
  EXPECT_FALSE(o.view.stack(stack)->progress.cancellable);
  go_on.open();
  // The procedure has ended without ever opening a window, and the session still counts as
  // waiting, not as ended.
  EXPECT_EQ(d.settle().state, ui::Outcome::State::kWaiting);
}

TEST(Progress, ADriverFailsWithATimeoutWhenAProcedureNeverWaits) {
  platform::Session session;
  ui::Driver d(session, std::chrono::milliseconds(200));
  Gate gate;
  try {
    d.start([&] { gate.wait(); }, "Bucle");
    ADD_FAILURE() << "the driver returned while the procedure worked";
  } catch (const ui::DriverError& e) {
    std::string what = e.what();
    // A search that may match only at position 0 tests for a prefix; the thread's number follows
    // it and is not fixed.
    EXPECT_EQ(what.rfind("starting 'Bucle': timed out after 200 ms; the session did not wait for "
                         "the user again (thread ",
                         0),
              0u)
        << what;
    EXPECT_NE(what.find("'Bucle' working"), std::string::npos) << what;
  }
  // The timeout did not stop the procedure. It holds the gate by reference, so it has to be let
  // through and settled before the gate is destroyed.
  gate.open();
  EXPECT_EQ(d.settle().state, ui::Outcome::State::kWaiting);
  EXPECT_TRUE(d.view().stacks.empty());
}

TEST(Progress, AProcedureThatThrowsFailsTheNextAction) {
  platform::Session session;
  ui::Driver d(session);
  try {
    // The exception is thrown on the procedure's thread and comes out of start() on the test's
    // thread as a DriverError carrying its text.
    d.start([] { throw std::runtime_error("falta la tabla"); }, "Roto");
    ADD_FAILURE() << "the failure went unseen";
  } catch (const ui::DriverError& e) {
    EXPECT_STREQ(e.what(), "starting 'Roto': procedure 'Roto' failed: falta la tabla");
  }
}

TEST(Progress, EndingTheSessionEndsWaitingAndWorkingThreads) {
  platform::Session session;
  ui::Driver d(session);
  Log log;
  // Each of the three procedures keeps a guard in its frame, so a count of 3 shows that all of
  // them unwound and ran their destructors.
  uitest::Unwound frames;
  d.start([&] {
    auto frame = frames.guard();
    uitest::run_dialog(uitest::dialog("A"), log);
  });
  d.start([&] {
    auto frame = frames.guard();
    ui::Window w = uitest::dialog("B");
    ui::OpenWindow open(std::move(w));
    ui::message({.text = "Esperando"});
  });
  // A thread in long work ends at its next progress report.
  std::atomic<int> reports{0};
  // Started on the channel itself, since the driver's start() would wait for a thread that never
  // waits for the user.
  auto worker = d.channel().start("C", [&] {
    auto frame = frames.guard();
    // The loop has no exit of its own, so the thread can leave it only by an exception out of
    // progress().
    for (;;) ui::progress(++reports % 100, "Trabajando");
  });
  while (reports.load() == 0) std::this_thread::yield();

  // C has entered its loop by now, so the shutdown meets a thread at work as well as one waiting
  // in a dialog and one in a message box.
  EXPECT_TRUE(d.channel().shutdown(std::chrono::seconds(10)));
  EXPECT_EQ(frames.count.load(), 3);
  EXPECT_TRUE(worker->ended());
  // Being ended by the session is not recorded as a failure of the procedure.
  EXPECT_EQ(worker->failure(), "");
  ui::Outcome o = d.settle();
  EXPECT_EQ(o.state, ui::Outcome::State::kEnded);
  EXPECT_TRUE(o.view.ended);
  EXPECT_TRUE(o.view.stacks.empty());

  // Starting on an ended channel neither throws nor gives null: the result is a thread that has
  // already ended and whose failure says why.
  auto late = d.channel().start("D", [] {});
  EXPECT_TRUE(late->ended());
  EXPECT_EQ(late->failure(), "not started: the session ended");
  EXPECT_EQ(d.send(ui::Event::close()).state, ui::Outcome::State::kRefused);
}

}  // namespace
