// WndRptHEV: the options of the evaluation report. The user gives the range of evaluation
// codes (typed, or chosen among the open evaluations), optionally a range of start dates, and
// marks the information items of the evaluation format to print; "Procesar Marcados" prints
// the marked items, "Todos" every item.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/classes/builders.h"
#include "platform/classes/window_manager.h"
#include "platform/db/record.h"
#include "platform/db/table.h"
#include "platform/session/request.h"
#include "platform/text/picture.h"
#include "platform/text/text.h"
#include "platform/ui/message_box.h"
#include "qxev/frame/exports.h"
#include "qxev/reports/report_format.h"
#include "qxev/reports/reports.h"
#include "suite/dictionary/dictionary.h"
#include "suite/framework/o_calendar.h"
#include "suite/globals/globals.h"
#include "suite/modules/registry.h"

namespace qxev {

// Collects the options of the evaluation report and starts it. The ranges live in the suite's
// shared variables, while the information items and their marks live in the window. Handlers
// change those variables, and Display writes them back into the controls. A code, whether typed or
// looked up, ends in settle, which adjusts the other end of the range and the dates and may
// rebuild the item list. Printing checks the ranges, puts the codes of the wanted items in the
// shared queue QTX, calls the report and empties the queue again.
QXEV_PROCEDURE(WndRptHEV);

namespace {

namespace db = platform::db;
namespace ui = platform::ui;
namespace text = platform::text;
using platform::button;
using reports::InformationItem;

// These names tie the handlers, Display and the window's description together, so a control is
// renamed here and nowhere else. The prompt of an entry is named after it with ":Prompt" added,
// which Display relies on to hide the two together.
constexpr const char* kFrom = "?GLO:E_D";
constexpr const char* kTo = "?GLO:E_H";
constexpr const char* kFromLookup = "?CallLookup";
constexpr const char* kToLookup = "?CallLookup:2";
constexpr const char* kDateRange = "?GLO:RANGFECHAS";
constexpr const char* kStart = "?GLO:F_I";
constexpr const char* kEnd = "?GLO:F_F";
constexpr const char* kStartCalendar = "?Button9";
constexpr const char* kEndCalendar = "?Button10";
constexpr const char* kTab = "?Tab1";
constexpr const char* kList = "?LIST2";
constexpr const char* kUnmark = "?Button5";
constexpr const char* kInvert = "?Button6";
constexpr const char* kPrintMarked = "?Button3";
constexpr const char* kPrintAll = "?Button7";
constexpr const char* kDatePicture = "@d6.";
constexpr const char* kOpenEvaluations = "QXEV:SLCHEVA";
constexpr const char* kReport = "QXEV:RPTHEV";
// Must agree with the @s20 picture of the two code entries.
constexpr int kCodeWidth = 20;
// The list control, the scrolling and show_rows all count with this same page size.
constexpr int kPage = 8;  // items in view

ui::Control prompt(std::string name, std::string text) {
  return {.name = std::move(name), .kind = ui::ControlKind::kPrompt, .text = std::move(text)};
}
ui::Control entry(std::string name, std::string picture) {
  return {.name = std::move(name), .kind = ui::ControlKind::kEntry, .picture = std::move(picture)};
}

ui::Window options_window() {
  ui::Window w;
  w.add(prompt("?String1", "Desde"));
  w.add(prompt(std::string(kFrom) + ":Prompt", "Evaluacion :"));
  w.add(entry(kFrom, "@s20"));
  w.add(button(kFromLookup, "..."));
  w.add(prompt(std::string(kTo) + ":Prompt", "Hasta"));
  w.add(entry(kTo, "@s20"));
  w.add(button(kToLookup, "..."));
  w.add({.name = kDateRange, .kind = ui::ControlKind::kCheck, .text = "En Rango de Fechas ?"});
  w.add(prompt(std::string(kStart) + ":Prompt", "Evaluaciones Del :"));
  w.add(entry(kStart, kDatePicture));
  w.add(button(kStartCalendar, "..."));
  w.add(prompt(std::string(kEnd) + ":Prompt", "Al :"));
  w.add(entry(kEnd, kDatePicture));
  w.add(button(kEndCalendar, "..."));
  platform::add_tab(w, "?Sheet1", kTab, "   Informacion");
  // The order of these columns is the order of the cells that show_rows writes in each row.
  w.add(platform::list_control(kList,
                               {{.heading = "Procesar", .picture = "@n1", .width = 8},
                                {.heading = "Informacion", .picture = "@s80", .width = 40},
                                {.heading = "Formato", .picture = "@s40", .width = 14},
                                {.heading = "Cns", .picture = "@s20", .width = 8}},
                               kPage, kTab));
  w.add(button(kUnmark, "DesMarcar", kTab));
  w.add(button(kInvert, "Invertir", kTab));
  w.add({.name = kPrintMarked,
         .kind = ui::ControlKind::kButton,
         .text = "Procesar Marcados",
         .default_button = true});
  w.add(button(kPrintAll, "Todos"));
  w.add(button("?Close", "Salir"));
  w.focus = kFrom;
  return w;
}

// Leading spaces go before the cut, so the width counts from the first character typed: "  A12"
// gives "A12". An entry of nothing but spaces gives an empty code.
std::string trimmed_code(const std::string& typed) {
  const size_t start = typed.find_first_not_of(' ');
  return start == std::string::npos ? std::string()
                                    : std::string(text::clip(text::cut(typed.substr(start), kCodeWidth)));
}

// The evaluation header `code`, in this thread's buffer; false (the buffer cleared) when
// there is none.
bool read_header(const std::string& code) {
  // The clear comes before the key is set, since it would wipe the key, and it keeps fields of the
  // previous record from being taken for this one's. Callers read the start date from this same
  // buffer right after a true result.
  const db::Table& hev = suite::table("HEV");
  db::Record& r = db::buffer(hev);
  r.clear();
  r.set("CNSHEV", std::string_view(code));
  if (db::file(hev).fetched("HEVLLAVE")) return true;
  r.clear();
  return false;
}

// The window over the report's options. The ranges are the suite's shared variables, the
// information list the format's items held here.
class ReportOptionsWindow : public platform::WindowManager {
 public:
  ReportOptionsWindow() : WindowManager(this_procedure, options_window()) {
    // add_call returns the number by which choose and print later run the procedure. The registry
    // is asked for the name only at that moment, so a missing registration throws when the
    // procedure is called, not when the window is built.
    selector_ = add_call([] {
      if (!suite::ProcedureRegistry::instance().call(kOpenEvaluations))
        throw std::logic_error(std::string("no selector is registered as ") + kOpenEvaluations);
    });
    report_ = add_call([] {
      if (!suite::ProcedureRegistry::instance().call(kReport))
        throw std::logic_error(std::string("no report is registered as ") + kReport);
    });
    on_opened([this] { open(); });
    on_accepted(kFrom, [this] { take_code(true); });
    on_accepted(kTo, [this] { take_code(false); });
    on_pressed(kFromLookup, [this] { look_up(true); });
    on_pressed(kToLookup, [this] { look_up(false); });
    // Both events may run the handler for one click without harm, because it copies the state of
    // the check and does not toggle the variable.
    on_pressed(kDateRange, [this] { take_date_range(); });
    on_accepted(kDateRange, [this] { take_date_range(); });
    on_accepted(kStart, [this] { take_date(kStart, suite::glo().F_I); });
    on_accepted(kEnd, [this] { take_date(kEnd, suite::glo().F_F); });
    on_pressed(kStartCalendar, [] {
      suite::SuiteGlobals& g = suite::glo();
      suite::O_CALENDAR(g.F_I);
      // An end date before the new start moves up to it, the same rule take_date applies to a
      // typed start.
      if (g.F_F < g.F_I) g.F_F = g.F_I;
    });
    on_pressed(kEndCalendar, [] { suite::O_CALENDAR(suite::glo().F_F); });
    on_pressed(kUnmark, [this] {
      for (auto& item : items_) item.PROCESO = 0;
    });
    on_pressed(kInvert, [this] {
      // Only the value 1 counts as a mark, here and in print, so whatever else an item holds
      // becomes 1.
      for (auto& item : items_) item.PROCESO = item.PROCESO == 1 ? 0 : 1;
    });
    on_pressed(kPrintMarked, [this] { print(true); });
    on_pressed(kPrintAll, [this] { print(false); });
  }

