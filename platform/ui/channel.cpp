/*
 * Runs each procedure given to start() on a thread of its own and passes events and window copies
 * between those threads and a client. send() checks an event against what the target thread last
 * showed, queues it in that thread's inbox and wakes it; next(), which wait() and the ask() calls
 * use, publishes the windows, sleeps and takes the event out. mutex_ guards the stacks, inboxes
 * and flags, and methods ending in _locked expect it to be held. It must not be held while a
 * thread waits for the work lock. A halt or the session's end reaches procedures as platform::Halt
 * and unwinds to run().
 */
#include "platform/ui/channel.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <variant>

#include "platform/db/database.h"
#include "platform/text/dates.h"
#include "platform/ui/message_box.h"

namespace platform::ui {

namespace {

using Clock = std::chrono::steady_clock;

// Session::halt() cannot tell the channel, so whoever waits looks at the session now and then.
// A halt on one of the channel's threads tells it at once, as that thread unwinds.
constexpr auto kHaltPoll = std::chrono::milliseconds(100);

const char* const kEndedText = "la sesión terminó";

// Removes and returns the oldest event that satisfies `wanted`; the others keep their order for a
// later wait.
std::optional<Event> take(std::deque<Event>& inbox,
                          const std::function<bool(const Event&)>& wanted) {
  auto it = std::find_if(inbox.begin(), inbox.end(), wanted);
  if (it == inbox.end()) return std::nullopt;
  Event e = std::move(*it);
  inbox.erase(it);
  return e;
}

std::string modal_name(const Modal& m) {
  if (std::holds_alternative<MessageBox>(m)) return "message box";
  if (std::holds_alternative<CalendarRequest>(m)) return "calendar";
  return "file dialog";
}

}  // namespace

// One thread's stack of windows and what it waits for.
struct DisplayChannel::Stack {
  int id = 0;
  std::string name;
  // Shared with the client, so ended() and failure() can still be asked after finish() destroys
  // this stack.
  std::shared_ptr<SessionThread> thread;
  std::vector<std::pair<int, Window*>> windows;  // bottom first; touched by its own thread only
  std::vector<WindowView> shown;                 // copies made when the thread last waited
  Modal modal;
  Progress progress;
  std::deque<Event> inbox;
  // Starts true, so that settle() right after start() waits for the thread's first wait instead of
  // finding the session idle.
  bool working = true;
  bool cancel = false;  // the user asked the work to stop; cleared when the thread next waits
  std::condition_variable wake;
};

thread_local DisplayChannel* DisplayChannel::tls_channel_ = nullptr;
thread_local DisplayChannel::Stack* DisplayChannel::tls_stack_ = nullptr;

bool SessionThread::ended() const {
  std::lock_guard g(mutex_);
  return ended_;
}

std::string SessionThread::failure() const {
  std::lock_guard g(mutex_);
  return failure_;
}

void SessionThread::end(std::string failure) {
  std::lock_guard g(mutex_);
  ended_ = true;
  failure_ = std::move(failure);
}

namespace {
struct ChannelSlot {
  std::once_flag once;
  std::unique_ptr<DisplayChannel> channel;
};
}  // namespace

DisplayChannel& DisplayChannel::of(Session& session) {
  auto& slot = session.state<ChannelSlot>();
  // call_once lets threads that ask at the same moment share one channel. The constructor is
  // private, so make_unique could not reach it.
  std::call_once(slot.once, [&] { slot.channel.reset(new DisplayChannel(session)); });
  return *slot.channel;
}

DisplayChannel* DisplayChannel::current() { return tls_channel_; }

DisplayChannel::DisplayChannel(Session& session) : session_(session) {
  // Messages that are not part of a window (the error reporter's) become message boxes on the
  // thread that reports them, captioned as the window the user is looking at.
  session_.set_message_sink([this](const std::string& caption, const std::string& text) {
    // Only a thread of this channel can wait for the answer to a box; a report from elsewhere goes
    // to the error stream.
    if (current() == this) {
      std::string title = caption;
      if (tls_stack_ && !tls_stack_->windows.empty()) title = tls_stack_->windows.back().second->title;
      ask(MessageBox{title, text, Icon::kExclamation, kOk, kOk});
    } else {
      std::cerr << (caption.empty() ? "" : caption + ": ") << text << '\n';
    }
  });
}

DisplayChannel::~DisplayChannel() {
  if (!threads_.empty()) {
    // Joining here would let those threads touch a session that is being destroyed.
    std::cerr << "display channel of session '" << session_.user() << "' destroyed with "
              << threads_.size() << " thread(s) not joined; shutdown() must come first\n";
    std::abort();
  }
  session_.set_message_sink(nullptr);
}

// --- Client side

std::shared_ptr<const SessionThread> DisplayChannel::start(std::string name,
                                                           std::function<void()> procedure) {
  reap();
  std::lock_guard lock(mutex_);
  std::shared_ptr<SessionThread> handle(new SessionThread(++next_stack_, name));
  if (stopping_locked()) {
    handle->end(halted_ ? "not started: the session halted" : "not started: the session ended");
    return handle;
  }
  auto stack = std::make_unique<Stack>();
  stack->id = handle->stack();
  stack->name = std::move(name);
  stack->thread = handle;
  Stack* raw = stack.get();
  stacks_.push_back(std::move(stack));
  ++version_;
  // The new thread cannot get past its first lock of mutex_ until start() lets go of it, so its
  // threads_ entry exists before finish() can mark it ended.
  threads_.emplace_back(
      handle, std::thread([this, raw, procedure = std::move(procedure)] { run(*raw, procedure); }));
  return handle;
}

// Checking, queueing and marking the thread as working happen under one lock, so a second event
// cannot slip in before the thread wakes. `why` stays empty while nothing objects; target_locked()
// fills it whenever it returns null, so `stack` is valid past the check on `why`.
Outcome DisplayChannel::send(Event event, std::chrono::milliseconds wait) {
  {
    std::lock_guard lock(mutex_);
    if (!note_halt_locked()) {
      if (ending_) return outcome_locked(Outcome::State::kRefused, "the session has ended");
      std::string why;
      Stack* stack = target_locked(event, why);
      if (stack && event.kind == EventKind::kCancel) {
        // The page asks while the thread works and holds the work lock: the request is only
        // noted here, for the work to see at its next report.
        if (!stack->working || !stack->progress.cancellable) {
          why = "thread " + std::to_string(stack->id) + " has no work to cancel";
        } else if (!stack->cancel) {
          stack->cancel = true;
          stack->progress.cancelling = true;
          ++version_;
          changed_locked();
        }
      } else if (stack && stack->working) {
        why = "thread " + std::to_string(stack->id) + " is working";
      } else if (stack && !std::holds_alternative<std::monostate>(stack->modal)) {
        why = answer_refusal_locked(*stack, event);
      } else if (stack && is_answer(event.kind)) {
        why = "thread " + std::to_string(stack->id) + " waits for no answer to " +
              std::string(event_name(event.kind));
      } else if (stack && stack->shown.empty()) {
        why = "thread " + std::to_string(stack->id) + " shows no window";
      } else if (stack) {
        const WindowView& top = stack->shown.back();
        // Window 0 means the top one. With windows 3 and 5 open and 5 on top, an event for 3 is
        // refused.
        if (event.window != 0 && event.window != top.id) {
          why = "window " + std::to_string(event.window) + " is not the top window of thread " +
                std::to_string(stack->id);
        } else {
          why = refusal(top.window, event);
          event.window = top.id;
        }
      }
      if (!why.empty()) return outcome_locked(Outcome::State::kRefused, why);
      if (event.kind != EventKind::kCancel) {
        event.stack = stack->id;
        if (is_answer(event.kind)) {
          event.window = 0;
          stack->modal = std::monostate{};
        }
        enqueue_locked(*stack, std::move(event));
        // Set on the thread's behalf before it wakes: otherwise settle() below could find nobody
        // working and return before the event was handled.
        stack->working = true;
        ++version_;
        stack->wake.notify_all();
      }
    }
  }
  return settle(wait);
}

Outcome DisplayChannel::settle(std::chrono::milliseconds wait) {
  reap();
  std::unique_lock lock(mutex_);
  const auto deadline = Clock::now() + wait;
  for (;;) {
    bool halted = note_halt_locked();
    bool working =
        std::any_of(stacks_.begin(), stacks_.end(), [](const auto& s) { return s->working; });
    // A halted or ended session is settled only once its threads have unwound.
    if (stacks_.empty() || (!halted && !ending_ && !working)) {
      return outcome_locked(halted    ? Outcome::State::kHalted
                            : ending_ ? Outcome::State::kEnded
                                      : Outcome::State::kWaiting);
    }
    auto now = Clock::now();
    // The state is tested before the deadline, so a wait of 0 still reports a settled session and
    // otherwise returns kWorking at once.
    if (now >= deadline) return outcome_locked(Outcome::State::kWorking);
    changed_.wait_until(lock, std::min(deadline, now + kHaltPoll));
  }
}

SessionView DisplayChannel::view() const {
  std::lock_guard lock(mutex_);
  return view_locked();
}

bool DisplayChannel::shutdown(std::chrono::milliseconds grace) {
  {
    std::unique_lock lock(mutex_);
    if (!ending_) {
      ending_ = true;
      ++version_;
      wake_all_locked();
    }
    // finish() removes each stack and signals changed_. When the grace runs out first, the
    // remaining threads keep running, the result is false and the call can be repeated.
    changed_.wait_for(lock, grace, [&] { return stacks_.empty(); });
  }
  reap();
  std::lock_guard lock(mutex_);
  return stacks_.empty() && threads_.empty();
}

// --- Procedure side

DisplayChannel::Stack& DisplayChannel::own(const char* what) const {
  // The thread-local pointers identify a procedure thread. `this` must be the channel that started
  // it, so a thread of another session's channel is turned away too.
  if (tls_channel_ != this || !tls_stack_) {
    throw std::logic_error(std::string(what) +
                           " only on a thread of the session's display channel");
  }
  return *tls_stack_;
}

int DisplayChannel::open(Window& window) {
  Stack& stack = own("a window opens");
  std::lock_guard lock(mutex_);
  // Counting up from 1 keeps 0 free for "no window given" and never reuses an id, so a late event
  // cannot reach a newer window.
  int id = ++next_window_;
  stack.windows.emplace_back(id, &window);
  return id;
}

void DisplayChannel::close(int window) noexcept {
  if (tls_channel_ != this || !tls_stack_) return;
  Stack& stack = *tls_stack_;
  std::lock_guard lock(mutex_);
  std::erase_if(stack.windows, [&](const auto& w) { return w.first == window; });
  // Events left for a closed window would not match any later wait().
  std::erase_if(stack.inbox, [&](const Event& e) { return e.window == window; });
  // A halt unwinds through here: the other threads need not wait for the next look.
  note_halt_locked();
}

Event DisplayChannel::wait(int window) {
  Stack& stack = own("a window waits for events");
  Window* top = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (stack.windows.empty() || stack.windows.back().first != window) {
      throw std::logic_error("window " + std::to_string(window) +
                             " waits for events while it is not the top window of its thread");
    }
    top = stack.windows.back().second;
  }
  Event e =
      next(stack, [window](const Event& ev) { return !is_answer(ev.kind) && ev.window == window; });
  apply(*top, e);
  return e;
}

