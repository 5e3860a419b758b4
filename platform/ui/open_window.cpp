/*
 * Ties a window's place on the thread's stack to the lifetime of an object: the constructor opens
 * it in the channel, the returned id addresses it in later calls, and the destructor closes it.
 */
#include "platform/ui/open_window.h"

#include <stdexcept>

namespace platform::ui {

namespace {
DisplayChannel& calling_channel() {
  DisplayChannel* channel = DisplayChannel::current();
  if (!channel) {
    throw std::logic_error("a window opens only on a thread of the session's display channel");
  }
  return *channel;
}
}  // namespace

OpenWindow::OpenWindow(Window window)
    : channel_(calling_channel()), window_(std::move(window)), id_(channel_.open(window_)) {}

OpenWindow::~OpenWindow() { close(); }

Event OpenWindow::wait() {
  if (!open_) throw std::logic_error("window '" + window_.title + "' waits after it was closed");
  return channel_.wait(id_);
}

void OpenWindow::post(Event event) { channel_.post(id_, std::move(event)); }

void OpenWindow::close() {
  if (!open_) return;
  // Cleared so that the destructor does nothing after an explicit close().
  open_ = false;
  channel_.close(id_);
}

}  // namespace platform::ui
