// A procedure called from a window opens above it on the same thread; only the top window takes
// input, and the callee's answer comes back to its caller.
#include <gtest/gtest.h>

#include <thread>

#include "platform/session/request.h"
#include "platform/ui/driver.h"
#include "tests/platform/ui/ui_windows.h"

namespace {

namespace ui = platform::ui;
using uitest::Log;

// caller() runs on a session thread started by the driver, and its handler runs selector() when
// ?Open is pressed, so the second dialog's event loop nests inside the first one's callback. The
// answer comes back two ways: the chosen text as selector()'s return value and a request code
// through GlobalResponse(). Calls is shared by that thread and the test, which reads its plain
// fields after a driver call has returned. The last two tests use windows directly to show where
// waiting and opening are refused.
struct Calls {
  Log log;
  std::thread::id caller, callee;
  int responses = 0;
};

// The callee: a selector that leaves its answer where the caller looks for it on this thread.
std::optional<std::string> selector(Calls& calls) {
  calls.callee = std::this_thread::get_id();
  auto chosen = uitest::run_dialog(uitest::dialog("Interior"), calls.log);
  // ?Cancel and a close both give nullopt and so count as cancelled. An empty entry accepted with
  // ?OK still holds a value, "", and counts as completed.
  platform::GlobalResponse() = chosen ? platform::kRequestCompleted : platform::kRequestCancelled;
  return chosen;
}

// The caller: "?Open" calls the selector and puts what it chose into the entry.
void caller(Calls& calls) {
  calls.caller = std::this_thread::get_id();
  ui::Window w = uitest::dialog("Exterior");
  w.add(uitest::button("?Open", "&Buscar"));
  uitest::run_dialog(std::move(w), calls.log, [&](ui::OpenWindow& open, const ui::Event& e) {
    if (e.kind != ui::EventKind::kPress || e.control != "?Open") return;
    // Cleared before the call so that the code read afterwards is this callee's and not one left
    // by an earlier ?Open.
    platform::GlobalResponse() = platform::kNoResponse;
    auto chosen = selector(calls);
    calls.responses = platform::GlobalResponse();
    // The selector's window is already destroyed here, so this window is the top one again and the
    // dialog loop may go on to its next wait().
    if (chosen) open->at("?Entry").value = *chosen;
  });
}

TEST(Nesting, OnlyTheTopWindowOfAThreadTakesInput) {
  platform::Session session;
  ui::Driver d(session);
  Calls calls;
  d.start([&] { caller(calls); }, "exterior");
  // Taken while Exterior is still the top window; after ?Open the top one is Interior.
  int outer = d.window_id();
  d.press("?Open");
  ASSERT_EQ(d.stack().windows.size(), 2u);
  EXPECT_EQ(d.stack().windows[0].window.title, "Exterior");
  EXPECT_EQ(d.window().title, "Interior");

  size_t logged = calls.log.size();
  // Both dialogs have an ?OK, so an event wrongly passed on to the top window would close Interior
  // and add a line to the log.
  ui::Event to_outer = ui::Event::press("?OK");
  to_outer.window = outer;
  ui::Outcome o = d.send(to_outer);
  EXPECT_EQ(o.state, ui::Outcome::State::kRefused);
  EXPECT_EQ(o.reason, "window " + std::to_string(outer) + " is not the top window of thread " +
                          std::to_string(d.current_stack()));
  EXPECT_EQ(calls.log.size(), logged) << "the window below saw an event";

  // Without naming a window the driver reaches the top one.
  d.type("?Entry", "x");
  EXPECT_EQ(calls.log.lines().back(), "Interior: accept ?Entry 'x'");
  EXPECT_EQ(d.stack().windows[0].window.at("?Entry").value, "");
}

TEST(Nesting, ACalleeReturnsItsAnswerToTheCallerOnTheSameThread) {
  platform::Session session;
  ui::Driver d(session);
  Calls calls;
  int stack = d.start([&] { caller(calls); }, "exterior");

  d.press("?Open");
  d.type("?Entry", "E-7");
  d.press("?OK");
  EXPECT_EQ(d.window().title, "Exterior");
  EXPECT_EQ(d.stack().windows.size(), 1u);
  EXPECT_EQ(d.control("?Entry").value, "E-7");
  EXPECT_EQ(calls.responses, platform::kRequestCompleted);
  EXPECT_EQ(calls.caller, calls.callee);

  // A cancelled callee changes nothing in the caller.
  d.press("?Open");
  d.type("?Entry", "otro");
  d.close();
  EXPECT_EQ(d.window().title, "Exterior");
  EXPECT_EQ(d.control("?Entry").value, "E-7");
  EXPECT_EQ(calls.responses, platform::kRequestCancelled);

  d.press("?OK");
  EXPECT_FALSE(d.running(stack));
  EXPECT_EQ(calls.log.lines(),
            (std::vector<std::string>{"Exterior: press ?Open", "Interior: accept ?Entry 'E-7'",
                                      "Interior: press ?OK", "Exterior: press ?Open",
                                      "Interior: accept ?Entry 'otro'", "Interior: close",
                                      "Exterior: press ?OK"}));
}

TEST(Nesting, AWindowBelowTheTopCannotWait) {
  platform::Session session;
  ui::Driver d(session);
  std::string error;
  d.start(
      [&] {
        ui::OpenWindow outer(uitest::dialog("Exterior"));
        ui::OpenWindow inner(uitest::dialog("Interior"));
        // The error is caught inside the procedure so that the thread goes on to inner.wait(),
        // which lets start() return with Interior still open.
        try {
          outer.wait();
        } catch (const std::logic_error& e) {
          error = e.what();
        }
        inner.wait();
      },
      "exterior");
  EXPECT_NE(error.find("is not the top window of its thread"), std::string::npos) << error;
  EXPECT_EQ(d.window().title, "Interior");
}

TEST(Nesting, AWindowOpensOnlyOnAThreadOfTheChannel) {
  EXPECT_THROW(ui::OpenWindow(uitest::dialog("Suelta")), std::logic_error);
  EXPECT_THROW(ui::message({.text = "sin canal"}), std::logic_error);
}

}  // namespace
