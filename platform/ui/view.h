#pragma once
// What a client sees of a session at one moment: every thread's stack of windows, what each
// thread waits for (an event, an answer to a message box, a date, a file), and the progress of
// long work. Plain data, copied out of the display channel.
#include <string>
#include <variant>
#include <vector>

#include "platform/ui/calendar.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"

namespace platform::ui {

// The request a thread waits on over its windows, if any.
using Modal = std::variant<std::monostate, MessageBox, CalendarRequest, FileRequest>;

// What a working thread says of its work.
struct Progress {
  bool shown = false;
  int percent = 0;  // 0 to 100
  std::string text{};
  bool cancellable = false;  // the work stops when the user asks (a cancel event)
  bool cancelling = false;   // the user asked; the work has not stopped yet
};

struct WindowView {
  int id = 0;  // unique in the session
  Window window{};
};

struct StackView {
  int id = 0;          // the thread's stack, unique in the session
  std::string name{};  // what the thread was started for (the procedure's name)
  bool working = false;
  Progress progress{};                // while working
  Modal modal{};                      // while waiting on a message box, a calendar or a file dialog
  std::vector<WindowView> windows{};  // bottom first; only the last one takes input

  const WindowView* top() const { return windows.empty() ? nullptr : &windows.back(); }
};

struct SessionView {
  long version = 0;  // grows with every change a client can see
  bool halted = false;
  std::string halt_message{};
  bool ended = false;  // the session's threads were ended (logout, timeout)
  std::string clipboard{};
  std::vector<StackView> stacks{};  // in the order the threads started

  bool busy() const;  // some thread works
  const StackView* stack(int id) const;
  const WindowView* window(int id) const;
};

// What a client gets back for an event or a wait.
struct Outcome {
  enum class State {
    kWaiting,  // every thread of the session waits for the user (or none is left)
    kWorking,  // the wait ran out while a thread still works; the view shows its progress
    kHalted,   // the session halted and its threads have unwound
    kEnded,    // the session's threads were ended
    kRefused,  // the event was not delivered; `reason` says why
  };
  State state = State::kWaiting;
  std::string reason{};
  SessionView view;
};

// "waiting", "working", "halted", "ended", "refused".
std::string_view state_name(Outcome::State state);

}  // namespace platform::ui