  // The shared variables win over what the controls hold, so a handler that changes a range needs
  // only to set the variable. The base class runs first and the values are written over its work.
  void Display() override {
    WindowManager::Display();
    const suite::SuiteGlobals& g = suite::glo();
    ui::Window& w = window();
    const text::Picture date = text::Picture::parse(kDatePicture);
    w.at(kFrom).value = g.E_D;
    w.at(kTo).value = g.E_H;
    w.at(kStart).value = text::format(date, g.F_I);
    w.at(kEnd).value = text::format(date, g.F_F);
    ui::Control& check = w.at(kDateRange);
    check.value = g.RANGFECHAS == 1 ? check.on_value : check.off_value;
    for (const char* name : {kStart, kEnd, kStartCalendar, kEndCalendar}) {
      w.at(name).hidden = g.RANGFECHAS != 1;
      // The calendar buttons have no prompt of their own, hence find, which may give nothing, and
      // not at.
      if (ui::Control* p = w.find(std::string(name) + ":Prompt")) p->hidden = g.RANGFECHAS != 1;
    }
    // With two or more formats the tab stays hidden until settle has taken a first code and loaded
    // the items.
    w.at(kTab).hidden = !listed_;
    show_rows();
  }

  // Events of the item list are handled here, since its rows come from items_; those of other
  // controls go on to the base class. Rows in an event count from the top of the view: with first_
  // at 3, row 2 is item 5.
  platform::Level TakeFieldEvent(ui::Event& e) override {
    if (!ui::same_name(e.control, kList)) return WindowManager::TakeFieldEvent(e);
    const int total = static_cast<int>(items_.size());
    switch (e.kind) {
      case ui::EventKind::kSelectRow:
        highlight_ = first_ + e.row;
        return platform::Level::kNotify;
      case ui::EventKind::kActivateRow:
        // Enter or a double click on an item marks it, or takes its mark away.
        highlight_ = first_ + e.row;
        if (highlight_ >= 0 && highlight_ < total) {
          auto& item = items_[static_cast<size_t>(highlight_)];
          item.PROCESO = item.PROCESO == 1 ? 0 : 1;
        }
        return platform::Level::kNotify;
      case ui::EventKind::kScroll:
        first_ = ui::scrolled_first(e, first_, total, kPage);
        // The highlight is kept inside the new view, for show_rows would otherwise scroll back to
        // it. After a scroll to first_ 10, a highlight of 3 becomes 10 and one of 25 becomes 17.
        highlight_ = std::max(first_, std::min(highlight_, first_ + kPage - 1));
        return platform::Level::kNotify;
      default:
        return platform::Level::kBenign;
    }
  }

