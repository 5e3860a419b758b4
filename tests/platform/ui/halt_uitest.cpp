// A halt in one thread ends every window of the session: the waiting threads wake and unwind, and
// the client sees the halt message with the statement on the clipboard.
#include <gtest/gtest.h>

#include "platform/db/rejected.h"
#include "platform/ui/driver.h"
#include "tests/platform/ui/ui_windows.h"

namespace {

namespace ui = platform::ui;
using uitest::Log;
using uitest::Unwound;

// Thread A waits in a window nested in another, and thread B waits in a message box over its own
// window. The halt is raised in A's inner handler, so it must pass through two nested loops in A
// and also wake B, which did nothing wrong.
TEST(Halt, AHaltInANestedWindowEndsEveryWindowAndUnwindsBothThreads) {
  platform::Session session;
  ui::Driver d(session);
  Log log;
  Unwound frames;
  // These flags sit just after the calls that the halt must leave by exception; if one of them
  // turns true, control went on past a halt.
  bool after_halt = false, b_answered = false;
  std::string b_saw;

  int a = d.start(
      [&] {
        auto outer = frames.guard();
        ui::Window w = uitest::dialog("A1");
        w.add(uitest::button("?Open"));
        // The second dialog runs inside this handler, so the outer loop stays suspended beneath it
        // on the same call stack and the exception has to cross both.
        uitest::run_dialog(std::move(w), log, [&](ui::OpenWindow&, const ui::Event& e) {
          if (e.control != "?Open") return;
          // A guard is taken in each window's frame: outer and inner in A, one in B. That gives
          // the count of 3 expected at the end.
          auto inner = frames.guard();
          ui::Window nested = uitest::dialog("A2");
          nested.add(uitest::button("?Fail"));
          uitest::run_dialog(std::move(nested), log, [&](ui::OpenWindow&, const ui::Event& e) {
            if (e.control != "?Fail") return;
            platform::db::halt_rejected("Error en la sentencia", "DELETE FROM TST WHERE X = ?",
                                        "no such column: X");
          });
          after_halt = true;
        });
        after_halt = true;
      },
      "A");
  d.press("?Open");

  int b = d.start(
      [&] {
        auto frame = frames.guard();
        ui::Window w = uitest::dialog("B1");
        w.add(uitest::button("?Ask"));
        uitest::run_dialog(std::move(w), log, [&](ui::OpenWindow&, const ui::Event& e) {
          if (e.control != "?Ask") return;
          try {
            ui::message({.text = "Continuar?", .buttons = ui::kYes | ui::kNo});
            b_answered = true;
          } catch (const platform::Halt& h) {
            b_saw = h.what();
            throw;
          }
        });
        after_halt = true;
      },
      "B");
  d.press("?Ask");
  ASSERT_TRUE(d.message_box());
  // Stacks are counted by thread, not by window: A has two windows open and still counts once.
  ASSERT_EQ(d.view().stacks.size(), 2u);

  // Starting B made it the thread that presses go to, so the driver has to be pointed back at A
  // before "?Fail".
  d.use(a);
  testing::internal::CaptureStderr();
  d.press("?Fail");  // returns: a halt is an outcome, not a failure of the driver
  std::string logged = testing::internal::GetCapturedStderr();
  // The comparison is on the whole captured text, so a second line logged while B unwinds would
  // fail it.
  EXPECT_EQ(logged,
            "qxev: sesión detenida: Error en la sentencia DELETE FROM TST WHERE X = ? no such "
            "column: X\n")
      << "the log keeps the halt once, whole, though two threads unwound";

  EXPECT_TRUE(d.halted());
  EXPECT_EQ(d.view().halt_message,
            "Error en la sentencia DELETE FROM TST WHERE X = ? no such column: X");
  // The message joins summary, statement and reason with spaces, whereas the clipboard receives
  // the statement alone.
  EXPECT_EQ(d.view().clipboard, "DELETE FROM TST WHERE X = ?");
  EXPECT_TRUE(d.view().stacks.empty()) << "a window of the session is still open";
  EXPECT_FALSE(d.running(a));
  EXPECT_FALSE(d.running(b));
  EXPECT_EQ(frames.count.load(), 3) << "not every window's frame unwound";
  EXPECT_EQ(b_saw, "Error en la sentencia DELETE FROM TST WHERE X = ? no such column: X");
  EXPECT_FALSE(b_answered);
  EXPECT_FALSE(after_halt);
}

TEST(Halt, AHaltedSessionTakesNoEventAndStartsNothing) {
  platform::Session session;
  ui::Driver d(session);
  Log log;
  d.start(
      [&] {
        ui::Window w = uitest::dialog("A1");
        w.add(uitest::button("?Fail"));
        uitest::run_dialog(std::move(w), log, [&](ui::OpenWindow&, const ui::Event& e) {
          if (e.control == "?Fail") platform::Session::current()->halt("parada");
        });
      },
      "A");
  d.press("?Fail");
  ASSERT_TRUE(d.halted());

  // An event sent after the halt comes back as an ordinary outcome that still carries the halt
  // message; starting a procedure, tried next, throws instead.
  ui::Outcome o = d.send(ui::Event::press("?OK"));
  EXPECT_EQ(o.state, ui::Outcome::State::kHalted);
  EXPECT_EQ(o.view.halt_message, "parada");

  bool ran = false;
  try {
    d.start([&] { ran = true; }, "despues");
    ADD_FAILURE() << "a halted session started a procedure";
  } catch (const ui::DriverError& e) {
    EXPECT_STREQ(e.what(),
                 "starting 'despues': procedure 'despues' failed: not started: the session halted");
  }
  // The exception alone would not prove that the body was skipped, so the flag checks that it was
  // never entered.
  EXPECT_FALSE(ran);
}

TEST(Halt, AHaltFromOutsideTheChannelStillWakesTheWaitingThreads) {
  // The session halts on a thread the channel does not know (a batch step bound to the same
  // session); its waiting window must still end.
  platform::Session session;
  ui::Driver d(session);
  Log log;
  Unwound frames;
  int a = d.start(
      [&] {
        auto frame = frames.guard();
        uitest::run_dialog(uitest::dialog("A1"), log);
      },
      "A");
  // The join makes the halt complete before the driver is asked anything, so the test does not
  // race with the thread that halts.
  std::thread([&] {
    platform::SessionScope scope(session);
    try {
      // halt throws on the thread that calls it, and an exception leaving a std::thread function
      // ends the process, hence the catch below.
      session.halt("desde fuera");
    } catch (const platform::Halt&) {
    }
  }).join();
  // No event was sent that could wait for the result. The join shows that the halting thread
  // ended, not that A has unwound, so settle must come before the checks on A.
  ui::Outcome o = d.settle();
  EXPECT_EQ(o.state, ui::Outcome::State::kHalted);
  EXPECT_EQ(o.view.halt_message, "desde fuera");
  EXPECT_FALSE(d.running(a));
  EXPECT_EQ(frames.count.load(), 1);
}

}  // namespace