void DisplayChannel::post(int window, Event event) {
  Stack& stack = own("an event is posted");
  if (is_answer(event.kind)) throw std::logic_error("a procedure cannot post an answer");
  std::lock_guard lock(mutex_);
  event.stack = stack.id;
  event.window = window;
  // No wake-up is needed: the thread is running, and next() looks in the inbox before it sleeps.
  enqueue_locked(stack, std::move(event));
}

Button DisplayChannel::ask(const MessageBox& box) {
  MessageBox shown = box;
  if (shown.buttons == 0) shown.buttons = kOk;
  shown.default_button = shown.default_answer();
  return ask_modal(std::move(shown), EventKind::kAnswer).button;
}

int DisplayChannel::ask(const CalendarRequest& request) {
  Event e = ask_modal(request, EventKind::kDatePicked);
  return e.cancelled ? request.day : e.day;
}

std::optional<std::string> DisplayChannel::ask(const FileRequest& request) {
  Event e = ask_modal(request, EventKind::kFileChosen);
  if (e.cancelled) return std::nullopt;
  return e.text;
}

bool DisplayChannel::progress(int percent, std::string text, bool cancellable) {
  Stack& stack = own("progress is reported");
  std::lock_guard lock(mutex_);
  // Working threads notice a halt or the end here; a procedure that does not report, show windows
  // or wait runs on until it returns.
  if (stopping_locked()) throw Halt(stop_message_locked());
  // A percent of 130 is shown as 100. The cancelling mark is rebuilt from stack.cancel, because
  // this assignment would otherwise wipe what send() set.
  stack.progress = {true, std::clamp(percent, 0, 100), std::move(text), cancellable,
                    cancellable && stack.cancel};
  ++version_;
  return !(cancellable && stack.cancel);
}