 private:
  // Both codes and both dates start empty at each opening, whatever an earlier use left in the
  // shared variables.
  void open() {
    suite::SuiteGlobals& g = suite::glo();
    g.E_D.clear();
    g.E_H.clear();
    g.F_I = 0;
    g.F_F = 0;
    listed_ = false;
    formats_ = reports::evaluation_format_count();
    // With several formats the list waits for the first evaluation to be chosen.
    if (formats_ < 2) load_items();
  }

  // Starts the list afresh: marks, highlight and scroll position are lost each time it runs. An
  // empty format code leaves the list empty without a message, while a code with no format behind
  // it is reported. In both cases print then finds nothing to send. The tab is shown even so, as
  // listed_ is set first.
  void load_items() {
    listed_ = true;
    items_.clear();
    suite::glo().QTX.clear();
    highlight_ = 0;
    first_ = 0;
    // A reference, so the assignment below stores the code where evaluation_format_code keeps it
    // and not in a local copy.
    std::string& format = reports::evaluation_format_code();
    format = reports::first_evaluation_format();
    if (format.empty()) return;
    if (!reports::format_exists(format)) {
      ui::message({"Formato de Evaluaciones ", "No Diligenciado", ui::Icon::kInformation, ui::kOk,
                   ui::kOk});
      return;
    }
    items_ = reports::format_items(format);
  }

