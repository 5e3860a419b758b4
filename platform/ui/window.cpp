/*
 * Keeps the controls of a window as a flat list in which nesting is expressed by the name of a
 * parent. add() guards the rules of that list, find() and at() look controls up without regard to
 * case, and children(), shown() and enabled() follow the parent names to answer questions about
 * the nesting.
 */
#include "platform/ui/window.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace platform::ui {

bool same_name(std::string_view a, std::string_view b) {
  // The sizes are compared first because this form of std::equal takes no end for b. The casts
  // matter since tolower() is undefined for negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// All checks come before the first change, so a refused control leaves the window as it was.
Control& Window::add(Control control) {
  auto where = [&] { return " in window '" + title + "'"; };
  if (control.name.empty()) throw std::invalid_argument("a control without a name" + where());
  if (find(control.name)) {
    throw std::invalid_argument("control " + control.name + " declared twice" + where());
  }
  Control* holder = nullptr;
  if (!control.parent.empty()) {
    holder = find(control.parent);
    // A parent must already be in the window, so controls added this way cannot form a cycle, nor
    // can one hold itself.
    if (!holder || !is_holder(holder->kind)) {
      throw std::invalid_argument("control " + control.name + " is held by " + control.parent +
                                  ", which is not a sheet, tab or group declared before it" +
                                  where());
    }
  }
  bool tab = control.kind == ControlKind::kTab;
  // Both sides must agree: a tab in a sheet or a button in a group passes, while a tab in a group
  // or a button directly in a sheet is refused.
  if (tab != (holder && holder->kind == ControlKind::kSheet)) {
    throw std::invalid_argument("control " + control.name +
                                (tab ? ": a tab belongs to a sheet" : ": a sheet holds only tabs") +
                                where());
  }
  // The first tab added becomes the sheet's value unless the sheet came with one.
  if (tab && holder->value.empty()) holder->value = control.name;
  controls.push_back(std::move(control));
  return controls.back();
}

Control* Window::find(std::string_view name) {
  for (auto& c : controls) {
    if (same_name(c.name, name)) return &c;
  }
  return nullptr;
}

const Control* Window::find(std::string_view name) const {
  return const_cast<Window*>(this)->find(name);
}

Control& Window::at(std::string_view name) {
  if (Control* c = find(name)) return *c;
  throw std::out_of_range("no control " + std::string(name) + " in window '" + title + "'");
}

const Control& Window::at(std::string_view name) const {
  return const_cast<Window*>(this)->at(name);
}

std::vector<const Control*> Window::children(std::string_view holder) const {
  std::vector<const Control*> out;
  for (const auto& c : controls) {
    // An empty holder asks for the controls at the top level, those without a parent.
    if (holder.empty() ? c.parent.empty() : same_name(c.parent, holder)) out.push_back(&c);
  }
  return out;
}

namespace {
// Walks from a control up through its holders; the bound keeps a parent cycle in a window built
// without add() from looping.
template <class Test>
bool any_up(const Window& w, const Control& c, Test test) {
  const Control* p = &c;
  for (size_t depth = 0; p && depth <= w.controls.size(); ++depth) {
    if (test(*p)) return true;
    // A parent name that matches no control ends the walk like a top-level control does.
    p = p->parent.empty() ? nullptr : w.find(p->parent);
  }
  return false;
}
}  // namespace

// One hidden holder at any level hides what it contains. Only the hidden flags are examined, not
// which tab a sheet has selected.
bool Window::shown(const Control& c) const {
  return !any_up(*this, c, [](const Control& x) { return x.hidden; });
}

bool Window::enabled(const Control& c) const {
  return !any_up(*this, c, [](const Control& x) { return x.disabled; });
}

void Window::add_alert(int key) {
  // Keeps each key once, however often it is added.
  if (!alert(key)) alert_keys.push_back(key);
}

void Window::remove_alert(int key) { std::erase(alert_keys, key); }

bool Window::alert(int key) const {
  return std::find(alert_keys.begin(), alert_keys.end(), key) != alert_keys.end();
}

}  // namespace platform::ui
