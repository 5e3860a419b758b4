#pragma once
// The three lists of the evaluations' register and of its selectors (open, closed and all
// evaluations): the headers by code or description and, for the highlighted header, its
// evaluators and its complementary information. Each window lays the pieces out in its own
// order and adds its own buttons and filters.
#include <string>

#include "platform/classes/browse.h"
#include "platform/classes/window_manager.h"
#include "platform/db/table.h"
#include "platform/ui/control.h"

namespace qxev::register_lists {

// Which header columns a list shows.
enum class HeaderColumns {
  kRegister,  // the type of valuation too, and the state after the document
  kSelector,  // no type of valuation; the state after the date of realisation
};

// The headers' list "?BROWSE:1", five rows in view, its dates in `date_picture`.
platform::ui::Control header_list(HeaderColumns columns, const std::string& date_picture);

// The tabs "?Tab:1" (by code) and "?Tab:2" (by description) of "?Sheet:1", each with the
// entry that locates a header in its order.
void add_header_tabs(platform::ui::Window& w);

// The tab "?Tab:3" of "?Sheet:2" with the evaluator's entry and the evaluators' list `list`.
void add_evaluators(platform::ui::Window& w, const std::string& list);

// The tab "?Tab:4" of `sheet` with the complementary information's list `list`.
void add_templates(platform::ui::Window& w, const std::string& sheet, const std::string& list);

// The evaluator's name from the employee master whatever kind of evaluator the row says it
// is; blank when no employee has the code.
platform::ui::Cell evaluator_name(const platform::db::Record& row);

struct Lists {
  platform::BrowseClass& headers;
  platform::BrowseClass& evaluators;
  platform::BrowseClass& templates;
};

// The three lists over HEV, HEVV and HEVP in their orders, the evaluators and the templates
// following the highlighted header, with the evaluator entry bound to the HEVV buffer (it
// shows the highlighted evaluator, and typing a code in it finds one).
Lists add_lists(platform::WindowManager& w, const std::string& evaluators_list,
                const std::string& templates_list);

// Opened to select, the window opens on the evaluation its caller typed into the evaluator
// buffer: this puts that evaluation into the header buffer and returns the buffer's
// evaluator, to be found by `open_on_evaluator`. Empty when the window is not opened to
// select or the buffer names no evaluator.
std::string prime_from_evaluator_buffer();

// Once the window is open, highlights `evaluator` in the evaluators' list when it is one of
// the evaluation's. Does nothing for an empty code.
void open_on_evaluator(platform::WindowManager& w, platform::BrowseClass& evaluators,
                       const std::string& evaluator);

}  // namespace qxev::register_lists
