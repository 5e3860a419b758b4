#pragma once
// A window declared as data: its title, status bar, controls and alert keys. Controls keep their
// place in memory for the window's life, so a controller may hold references to them.
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/control.h"

namespace platform::ui {

struct Window {
  std::string title{};
  // Set when the window has a status bar: the text it shows.
  std::optional<std::string> status_bar{};
  // In declaration order; a holder comes before the controls it holds.
  std::deque<Control> controls{};
  // Keys that reach the procedure as alert-key events (keys.h).
  std::vector<int> alert_keys{};
  // The control that has the focus; empty for none.
  std::string focus{};

  // Declares a control; throws std::invalid_argument for a name declared twice, a holder not
  // declared before it, or a tab outside a sheet. A sheet's first tab becomes its chosen tab.
  Control& add(Control control);

  // Controls are found by name regardless of case, as the names are written in both cases.
  Control* find(std::string_view name);
  const Control* find(std::string_view name) const;
  // As find, but throws std::out_of_range naming the control and the window.
  Control& at(std::string_view name);
  const Control& at(std::string_view name) const;

  // The controls held directly by `holder` (empty: by the window), in declaration order.
  std::vector<const Control*> children(std::string_view holder) const;

  // Whether the user sees the control: neither it nor a holder of it is hidden.
  bool shown(const Control& control) const;
  // Whether the user may use the control: neither it nor a holder of it is disabled.
  bool enabled(const Control& control) const;

  void add_alert(int key);
  void remove_alert(int key);
  bool alert(int key) const;
};

// Names compared as control names are: ASCII letters regardless of case.
bool same_name(std::string_view a, std::string_view b);

}  // namespace platform::ui
