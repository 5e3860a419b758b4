#pragma once
// The display channel is the one seam between a session's procedures and a screen: procedure
// threads open their windows on it and wait on it for the user, and one client (the web window
// server or the test driver) starts threads, reads the session's windows and sends events.
// There is one per session, and only one thread of the session works at a time.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/session/session.h"
#include "platform/ui/event.h"
#include "platform/ui/view.h"

namespace platform::ui {

// What a client knows of a thread it started.
class SessionThread {
 public:
  int stack() const { return stack_; }
  const std::string& name() const { return name_; }
  bool ended() const;
  // What ended the thread when it was not its own return or a halt (an exception, or a session
  // that would start nothing more); empty otherwise.
  std::string failure() const;

 private:
  friend class DisplayChannel;
  SessionThread(int stack, std::string name) : stack_(stack), name_(std::move(name)) {}
  void end(std::string failure);

  const int stack_;
  const std::string name_;
  mutable std::mutex mutex_;
  bool ended_ = false;
  std::string failure_;
};

class DisplayChannel {
 public:
  // The session's channel, made on first use; it lives as long as the session, whose owner
  // calls shutdown() before the session ends.
  static DisplayChannel& of(Session& session);
  // The channel that started the calling thread; null on any other thread.
  static DisplayChannel* current();

  ~DisplayChannel();
  DisplayChannel(const DisplayChannel&) = delete;
  DisplayChannel& operator=(const DisplayChannel&) = delete;

  Session& session() const { return session_; }

  // --- Client side: on any thread that does not hold the session's work lock.

  // Starts `procedure` on a new thread of the session with a stack of windows of its own. A
  // session that halted or ended starts nothing: the handle has ended, saying why.
  std::shared_ptr<const SessionThread> start(std::string name, std::function<void()> procedure);

  // Delivers the event to the top window of its thread (or, for an answer, to the thread's
  // message box, calendar or file dialog), then waits as settle() does. An event the window
  // cannot take is refused and reaches no procedure. A cancel event goes to the thread while it
  // works, without waiting for it: its work sees it at its next progress report.
  Outcome send(Event event, std::chrono::milliseconds wait);

  // Waits up to `wait` for every thread of the session to wait for the user again (or for the
  // session to halt or end and its threads to unwind).
  Outcome settle(std::chrono::milliseconds wait);

  // The windows as their threads last showed them when they waited, with the live state of the
  // threads (working, progress).
  SessionView view() const;

  // Calls `listener` whenever a thread begins waiting for the user or ends, the session halts
  // or its threads are told to end: a client that waits without a thread of its own checks
  // settle() again then. It runs under the channel's lock, so it must be quick and must not
  // call the channel. A halt another thread notes only on the session is not announced.
  void set_listener(std::function<void()> listener);

  // Ends every thread of the session: waiting threads wake and unwind with platform::Halt, and
  // working ones at their next wait or progress report. Waits up to `grace` for them; true when
  // all have ended and were joined. The channel starts nothing afterwards.
  bool shutdown(std::chrono::milliseconds grace);

  // --- Procedure side: only on a thread this channel started, which holds the work lock.
  // OpenWindow (open_window.h), message(), pick_date(), choose_file() and progress() wrap these.

  // Puts the window on top of the thread's stack; it must live until close(). Returns its id.
  int open(Window& window);
  void close(int window) noexcept;
  // Waits for the next event for the window, which must be the top one of its thread, and
  // applies it to the window. While it waits the thread lets the session's other threads work.
  // Throws platform::Halt when the session halts or ends.
  Event wait(int window);
  // Queues an event of the procedure's own for the window; its next wait takes it at once.
  void post(int window, Event event);
  Button ask(const MessageBox& box);
  int ask(const CalendarRequest& request);
  std::optional<std::string> ask(const FileRequest& request);
  // Shows the progress; with `cancellable` the user is offered to cancel the work. False when
  // the work is cancellable and the user asked to cancel it since the thread last waited.
  bool progress(int percent, std::string text, bool cancellable);
  // Shows the thread's windows as they are now while it works, for work that changes what its
  // windows show as it goes; otherwise they are shown as they were when the thread last waited.
  void show_windows();

 private:
  struct Stack;
  explicit DisplayChannel(Session& session);

  Stack& own(const char* what) const;
  void run(Stack& stack, const std::function<void()>& procedure);
  void finish(Stack& stack, std::string failure);
  Event next(Stack& stack, const std::function<bool(const Event&)>& wanted);
  Event ask_modal(Modal modal, EventKind answer);
  Stack* target_locked(const Event& event, std::string& why);
  std::string answer_refusal_locked(const Stack& stack, Event& event) const;
  void enqueue_locked(Stack& stack, Event event);
  void publish_locked(Stack& stack);
  bool note_halt_locked();
  bool stopping_locked() { return note_halt_locked() || ending_; }
  std::string stop_message_locked() const;
  void wake_all_locked();
  void changed_locked();
  SessionView view_locked() const;
  Outcome outcome_locked(Outcome::State state, std::string reason = {}) const;
  void reap();

  static thread_local DisplayChannel* tls_channel_;
  static thread_local Stack* tls_stack_;

  Session& session_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;  // a thread began waiting or ended; a halt; the end
  std::function<void()> listener_;   // told with changed_
  std::vector<std::unique_ptr<Stack>> stacks_;
  std::vector<std::pair<std::shared_ptr<SessionThread>, std::thread>> threads_;
  int next_stack_ = 0;
  int next_window_ = 0;
  long version_ = 0;
  bool halted_ = false;
  bool ending_ = false;
};

// Tells a client that asks while the calling procedure thread works how far the work is (0 to
// 100) and what it does. It is also where long work ends with platform::Halt when the session
// ends meanwhile. Does nothing on a thread no channel started.
void progress(int percent, std::string text);

// progress() for work that can be cancelled: the progress box offers the user a Cancelar
// button. Returns false once the user pressed it (and on every later report until the thread
// waits for the user again); the work then stops and undoes what it did. True on a thread no
// channel started.
bool progress_or_cancel(int percent, std::string text);

// DisplayChannel::show_windows() for the calling procedure thread; does nothing on a thread
// no channel started.
void show_windows();

}  // namespace platform::ui