void DisplayChannel::show_windows() {
  Stack& stack = own("windows are shown");
  std::lock_guard lock(mutex_);
  if (stopping_locked()) throw Halt(stop_message_locked());
  publish_locked(stack);
  ++version_;
}

void show_windows() {
  if (DisplayChannel* channel = DisplayChannel::current()) channel->show_windows();
}

void progress(int percent, std::string text) {
  if (DisplayChannel* channel = DisplayChannel::current()) {
    channel->progress(percent, std::move(text), false);
  }
}

bool progress_or_cancel(int percent, std::string text) {
  DisplayChannel* channel = DisplayChannel::current();
  return !channel || channel->progress(percent, std::move(text), true);
}

// --- Inside

void DisplayChannel::run(Stack& stack, const std::function<void()>& procedure) {
  // The thread's connection, for as long as it lives: its record buffers and transactions
  // need one connection throughout. It is taken before the session's work lock, so that the
  // session's other threads go on while this one waits for a free one.
  std::optional<db::Hold> connection;
  std::string no_connection;
  if (session_.has_database()) {
    try {
      connection.emplace(session_.database(), session_.user());
    } catch (const db::PoolExhausted& e) {
      no_connection = e.what();
    } catch (const db::ConnectionFailure& e) {
      // Not a statement the database refused: the session goes on, and a later window may
      // find the database back.
      no_connection = e.what();
      db::log_line(session_.user() + ": " + e.what() + " " + e.driver_text());
    }
  }
  // Declared after `connection`, so it is destroyed first: the work lock is released before the
  // connection is given back.
  SessionScope scope(session_);
  tls_channel_ = this;
  tls_stack_ = &stack;
  std::string failure;
  try {
    bool stopped;
    {
      std::lock_guard lock(mutex_);
      // A session that stopped while this thread waited for its connection or the work lock runs
      // no procedure and shows no box.
      stopped = stopping_locked();
    }
    if (!stopped && !no_connection.empty())
      ask(MessageBox{"Base de datos", no_connection, Icon::kExclamation});
    else if (!stopped)
      procedure();
  } catch (const Halt&) {
    // The session keeps the message; the client shows it.
  } catch (const std::exception& e) {
    failure = e.what();
    // An empty failure means a normal end, so an exception with no text needs a substitute.
    if (failure.empty()) failure = "an exception without a message";
  } catch (...) {
    failure = "an exception that is not a std::exception";
  }
  // `stack` is destroyed in here, so nothing may use tls_stack_ between this call and the line
  // that clears it.
  finish(stack, std::move(failure));
  tls_channel_ = nullptr;
  tls_stack_ = nullptr;
}