  // The first code settled moves the last one up to it and starts the date range at its
  // evaluation's start date; the last code ends the date range at its own.
  void settle(bool first, const std::string& code) {
    suite::SuiteGlobals& g = suite::glo();
    if (first) {
      // The argument may be this very field, as take_code passes the field it has just filled, so
      // E_D must not be changed again while code is still needed.
      g.E_D = code;
      // Codes compare as text, and an empty last code sorts before any other. With "200" settled
      // here, a last code of "100" or none becomes "200".
      if (g.E_H < g.E_D) g.E_H = g.E_D;
      // An evaluation that cannot be read gives 0, the value print treats as no date.
      g.F_I = read_header(code) ? db::buffer(suite::table("HEV")).date("FIV") : 0;
      if (g.F_F < g.F_I) g.F_F = g.F_I;
      // Each first code settled rebuilds the list when there are several formats, which also drops
      // the marks made so far.
      if (formats_ >= 2) load_items();
    } else {
      g.E_H = code;
      const int start = read_header(code) ? db::buffer(suite::table("HEV")).date("FIV") : 0;
      // The end never falls before the start: if the last evaluation starts on day 79990 and F_I
      // is 80000, F_F becomes 80000.
      g.F_F = std::max(start, g.F_I);
    }
  }

  // The open evaluations' selector on `code`; the code chosen, or blank when it was closed
  // without a choice.
  std::string choose(const std::string& code) {
    // The selector opens on the evaluation of its evaluator buffer.
    db::Record& hevv = db::buffer(suite::table("HEVV"));
    // Both buffers are cleared and given the code before the call, so the selector starts from
    // this code and not from a record read earlier.
    hevv.clear();
    hevv.set("CNSHEV", std::string_view(code));
    db::Record& hev = db::buffer(suite::table("HEV"));
    hev.clear();
    hev.set("CNSHEV", std::string_view(code));
    // The code is read from the HEV buffer only after a completed selection; otherwise the buffer
    // may hold a header the user merely passed over.
    if (Call(selector_, platform::kSelectRecord) != platform::kRequestCompleted) return {};
    return std::string(text::clip(db::buffer(suite::table("HEV")).text("CNSHEV")));
  }

  // An empty code is accepted as it is unless the control is required, and leaves the rest of the
  // range alone. A code with a header is settled directly. One without a header opens the
  // selector, and closing that without a choice puts the focus back on the entry.
  void take_code(bool first) {
    suite::SuiteGlobals& g = suite::glo();
    const char* name = first ? kFrom : kTo;
    ui::Control& c = window().at(name);
    // Bound to the shared variable, so the trimmed code is stored before it is looked up and
    // Display shows it in that form.
    std::string& field = first ? g.E_D : g.E_H;
    field = trimmed_code(c.value);
    if (field.empty() && !c.required) return;
    if (read_header(field)) {
      settle(first, field);
      return;
    }
    const std::string chosen = choose(field);
    if (chosen.empty()) {
      window().focus = name;
      return;
    }
    settle(first, chosen);
  }

  void look_up(bool first) {
    const suite::SuiteGlobals& g = suite::glo();
    const std::string chosen = choose(first ? g.E_D : g.E_H);
    // Leaving the selector without a choice keeps the range as it was.
    if (!chosen.empty()) settle(first, chosen);
  }

  void take_date_range() {
    const ui::Control& c = window().at(kDateRange);
    suite::glo().RANGFECHAS = c.value == c.on_value ? 1 : 0;
  }

