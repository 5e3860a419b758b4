#pragma once
// A control of a window as data: what kind it is, what it shows, what the user may do with it,
// and for a list its columns and the rows in view.
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

enum class ControlKind {
  kPrompt,    // a label, usually before an entry
  kString,    // text shown, not edited
  kEntry,     // one line of input
  kText,      // several lines of input
  kDropList,  // one of a fixed set of choices
  kCheck,     // on or off
  kSpin,      // a number stepped within a range
  kButton,
  kList,
  kTree,   // a list whose rows have levels and fold
  kSheet,  // holds tabs; its value is the chosen tab's name
  kTab,    // belongs to a sheet and holds controls
  kGroup,  // a framed box that holds controls
  kImage,  // its value names the image file
  kChart,  // bars drawn from its data (bars), one per label
};

// "prompt", "string", "entry", "text", "drop", "check", "spin", "button", "list", "tree",
// "sheet", "tab", "group", "image", "chart".
std::string_view kind_name(ControlKind kind);

bool is_list(ControlKind kind);
// Kinds that may hold other controls.
bool is_holder(ControlKind kind);

struct Column {
  std::string heading{};  // the designed header text
  std::string group{};    // heading of the column group it belongs to; empty when none
  std::string picture{};  // how its cells were formatted ("@n10.2")
  std::string field{};    // bound field "TABLE:COLUMN"; empty for a computed column
  bool icon = false;      // its cells carry an icon
  int width = 10;         // in characters; 0 keeps the column out of view
  std::string mark{};     // sort mark shown after the heading ("[+]", "[-2]"); empty when none
  bool sorts = false;     // a click on its header sorts the list by it

  // What the header shows: the heading, without trailing blanks when it carries a mark.
  std::string header() const;
};

struct Cell {
  std::string text{};  // as shown, already formatted by the column's picture
  std::string icon{};  // "~check.ico", "~uncheck.ico" or another image; empty for none
};

struct Row {
  std::vector<Cell> cells{};
  int level = 0;          // tree lists: depth from 0
  bool children = false;  // tree lists: the row can unfold
  bool expanded = false;  // tree lists: the row is unfolded
  std::string colour{};   // text colour ("#0000FF") while not selected; empty for the list's own
};

// A list shows a window onto its rows; the list's owner fetches the rows in view and tells
// where the view stands so that the screen can draw a scroll bar.
struct ListData {
  std::vector<Column> columns{};
  std::vector<Row> rows{};  // rows in view, from the top of the view
  int selected = -1;        // the selected row in view, from 0; -1 for none
  int page = 10;            // rows the view holds
  long first = -1;          // position of the first row in view among all rows, from 0; -1 unknown
  long total = -1;          // rows in all; -1 unknown
  bool more_above = false;
  bool more_below = false;
  std::string locator{};  // text typed to locate a row
  // The buttons the list's context menu offers, by name; choosing an entry presses that
  // button. Empty when the list has no context menu.
  std::vector<std::string> menu{};
};

// One bar of a chart: what it counts and how many. A bar `apart` stands for what fits none of
// the others (drawn in a colour of its own); it still counts in the whole the shares are of.
struct Bar {
  std::string label{};
  double value = 0;
  bool apart = false;
};

// One choice of a drop list: what it shows and the value it stands for.
struct Choice {
  std::string text{};
  std::string value{};
};

struct Control {
  std::string name{};  // "?FTE:CNSFTE", "?Insert:2", "?BROWSE:1", "?OK"
  ControlKind kind = ControlKind::kEntry;
  std::string text{};     // prompt, caption or title; "&" marks the mnemonic
  std::string value{};    // what it holds as the user sees it
  std::string picture{};  // display picture of the value (platform/text/picture.h)
  std::string field{};    // bound field "TABLE:COLUMN"
  std::string parent{};   // the sheet, tab or group holding it; empty for the window itself
  bool hidden = false;
  bool disabled = false;
  bool required = false;  // may not be left blank
  bool read_only = false;
  bool default_button = false;                  // buttons: the one Enter presses
  std::vector<Choice> choices{};                // drop lists
  double low = 0, high = 0, step = 1;           // spin boxes
  std::string on_value = "1", off_value = "0";  // check boxes
  ListData list{};                              // lists and tree lists
  std::vector<Bar> bars{};                      // charts, in the order drawn
};

// The mnemonic letter of a text ("&Aceptar" gives 'A'), upper-cased; 0 when there is none.
// "&&" stands for an ampersand and marks nothing.
char mnemonic(std::string_view text);

// The text as shown, without its "&" marks ("&&" shows as "&").
std::string plain_text(std::string_view text);

}  // namespace platform::ui
