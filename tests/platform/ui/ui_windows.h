#pragma once
// Small windows and helpers of the ui tests: a dialog, an event log the procedures write and the
// test reads, a gate that holds a procedure until the test opens it, and a guard that tells
// whether a window's frame unwound.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/open_window.h"

namespace uitest {

namespace ui = platform::ui;

// A dialog: an entry, "Aceptar" (the default button) and "Cancelar".
inline ui::Window dialog(const std::string& title) {
  ui::Window w{.title = title};
  w.add({.name = "?Entry", .kind = ui::ControlKind::kEntry, .field = "TST:CODIGO"});
  w.add({.name = "?OK",
         .kind = ui::ControlKind::kButton,
         .text = "&Aceptar",
         .default_button = true});
  w.add({.name = "?Cancel", .kind = ui::ControlKind::kButton, .text = "&Cancelar"});
  return w;
}

inline ui::Control button(const std::string& name, const std::string& text = {}) {
  return {.name = name, .kind = ui::ControlKind::kButton, .text = text};
}

// One line per event: the window's title, the event's name and what it carries.
inline std::string describe(const ui::Window& w, const ui::Event& e) {
  std::string s = w.title + ": " + std::string(ui::event_name(e.kind));
  if (!e.control.empty()) s += " " + e.control;
  if (!e.text.empty()) s += " '" + e.text + "'";
  if (e.row >= 0) s += " row=" + std::to_string(e.row);
  if (e.column >= 0) s += " column=" + std::to_string(e.column);
  if (e.key != 0) s += " key=" + std::to_string(e.key);
  if (e.kind == ui::EventKind::kScroll) {
    s += " " + std::string(ui::scroll_name(e.scroll)) + " " + std::to_string(e.amount);
  }
  return s;
}

// What the procedures of a test saw, in order.
class Log {
 public:
  void add(std::string line) {
    std::lock_guard g(mutex_);
    lines_.push_back(std::move(line));
  }
  void add(const ui::Window& w, const ui::Event& e) { add(describe(w, e)); }
  std::vector<std::string> lines() const {
    std::lock_guard g(mutex_);
    return lines_;
  }
  size_t size() const {
    std::lock_guard g(mutex_);
    return lines_.size();
  }
  // The lines added after the first `from`.
  std::vector<std::string> since(size_t from) const {
    std::lock_guard g(mutex_);
    return {lines_.begin() + static_cast<long>(std::min(from, lines_.size())), lines_.end()};
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Holds whoever waits on it until it is opened.
class Gate {
 public:
  void open() {
    std::lock_guard g(mutex_);
    open_ = true;
    cv_.notify_all();
  }
  void wait() {
    std::unique_lock g(mutex_);
    cv_.wait(g, [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

// Counts the frames that unwound (a window's procedure frame, say).
struct Unwound {
  std::atomic<int> count{0};
  struct Guard {
    Unwound& u;
    ~Guard() { ++u.count; }
  };
  Guard guard() { return Guard{*this}; }
};

// Runs the window until "Aceptar" (returns the entry's value), "Cancelar" or a close (nullopt),
// logging each event; every other event goes to `on`.
inline std::optional<std::string> run_dialog(
    ui::Window window, Log& log,
    const std::function<void(ui::OpenWindow&, const ui::Event&)>& on = {}) {
  ui::OpenWindow open(std::move(window));
  for (;;) {
    ui::Event e = open.wait();
    log.add(open.window(), e);
    if (e.kind == ui::EventKind::kClose) return std::nullopt;
    if (e.kind == ui::EventKind::kPress && ui::same_name(e.control, "?OK")) {
      return open->at("?Entry").value;
    }
    if (e.kind == ui::EventKind::kPress && ui::same_name(e.control, "?Cancel")) {
      return std::nullopt;
    }
    if (on) on(open, e);
  }
}

}  // namespace uitest