void DisplayChannel::finish(Stack& stack, std::string failure) {
  std::lock_guard lock(mutex_);
  note_halt_locked();
  // Must come before the erase, which destroys `stack`. Both happen under one lock, so whoever
  // finds the stack gone also finds the handle ended, and reap() can join the thread.
  stack.thread->end(std::move(failure));
  std::erase_if(stacks_, [&](const auto& s) { return s.get() == &stack; });
  ++version_;
  changed_locked();
}

Event DisplayChannel::next(Stack& stack, const std::function<bool(const Event&)>& wanted) {
  std::unique_lock lock(mutex_);
  if (stopping_locked()) throw Halt(stop_message_locked());
  // A matching event already queued is returned without publishing or going idle, so an event the
  // procedure posted itself does not make the session look settled.
  if (auto e = take(stack.inbox, wanted)) return std::move(*e);

  // Windows, idle flag and cleared progress change under one lock, so a client that sees the
  // thread waiting also sees the windows it waits with.
  publish_locked(stack);
  stack.working = false;
  stack.progress = {};
  stack.cancel = false;
  ++version_;
  changed_locked();

  std::optional<Event> got;
  std::string stopped;
  {
    // Gives up the work lock while the thread sleeps and takes it back in its destructor, at the
    // end of this block.
    UserWait released;
    for (;;) {
      // Tested before the inbox, so a halt wins over an event that arrived at the same time.
      if (stopping_locked()) {
        stopped = stop_message_locked();
        break;
      }
      if ((got = take(stack.inbox, wanted))) break;
      stack.wake.wait_for(lock, kHaltPoll);
    }
    stack.working = true;
    ++version_;
    // The work lock is taken back without the channel's lock, which working threads need.
    lock.unlock();
  }
  // Thrown after the block, so the procedure unwinds with the work lock held, as it runs.
  if (!got) throw Halt(stopped);
  return std::move(*got);
}

