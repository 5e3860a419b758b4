#pragma once
// A window open on the calling procedure thread: it sits above the thread's other windows from
// construction to destruction, and while it is the top one it alone takes the user's events.
#include "platform/ui/channel.h"
#include "platform/ui/event.h"
#include "platform/ui/window.h"

namespace platform::ui {

class OpenWindow {
 public:
  // Opens the window on the calling thread's stack; throws std::logic_error on a thread that
  // the session's display channel did not start.
  explicit OpenWindow(Window window);
  ~OpenWindow();
  OpenWindow(const OpenWindow&) = delete;
  OpenWindow& operator=(const OpenWindow&) = delete;

  int id() const { return id_; }
  Window& window() { return window_; }
  const Window& window() const { return window_; }
  Window* operator->() { return &window_; }
  const Window* operator->() const { return &window_; }

  // The next event for this window, already applied to it (see apply() in event.h). The
  // session's other threads may work while it waits. Throws platform::Halt when the session
  // halts or ends, and std::logic_error when a window opened above this one is still open.
  Event wait();

  // An event of the procedure's own (a close, a new selection) that the next wait() returns
  // without waiting for the user.
  void post(Event event);

  // Takes the window off the stack before the end of its scope.
  void close();

 private:
  DisplayChannel& channel_;
  Window window_;
  int id_ = 0;
  bool open_ = true;
};

}  // namespace platform::ui
