#pragma once
// An event is what the user did to one window of a session; a window takes it only when the
// control it names is there, shown, enabled and of a kind that can take it.
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/message_box.h"
#include "platform/ui/window.h"

namespace platform::ui {

enum class EventKind {
  kAccept,       // control, text: the user typed or chose a value and left the control
  kPress,        // control: a button pressed, a check box clicked
  kSelectRow,    // control, row
  kActivateRow,  // control, row: double click or Enter on a row
  kChooseTab,    // control: the tab chosen
  // control, column, key: a whole header click (kPlainClick, kShiftClick or kCtrlClick). It
  // reaches the procedure as a header press followed by a header release.
  kHeaderClick,
  kHeaderPress,    // control, column, key: the button goes down on a header cell
  kHeaderLeave,    // control: the pointer leaves the pressed header cell
  kHeaderEnter,    // control: the pointer comes back into it
  kHeaderRelease,  // control: the button goes up
  kAlertKey,       // key; control: the control with the focus, if any
  kLocate,         // control, text: typed into a list to find a row
  kScroll,         // control, scroll, amount
  kExpand,         // control, row: a tree row unfolded
  kContract,       // control, row: a tree row folded
  kExportList,     // control, text ("xlsx" or "csv"): every row of the list to a file
  kClose,          // the window's close box or Esc
  kAnswer,         // button: the answer to the message box
  kDatePicked,     // day, or cancelled
  kFileChosen,     // text: the path chosen, or cancelled
  // The user asks the thread's work to stop (the progress box's Cancelar button). Taken only
  // while the thread works and its progress offers to cancel; the work sees it at its next
  // progress report.
  kCancel,
};

enum class ScrollKind {
  kLines,     // amount rows down (negative: up); a page is the list's page size
  kTop,       // to the first row
  kBottom,    // to the last row
  kPosition,  // to the row at position amount among all rows, from 0
};

struct Event {
  EventKind kind = EventKind::kClose;
  int stack = 0;   // the thread's stack it is for; 0: the stack of `window`
  int window = 0;  // the window it is for; 0: the top window of `stack`
  std::string control{};
  std::string text{};
  int row = -1;     // a row in view, from 0
  int column = -1;  // a list column, from 0
  int key = 0;
  ScrollKind scroll = ScrollKind::kLines;
  long amount = 0;
  Button button = kOk;
  int day = 0;
  bool cancelled = false;

  static Event accept(std::string control, std::string text);
  static Event press(std::string control);
  static Event select_row(std::string list, int row);
  static Event activate_row(std::string list, int row);
  static Event choose_tab(std::string tab);
  // `modifiers` is 0, kShift or kCtrl.
  static Event header_click(std::string list, int column, int modifiers = 0);
  static Event alert_key(int key, std::string focus = {});
  static Event locate(std::string list, std::string text);
  static Event scroll_list(std::string list, ScrollKind how, long amount = 0);
  static Event expand(std::string tree, int row);
  static Event contract(std::string tree, int row);
  static Event export_list(std::string list, std::string format);
  static Event close();
  static Event answer(Button button);
  static Event date_picked(int day);
  static Event date_cancelled();
  static Event file_chosen(std::string path);
  static Event file_cancelled();
  static Event cancel();
};

// "accept", "press", "select_row", "activate_row", "choose_tab", "header_click",
// "header_press", "header_leave", "header_enter", "header_release", "alert_key", "locate",
// "scroll", "expand", "contract", "export_list", "close", "answer", "date_picked", "file_chosen",
// "cancel".
std::string_view event_name(EventKind kind);
std::optional<EventKind> event_kind(std::string_view name);
// "lines", "top", "bottom", "position".
std::string_view scroll_name(ScrollKind kind);
// The first row in view after a scroll event over `total` rows shown `page` at a time, from
// `first`: kept within the rows, so that a full page shows whenever there are enough rows.
int scrolled_first(const Event& event, int first, int total, int page);
std::optional<ScrollKind> scroll_kind(std::string_view name);

// Answers to a message box, a calendar or a file dialog, as opposed to window events.
bool is_answer(EventKind kind);

// Why `window` cannot take `event` (a text for the developer of a client); empty when it can.
std::string refusal(const Window& window, const Event& event);

// What the event changes in the window before the procedure sees it: the value accepted or
// toggled, the row selected, the tab chosen, the locator text, the focus; nothing for an event
// the window cannot take.
void apply(Window& window, const Event& event);

}  // namespace platform::ui