Event DisplayChannel::ask_modal(Modal modal, EventKind answer) {
  Stack& stack = own("a message box, calendar or file dialog opens");
  {
    std::lock_guard lock(mutex_);
    stack.modal = std::move(modal);
  }
  // Clears the modal also when next() throws Halt. Its destructor can lock mutex_ because next()
  // has released it by then.
  struct Clear {
    DisplayChannel& channel;
    Stack& stack;
    ~Clear() {
      std::lock_guard lock(channel.mutex_);
      stack.modal = std::monostate{};
    }
  } clear{*this, stack};
  return next(stack, [answer](const Event& e) { return e.kind == answer; });
}

// Searches `shown`, the copies a client has seen, because `windows` belongs to its own thread. An
// event for window 7 and thread 2 is refused when 7 is on thread 1. A window alone is enough to
// find the thread; a thread alone is enough too.
DisplayChannel::Stack* DisplayChannel::target_locked(const Event& event, std::string& why) {
  if (event.window != 0) {
    for (auto& s : stacks_) {
      for (const auto& w : s->shown) {
        if (w.id != event.window) continue;
        if (event.stack != 0 && event.stack != s->id) {
          why = "window " + std::to_string(event.window) + " is not on thread " +
                std::to_string(event.stack);
          return nullptr;
        }
        return s.get();
      }
    }
    why = "no window " + std::to_string(event.window) + " is open";
    return nullptr;
  }
  if (event.stack == 0) {
    why = "an event names its thread or its window";
    return nullptr;
  }
  for (auto& s : stacks_) {
    if (s->id == event.stack) return s.get();
  }
  why = "no thread " + std::to_string(event.stack) + " is running";
  return nullptr;
}