  // The variable changes only when the text parses. On an error the earlier date stays, and
  // Display puts it back in the entry.
  void take_date(const char* name, int& date) {
    ui::Control& c = window().at(name);
    text::ParseResult r = text::parse_value(text::Picture::parse(kDatePicture), c.value);
    if (!r.ok()) {
      // The date shown again is the one kept.
      ui::message({window().title, r.error, ui::Icon::kExclamation, ui::kOk, ui::kOk});
      window().focus = name;
      return;
    }
    date = static_cast<int>(r.number);
    suite::SuiteGlobals& g = suite::glo();
    // This compares pointers, not text, so callers must pass the constant kStart itself. By now
    // date, a reference to the shared variable, already holds the new start.
    if (name == kStart && g.F_F < g.F_I) g.F_F = g.F_I;
  }

  void print(bool marked_only) {
    suite::SuiteGlobals& g = suite::glo();
    // Dates are required only while the date range is switched on, and 0 counts as not given.
    const bool incomplete = text::clip(g.E_D).empty() || text::clip(g.E_H).empty() ||
                            (g.RANGFECHAS == 1 && (g.F_I <= 0 || g.F_F <= 0));
    if (incomplete) {
      ui::message({"Revise", "Rangos No Indicados", ui::Icon::kQuestion, ui::kOk, ui::kOk});
      return;
    }
    // Codes left from before would otherwise be printed along with this choice.
    g.QTX.clear();
    for (const auto& item : items_) {
      if (!marked_only || item.PROCESO == 1) g.QTX.push_back(item.CNSFMTM);
    }
    if (g.QTX.empty()) {
      ui::message({"Revise", "Informacion No Indicada", ui::Icon::kQuestion, ui::kOk, ui::kOk});
      return;
    }
    Call(report_, platform::kNoRequest);
    // The queue holds the choice only for the length of the call.
    g.QTX.clear();
  }

  // Brings highlight and view into range, then writes only the rows in view. The order matters:
  // the highlight is limited to the items, the view moves to include it, and the view is limited
  // last. With 20 items, first_ 0 and highlight 12, first_ becomes 5, items 5 to 12 are shown and
  // row 7 is selected.
  void show_rows() {
    ui::ListData& data = window().at(kList).list;
    const int total = static_cast<int>(items_.size());
    if (highlight_ >= total) highlight_ = total - 1;
    if (highlight_ < 0 && total > 0) highlight_ = 0;
    if (highlight_ < first_) first_ = highlight_;
    if (highlight_ >= first_ + kPage) first_ = highlight_ - kPage + 1;
    // With fewer items than a page the inner minimum is negative and the outer maximum brings it
    // back to 0. An empty list also ends at 0, with highlight_ at -1 and no row selected.
    first_ = std::max(0, std::min(first_, total - kPage));
    const text::Picture mark = text::Picture::parse("@n1");
    const text::Picture description = text::Picture::parse("@s80");
    const text::Picture format = text::Picture::parse("@s40");
    const text::Picture code = text::Picture::parse("@s20");
    data.rows.clear();
    for (int i = first_; i < total && i < first_ + kPage; ++i) {
      const InformationItem& item = items_[static_cast<size_t>(i)];
      data.rows.push_back({.cells = {{text::format(mark, static_cast<double>(item.PROCESO))},
                                     {text::format(description, item.TEXTO)},
                                     {text::format(format, item.CNSFMT)},
                                     {text::format(code, item.CNSFMTM)}}});
    }
    data.selected = highlight_ < 0 ? -1 : highlight_ - first_;
    data.first = first_;
    data.total = total;
    data.more_above = first_ > 0;
    data.more_below = first_ + kPage < total;
  }

  int selector_ = -1;
  int report_ = -1;
  long formats_ = 0;
  bool listed_ = false;
  std::vector<InformationItem> items_;
  // Index in items_, not a row of the view; -1 when the list is empty.
  int highlight_ = 0;
  // Index in items_ of the item on the top row.
  int first_ = 0;
};

}  // namespace

void WndRptHEV() {
  ReportOptionsWindow w;
  platform::GlobalResponse() = w.Run();
}

}  // namespace qxev
