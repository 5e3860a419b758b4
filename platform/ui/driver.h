#pragma once
// The headless driver plays the user of one session in tests: it starts procedures on threads
// of the session, sends the events a user would, and reads what the windows show. Every action
// returns when the session waits for the user again, or throws DriverError when it does not do
// so within the driver's timeout, when the window refuses the event, or when a procedure it
// started failed with an exception.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/session/session.h"
#include "platform/ui/channel.h"

namespace platform::ui {

class DriverError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Driver {
 public:
  // The driver is the session's only client. A test thread bound to the session (a database
  // fixture's) lets the session's threads work while the driver waits.
  explicit Driver(Session& session, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Ends every thread of the session; aborts the test program, saying so, when one is still
  // working after the timeout, rather than hang.
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  DisplayChannel& channel() { return channel_; }
  std::chrono::milliseconds timeout() const { return timeout_; }

  // Starts the procedure on a new thread and waits until the session waits for the user.
  // Later actions address that thread's top window. Returns the thread's stack id.
  int start(std::function<void()> procedure, std::string name = "procedure");
  // Starts it without waiting.
  int launch(std::function<void()> procedure, std::string name = "procedure");
  // Makes later actions address another thread's top window.
  void use(int stack);
  int current_stack() const { return stack_; }

  // Window events, for the top window of the current thread.
  void type(const std::string& control, const std::string& text);  // accept
  void press(const std::string& control);
  void select(const std::string& list, int row);
  void activate(const std::string& list, int row);
  void click_header(const std::string& list, int column, int modifiers = 0);
  void key(int code, const std::string& focus = {});
  void locate(const std::string& list, const std::string& text);
  void export_list(const std::string& list, const std::string& format);
  void scroll(const std::string& list, ScrollKind how, long amount = 0);
  void expand(const std::string& tree, int row);
  void contract(const std::string& tree, int row);
  void choose_tab(const std::string& tab);
  void close();
  // Answers, for the current thread's message box, calendar or file dialog.
  void answer(Button button);
  void pick_date(int day);
  void cancel_date();
  void choose_file(const std::string& path);
  void cancel_file();
  // Asks the current thread's work to stop, as the progress box's Cancelar button does, and
  // waits until the session waits for the user again.
  void cancel_work();

  // Any event (its thread defaults to the current one); the outcome as it is, refusals
  // included. Waits up to `wait`, the timeout when not given.
  Outcome send(Event event, std::optional<std::chrono::milliseconds> wait = std::nullopt);
  Outcome settle(std::optional<std::chrono::milliseconds> wait = std::nullopt);

  // What the session showed after the last action.
  const SessionView& view() const { return view_; }
  const StackView& stack() const;  // the current thread's
  const Window& window() const;    // its top window
  int window_id() const;
  const Control& control(const std::string& name) const;
  // The cell texts of the rows in view of a list.
  std::vector<std::vector<std::string>> rows(const std::string& list) const;
  std::optional<MessageBox> message_box() const;
  std::optional<CalendarRequest> calendar() const;
  std::optional<FileRequest> file_dialog() const;
  bool halted() const { return view_.halted; }
  // Whether a thread this driver started has not ended yet.
  bool running(int stack) const;

 private:
  void act(Event event, const char* what);
  void expect(const Outcome& outcome, const std::string& what);
  std::string describe_working(const SessionView& view) const;

  Session& session_;
  DisplayChannel& channel_;
  std::chrono::milliseconds timeout_;
  int stack_ = 0;
  SessionView view_;
  struct Started {
    std::shared_ptr<const SessionThread> thread;
    bool reported = false;
  };
  std::vector<Started> started_;
};

}  // namespace platform::ui
