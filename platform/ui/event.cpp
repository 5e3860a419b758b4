/*
 * Builds events, translates their names, and decides what they do to a window's data. refusal
 * judges whether a window can take an event; apply calls it first and only then changes the
 * window, so both agree on what is valid. apply sets values, the selected row, the locator and the
 * focus, while scrolling, folding and exporting leave the list's rows as they are. scrolled_first
 * works out the new top row of a scroll from plain numbers and touches no window.
 */
#include "platform/ui/event.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/ui/keys.h"

namespace platform::ui {

Event Event::accept(std::string control, std::string text) {
  Event e{.kind = EventKind::kAccept, .control = std::move(control)};
  e.text = std::move(text);
  return e;
}
Event Event::press(std::string control) {
  return {.kind = EventKind::kPress, .control = std::move(control)};
}
Event Event::select_row(std::string list, int row) {
  return {.kind = EventKind::kSelectRow, .control = std::move(list), .row = row};
}
Event Event::activate_row(std::string list, int row) {
  return {.kind = EventKind::kActivateRow, .control = std::move(list), .row = row};
}
Event Event::choose_tab(std::string tab) {
  return {.kind = EventKind::kChooseTab, .control = std::move(tab)};
}
// The mask drops modifier bits other than Shift and Ctrl. With both given both stay in the key,
// and refusal then turns the event down, as it takes at most one.
Event Event::header_click(std::string list, int column, int modifiers) {
  return {.kind = EventKind::kHeaderClick,
          .control = std::move(list),
          .column = column,
          .key = kMouseLeft | (modifiers & (kShift | kCtrl))};
}
Event Event::alert_key(int key, std::string focus) {
  return {.kind = EventKind::kAlertKey, .control = std::move(focus), .key = key};
}
Event Event::locate(std::string list, std::string text) {
  return {.kind = EventKind::kLocate, .control = std::move(list), .text = std::move(text)};
}
Event Event::scroll_list(std::string list, ScrollKind how, long amount) {
  return {.kind = EventKind::kScroll, .control = std::move(list), .scroll = how, .amount = amount};
}
Event Event::export_list(std::string list, std::string format) {
  return {.kind = EventKind::kExportList, .control = std::move(list), .text = std::move(format)};
}
Event Event::expand(std::string tree, int row) {
  return {.kind = EventKind::kExpand, .control = std::move(tree), .row = row};
}
Event Event::contract(std::string tree, int row) {
  return {.kind = EventKind::kContract, .control = std::move(tree), .row = row};
}
Event Event::close() { return {.kind = EventKind::kClose}; }
Event Event::answer(Button button) { return {.kind = EventKind::kAnswer, .button = button}; }
Event Event::date_picked(int day) { return {.kind = EventKind::kDatePicked, .day = day}; }
// Cancelling shares its kind with a picked date, so a receiver must look at cancelled before it
// uses day, which stays 0 here. A cancelled file dialog works the same way, with an empty text.
Event Event::date_cancelled() { return {.kind = EventKind::kDatePicked, .cancelled = true}; }
Event Event::file_chosen(std::string path) {
  return {.kind = EventKind::kFileChosen, .text = std::move(path)};
}
Event Event::file_cancelled() { return {.kind = EventKind::kFileChosen, .cancelled = true}; }
Event Event::cancel() { return {.kind = EventKind::kCancel}; }

namespace {

// The size is written out and must grow with each new kind. Were it larger than the list, the rest
// would be zeroed pairs, kAccept with an empty name, and event_kind of an empty text would return
// kAccept.
constexpr std::array<std::pair<EventKind, std::string_view>, 21> kEventNames{{
    {EventKind::kAccept, "accept"},
    {EventKind::kPress, "press"},
    {EventKind::kSelectRow, "select_row"},
    {EventKind::kActivateRow, "activate_row"},
    {EventKind::kChooseTab, "choose_tab"},
    {EventKind::kHeaderClick, "header_click"},
    {EventKind::kHeaderPress, "header_press"},
    {EventKind::kHeaderLeave, "header_leave"},
    {EventKind::kHeaderEnter, "header_enter"},
    {EventKind::kHeaderRelease, "header_release"},
    {EventKind::kAlertKey, "alert_key"},
    {EventKind::kLocate, "locate"},
    {EventKind::kScroll, "scroll"},
    {EventKind::kExpand, "expand"},
    {EventKind::kContract, "contract"},
    {EventKind::kExportList, "export_list"},
    {EventKind::kClose, "close"},
    {EventKind::kAnswer, "answer"},
    {EventKind::kDatePicked, "date_picked"},
    {EventKind::kFileChosen, "file_chosen"},
    {EventKind::kCancel, "cancel"},
}};

constexpr std::array<std::pair<ScrollKind, std::string_view>, 4> kScrollNames{{
    {ScrollKind::kLines, "lines"},
    {ScrollKind::kTop, "top"},
    {ScrollKind::kBottom, "bottom"},
    {ScrollKind::kPosition, "position"},
}};

bool takes_value(ControlKind k) {
  return k == ControlKind::kEntry || k == ControlKind::kText || k == ControlKind::kDropList ||
         k == ControlKind::kCheck || k == ControlKind::kSpin;
}

bool needs_row(EventKind k) {
  return k == EventKind::kSelectRow || k == EventKind::kActivateRow || k == EventKind::kExpand ||
         k == EventKind::kContract;
}

// Expand and contract are absent because refusal admits them for trees alone, while the kinds here
// pass for plain lists and trees alike.
bool on_list(EventKind k) {
  switch (k) {
    case EventKind::kSelectRow:
    case EventKind::kActivateRow:
    case EventKind::kHeaderClick:
    case EventKind::kHeaderPress:
    case EventKind::kHeaderLeave:
    case EventKind::kHeaderEnter:
    case EventKind::kHeaderRelease:
    case EventKind::kLocate:
    case EventKind::kScroll:
    case EventKind::kExportList:
      return true;
    default:
      return false;
  }
}

std::string refused_kind(const Control& c, EventKind k) {
  return "control " + c.name + " is a " + std::string(kind_name(c.kind)) + " and takes no " +
         std::string(event_name(k)) + " event";
}

}  // namespace

std::string_view event_name(EventKind kind) {
  for (const auto& [k, name] : kEventNames) {
    if (k == kind) return name;
  }
  return "?";
}

std::optional<EventKind> event_kind(std::string_view name) {
  for (const auto& [k, n] : kEventNames) {
    if (n == name) return k;
  }
  return std::nullopt;
}

std::string_view scroll_name(ScrollKind kind) {
  for (const auto& [k, name] : kScrollNames) {
    if (k == kind) return name;
  }
  return "?";
}

std::optional<ScrollKind> scroll_kind(std::string_view name) {
  for (const auto& [k, n] : kScrollNames) {
    if (n == name) return k;
  }
  return std::nullopt;
}

bool is_answer(EventKind kind) {
  return kind == EventKind::kAnswer || kind == EventKind::kDatePicked ||
         kind == EventKind::kFileChosen;
}

// The first check that fails gives the text. Events that need no control are settled first; then
// come the control's presence, visibility, enabled state and kind, and last the row, column and
// key, which rely on the control being a list.
std::string refusal(const Window& w, const Event& e) {
  if (is_answer(e.kind)) return std::string(event_name(e.kind)) + " answers no window";
  if (e.kind == EventKind::kCancel) return "cancel stops a thread's work, not a window";
  if (e.kind == EventKind::kClose) return {};
  if (e.kind == EventKind::kAlertKey) {
    if (!w.alert(e.key)) {
      return "key " + std::to_string(e.key) + " is not an alert key of window '" + w.title + "'";
    }
    // The focus is optional and need only exist: unlike the events below, an alert key is not
    // refused because that control is hidden or disabled.
    if (!e.control.empty() && !w.find(e.control)) {
      return "no control " + e.control + " in window '" + w.title + "'";
    }
    return {};
  }
  const Control* c = w.find(e.control);
  if (!c) return "no control " + e.control + " in window '" + w.title + "'";
  if (!w.shown(*c)) return "control " + c->name + " is hidden";
  if (!w.enabled(*c)) return "control " + c->name + " is disabled";

  switch (e.kind) {
    case EventKind::kAccept:
      if (!takes_value(c->kind)) return refused_kind(*c, e.kind);
      if (c->read_only) return "control " + c->name + " is read-only";
      // The text must equal one of the box's two values exactly: with the defaults "1" and "0",
      // "true" is refused.
      if (c->kind == ControlKind::kCheck && e.text != c->on_value && e.text != c->off_value) {
        return "check box " + c->name + " is either '" + c->on_value + "' or '" + c->off_value +
               "'";
      }
      // Compares with the value of each choice, not the text it shows. A drop list without choices
      // takes any text.
      if (c->kind == ControlKind::kDropList && !c->choices.empty() &&
          std::none_of(c->choices.begin(), c->choices.end(),
                       [&](const Choice& ch) { return ch.value == e.text; })) {
        return "'" + e.text + "' is not a choice of " + c->name;
      }
      return {};
    case EventKind::kPress:
      if (c->kind != ControlKind::kButton && c->kind != ControlKind::kCheck) {
        return refused_kind(*c, e.kind);
      }
      if (c->read_only) return "control " + c->name + " is read-only";
      return {};
    case EventKind::kChooseTab:
      if (c->kind != ControlKind::kTab) return refused_kind(*c, e.kind);
      return {};
    case EventKind::kExpand:
    case EventKind::kContract:
      if (c->kind != ControlKind::kTree) return refused_kind(*c, e.kind);
      break;
    default:
      if (on_list(e.kind) && !is_list(c->kind)) return refused_kind(*c, e.kind);
      break;
  }
  if (e.kind == EventKind::kExportList) {
    // on_list let trees through above; an export narrows that to plain lists.
    if (c->kind != ControlKind::kList) return refused_kind(*c, e.kind);
    if (e.text != "xlsx" && e.text != "csv") return "an export is to 'xlsx' or 'csv', not '" + e.text + "'";
  }
  const ListData& list = c->list;
  // Rows count within the view: with 3 rows, 0 to 2 pass, while 3 and the default -1 are refused.
  // This must stay ahead of the fold test, which indexes rows with e.row.
  if (needs_row(e.kind) && (e.row < 0 || e.row >= static_cast<int>(list.rows.size()))) {
    return "row " + std::to_string(e.row) + " is not in view in " + c->name + " (" +
           std::to_string(list.rows.size()) + " rows)";
  }
  if ((e.kind == EventKind::kExpand || e.kind == EventKind::kContract) &&
      !list.rows[e.row].children) {
    return "row " + std::to_string(e.row) + " of " + c->name + " does not fold";
  }
  // Leave, enter and release concern the cell already pressed and carry no column, so only a click
  // and a press are checked.
  if ((e.kind == EventKind::kHeaderClick || e.kind == EventKind::kHeaderPress) &&
      (e.column < 0 || e.column >= static_cast<int>(list.columns.size()))) {
    return "column " + std::to_string(e.column) + " is not a column of " + c->name;
  }
  if (e.kind == EventKind::kHeaderClick || e.kind == EventKind::kHeaderPress) {
    int m = modifiers(e.key);
    if (base_key(e.key) != kMouseLeft || (m != 0 && m != kShift && m != kCtrl)) {
      return "key " + std::to_string(e.key) + " is not a header click";
    }
  }
  return {};
}

void apply(Window& w, const Event& e) {
  // Posted events and events queued behind others are not checked on the way in.
  if (!refusal(w, e).empty()) return;
  if (e.kind == EventKind::kAlertKey) {
    if (!e.control.empty() && w.find(e.control)) w.focus = w.find(e.control)->name;
    return;
  }
  Control* c = w.find(e.control);
  // A close event passes refusal without any control being looked up, so the search can come back
  // empty here.
  if (!c) return;
  switch (e.kind) {
    case EventKind::kAccept:
      c->value = e.text;
      break;
    case EventKind::kPress:
      if (c->kind == ControlKind::kCheck) {
        // Any value other than on_value counts as off: with "1" and "0", "1" becomes "0", while
        // "0" and a blank both become "1".
        c->value = c->value == c->on_value ? c->off_value : c->on_value;
      }
      break;
    case EventKind::kSelectRow:
    case EventKind::kActivateRow:
      c->list.selected = e.row;
      break;
    case EventKind::kChooseTab:
      // The choice is kept on the sheet, as the tab's name, not on the tab. A tab whose parent is
      // not found changes nothing.
      if (Control* sheet = w.find(c->parent)) sheet->value = c->name;
      break;
    case EventKind::kLocate:
      c->list.locator = e.text;
      break;
    default:
      break;
  }
  // Choosing a tab leaves the focus where it was. Other events that get this far move it to their
  // control, even a scroll or button press that changed nothing above.
  if (c->kind != ControlKind::kTab) w.focus = c->name;
}

int scrolled_first(const Event& event, int first, int total, int page) {
  switch (event.scroll) {
    case ScrollKind::kTop: first = 0; break;
    case ScrollKind::kBottom: first = total - page; break;
    case ScrollKind::kLines: first += static_cast<int>(event.amount); break;
    case ScrollKind::kPosition: first = static_cast<int>(event.amount); break;
  }
  // The upper bound is applied first and 0 last, so 0 wins when the rows do not fill a page: total
  // 4 and page 10 give a bound of -6, and the result is 0. With total 25 and page 10 the bound is
  // 15, so 10 lines down from 12 gives 15, not 22, and 10 lines up from 3 gives 0.
  return std::max(0, std::min(first, total - page));
}

}  // namespace platform::ui
