/*
 * Turns user actions into events, sends them through the session's display channel and waits for
 * the outcome. The action methods go through act, which sends and lets expect turn a refusal, a
 * timeout or a failed procedure into a DriverError; send and settle hand the outcome back as it
 * is. Both store the outcome's view in view_, and stack, window, control and what builds on them
 * read that snapshot, so they show the session as of the last wait. stack_ names the thread that
 * actions and readings concern; launch and use set it.
 */
#include "platform/ui/driver.h"

#include <cstdlib>
#include <iostream>

namespace platform::ui {

namespace {

// A test thread bound to the session holds its work lock between actions (so that it may
// read the session's state as one of its threads); the session's threads need the lock while
// the driver waits for them.
class LetSessionWork {
 public:
  explicit LetSessionWork(Session& session) {
    // Only a thread bound to this very session gets a UserWait, which lasts until this object goes
    // out of scope. On another thread the optional stays empty and nothing happens.
    if (Session::current() == &session) released_.emplace();
  }

 private:
  std::optional<UserWait> released_;
};

std::string quoted(const std::string& s) { return "'" + s + "'"; }

}  // namespace

Driver::Driver(Session& session, std::chrono::milliseconds timeout)
    : session_(session), channel_(DisplayChannel::of(session)), timeout_(timeout) {
  view_ = channel_.view();
}

Driver::~Driver() {
  // Must come before shutdown, or a bound test thread would keep the lock that the session's
  // threads need to finish.
  LetSessionWork let(session_);
  if (!channel_.shutdown(timeout_)) {
    std::cerr << "headless driver: a thread of the session is still working " << timeout_.count()
              << " ms after the test ended; aborting rather than hang\n";
    std::abort();
  }
}

int Driver::launch(std::function<void()> procedure, std::string name) {
  LetSessionWork let(session_);
  auto thread = channel_.start(std::move(name), std::move(procedure));
  // Keeps a share of the thread, so that expect can still read its failure after it has ended.
  started_.push_back({thread, false});
  stack_ = thread->stack();
  return stack_;
}

int Driver::start(std::function<void()> procedure, std::string name) {
  std::string what = "starting " + quoted(name);
  int id = launch(std::move(procedure), std::move(name));
  expect(settle(), what);
  return id;
}

void Driver::use(int stack) {
  // Takes a fresh view, since threads may have started or ended since the last action. When the
  // stack is not there the new view stays, but stack_ keeps its old value.
  view_ = channel_.view();
  if (!view_.stack(stack)) throw DriverError("no thread " + std::to_string(stack) + " is running");
  stack_ = stack;
}

Outcome Driver::send(Event event, std::optional<std::chrono::milliseconds> wait) {
  // Only an event that names neither stack nor window goes to the current thread. One with just a
  // window keeps stack 0, which stands for that window's stack.
  if (event.stack == 0 && event.window == 0) event.stack = stack_;
  LetSessionWork let(session_);
  Outcome o = channel_.send(std::move(event), wait.value_or(timeout_));
  view_ = o.view;
  return o;
}

Outcome Driver::settle(std::optional<std::chrono::milliseconds> wait) {
  LetSessionWork let(session_);
  Outcome o = channel_.settle(wait.value_or(timeout_));
  view_ = o.view;
  return o;
}

void Driver::act(Event event, const char* what) {
  // Composed before the event is moved away with its control name. It also copies what, so callers
  // may pass the c_str of a temporary.
  std::string described = std::string(what) + (event.control.empty() ? "" : " " + event.control);
  expect(send(std::move(event)), described);
}

void Driver::expect(const Outcome& o, const std::string& what) {
  switch (o.state) {
    case Outcome::State::kRefused:
      throw DriverError(what + ": refused: " + o.reason);
    case Outcome::State::kWorking:
      throw DriverError(what + ": timed out after " + std::to_string(timeout_.count()) +
                        " ms; the session did not wait for the user again (" +
                        describe_working(o.view) + ")");
    default:
      break;
  }
  // Reached only when the outcome is neither refused nor working. It looks at every thread started
  // here, not just the current one, and throws each failure once: with two failed threads the
  // first goes out now and the second at the next check.
  for (auto& s : started_) {
    if (s.reported || !s.thread->ended()) continue;
    std::string failure = s.thread->failure();
    if (failure.empty()) continue;
    s.reported = true;
    throw DriverError(what + ": procedure " + quoted(s.thread->name()) + " failed: " + failure);
  }
}

std::string Driver::describe_working(const SessionView& v) const {
  std::string out;
  for (const auto& s : v.stacks) {
    if (!s.working) continue;
    if (!out.empty()) out += "; ";
    out += "thread " + std::to_string(s.id) + " " + quoted(s.name) + " working";
    if (s.progress.shown) {
      out += ", progress " + std::to_string(s.progress.percent) + "% " + quoted(s.progress.text);
    }
  }
  return out.empty() ? "no thread working" : out;
}

void Driver::type(const std::string& control, const std::string& text) {
  act(Event::accept(control, text), "typing into");
}
void Driver::press(const std::string& control) { act(Event::press(control), "pressing"); }
void Driver::select(const std::string& list, int row) {
  act(Event::select_row(list, row), "selecting a row of");
}
void Driver::activate(const std::string& list, int row) {
  act(Event::activate_row(list, row), "activating a row of");
}
void Driver::click_header(const std::string& list, int column, int modifiers) {
  act(Event::header_click(list, column, modifiers), "clicking a header of");
}
void Driver::key(int code, const std::string& focus) {
  act(Event::alert_key(code, focus), ("pressing key " + std::to_string(code)).c_str());
}
void Driver::locate(const std::string& list, const std::string& text) {
  act(Event::locate(list, text), "locating in");
}

void Driver::export_list(const std::string& list, const std::string& format) {
  act(Event::export_list(list, format), "exporting");
}
void Driver::scroll(const std::string& list, ScrollKind how, long amount) {
  act(Event::scroll_list(list, how, amount), "scrolling");
}
void Driver::expand(const std::string& tree, int row) {
  act(Event::expand(tree, row), "expanding a row of");
}
void Driver::contract(const std::string& tree, int row) {
  act(Event::contract(tree, row), "contracting a row of");
}
void Driver::choose_tab(const std::string& tab) { act(Event::choose_tab(tab), "choosing tab"); }
void Driver::close() { act(Event::close(), "closing the window"); }
void Driver::answer(Button button) {
  act(Event::answer(button), ("answering " + std::string(button_name(button))).c_str());
}
void Driver::pick_date(int day) { act(Event::date_picked(day), "picking a date"); }
void Driver::cancel_date() { act(Event::date_cancelled(), "cancelling the calendar"); }
void Driver::choose_file(const std::string& path) {
  act(Event::file_chosen(path), ("choosing file " + path).c_str());
}
void Driver::cancel_file() { act(Event::file_cancelled(), "cancelling the file dialog"); }
void Driver::cancel_work() { act(Event::cancel(), "cancelling the work"); }

const StackView& Driver::stack() const {
  // The reference points into view_, as do those of window and control, so a later send, settle or
  // use replaces what it refers to. Copy what must outlast an action.
  if (const StackView* s = view_.stack(stack_)) return *s;
  throw DriverError("thread " + std::to_string(stack_) + " has ended" +
                    (view_.halted ? " (the session halted: " + view_.halt_message + ")" : ""));
}

const Window& Driver::window() const {
  const StackView& s = stack();
  if (!s.top()) throw DriverError("thread " + std::to_string(stack_) + " shows no window");
  return s.top()->window;
}

int Driver::window_id() const {
  // Called for its check alone: it throws when the thread shows no window, so top() can be
  // dereferenced below.
  window();
  return stack().top()->id;
}

const Control& Driver::control(const std::string& name) const {
  const Window& w = window();
  if (const Control* c = w.find(name)) return *c;
  throw DriverError("no control " + name + " in window " + quoted(w.title));
}

std::vector<std::vector<std::string>> Driver::rows(const std::string& list) const {
  std::vector<std::vector<std::string>> out;
  for (const auto& r : control(list).list.rows) {
    std::vector<std::string> texts;
    for (const auto& c : r.cells) texts.push_back(c.text);
    out.push_back(std::move(texts));
  }
  return out;
}

std::optional<MessageBox> Driver::message_box() const {
  // modal holds one alternative at a time, so at most one of message_box, calendar and file_dialog
  // has a value. The result is a copy and outlives later actions.
  if (const auto* b = std::get_if<MessageBox>(&stack().modal)) return *b;
  return std::nullopt;
}

std::optional<CalendarRequest> Driver::calendar() const {
  if (const auto* c = std::get_if<CalendarRequest>(&stack().modal)) return *c;
  return std::nullopt;
}

std::optional<FileRequest> Driver::file_dialog() const {
  if (const auto* f = std::get_if<FileRequest>(&stack().modal)) return *f;
  return std::nullopt;
}

bool Driver::running(int stack) const {
  for (const auto& s : started_) {
    // Asks the thread itself, not view_, so the answer is current even without an action in
    // between. A stack this driver did not start gives false.
    if (s.thread->stack() == stack) return !s.thread->ended();
  }
  return false;
}

}  // namespace platform::ui