// Returns the reason to refuse, or an empty string to accept. The caller has checked that a modal
// is set, which the std::get below relies on.
std::string DisplayChannel::answer_refusal_locked(const Stack& stack, Event& event) const {
  const std::string waits = "thread " + std::to_string(stack.id) + " waits for an answer to its " +
                            modal_name(stack.modal);
  if (const auto* box = std::get_if<MessageBox>(&stack.modal)) {
    if (event.kind != EventKind::kAnswer) return waits;
    auto offered = box->offered();
    if (std::find(offered.begin(), offered.end(), event.button) == offered.end()) {
      return "the message box offers no " + std::string(button_name(event.button)) + " button";
    }
    return {};
  }
  if (std::holds_alternative<CalendarRequest>(stack.modal)) {
    if (event.kind != EventKind::kDatePicked) return waits;
    if (!event.cancelled && (event.day < 1 || event.day > text::day_number(9999, 12, 31))) {
      return "day " + std::to_string(event.day) + " is not a date";
    }
    return {};
  }
  const auto& request = std::get<FileRequest>(stack.modal);
  if (event.kind != EventKind::kFileChosen) return waits;
  if (event.cancelled) return {};
  FileChoice choice = check_choice(request, event.text);
  if (!choice.ok()) return choice.error;
  event.text = choice.path;
  return {};
}

void DisplayChannel::enqueue_locked(Stack& stack, Event event) {
  // One click becomes two events, queued in order: one wait() takes the press, and the next finds
  // the release already there and returns without sleeping.
  if (event.kind == EventKind::kHeaderClick) {
    Event release = event;
    release.kind = EventKind::kHeaderRelease;
    event.kind = EventKind::kHeaderPress;
    stack.inbox.push_back(std::move(event));
    stack.inbox.push_back(std::move(release));
    return;
  }
  stack.inbox.push_back(std::move(event));
}

void DisplayChannel::publish_locked(Stack& stack) {
  stack.shown.clear();
  stack.shown.reserve(stack.windows.size());
  // Must run on the stack's own thread, the only one that may read these windows.
  for (const auto& [id, window] : stack.windows) stack.shown.push_back({id, *window});
}

bool DisplayChannel::note_halt_locked() {
  // halted_ latches the first sighting, so the new version and the wake-up happen once, however
  // often this is polled.
  if (!halted_ && session_.halted()) {
    halted_ = true;
    ++version_;
    wake_all_locked();
  }
  return halted_;
}

std::string DisplayChannel::stop_message_locked() const {
  return halted_ ? session_.halt_message() : kEndedText;
}

void DisplayChannel::set_listener(std::function<void()> listener) {
  std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
}

void DisplayChannel::changed_locked() {
  changed_.notify_all();
  if (listener_) listener_();
}

void DisplayChannel::wake_all_locked() {
  for (auto& s : stacks_) s->wake.notify_all();
  changed_locked();
}

SessionView DisplayChannel::view_locked() const {
  SessionView v;
  v.version = version_;
  // This method is const and cannot note a halt, so it also asks the session directly.
  v.halted = halted_ || session_.halted();
  if (v.halted) v.halt_message = session_.halt_message();
  v.ended = ending_;
  v.clipboard = session_.clipboard();
  v.stacks.reserve(stacks_.size());
  for (const auto& s : stacks_) {
    v.stacks.push_back(
        {s->id, s->name, s->working, s->working ? s->progress : Progress{}, s->modal, s->shown});
  }
  return v;
}

Outcome DisplayChannel::outcome_locked(Outcome::State state, std::string reason) const {
  return {state, std::move(reason), view_locked()};
}

void DisplayChannel::reap() {
  // Threads are moved out under the lock but joined after it, so that others can use the channel
  // meanwhile. finish() has already marked them ended, so each join waits only for run() to leave
  // its scopes.
  std::vector<std::thread> done;
  {
    std::lock_guard lock(mutex_);
    for (auto it = threads_.begin(); it != threads_.end();) {
      if (it->first->ended()) {
        done.push_back(std::move(it->second));
        it = threads_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& t : done) t.join();
}

}  // namespace platform::ui
