// WinCla: the classification criteria of a bulk assignment of employees. The list shows
// GLO:QCL, filled with every attribute the first time it is empty; the user gives a
// criterion its priority and limits in FrmQCL, sets the scheduled date and whether the
// previous selection is deleted, and continues or cancels.
#include <algorithm>
#include <string>

#include "platform/classes/builders.h"
#include "platform/classes/window_manager.h"
#include "platform/session/request.h"
#include "platform/text/dates.h"
#include "platform/text/picture.h"
#include "platform/text/text.h"
#include "platform/ui/message_box.h"
#include "qxev/frame/exports.h"
#include "qxev/preparation/classification.h"
#include "qxev/preparation/preparation.h"
#include "suite/framework/o_calendar.h"
#include "suite/globals/globals.h"

namespace qxev {

QXEV_PROCEDURE(WinCla);

namespace {

namespace ui = platform::ui;
namespace text = platform::text;

constexpr const char* kDelete = "?GLO:BORRACLA";
constexpr const char* kDate = "?GLO:F_I";
constexpr const char* kCalendar = "?Calendar";
constexpr const char* kList = "?List";
constexpr const char* kIndicate = "?Indicar";
constexpr const char* kContinue = "?Continuar";
constexpr const char* kCancel = "?Cancel";
constexpr const char* kDatePicture = "@d6";
constexpr int kPage = 10;  // entries in view

ui::Window criteria_window() {
  ui::Window w;
  w.add({.name = kDelete, .kind = ui::ControlKind::kCheck, .text = "Borrar Seleccion Anteriror ?"});
  w.add(
      {.name = "?GLO:F_I:Prompt", .kind = ui::ControlKind::kPrompt, .text = "Fecha Programada :"});
  w.add({.name = kDate, .kind = ui::ControlKind::kEntry, .picture = kDatePicture});
  w.add(platform::button(kCalendar, "C"));
  platform::add_tab(w, "?Sheet", "?Tab:1", "Indicar Forma de Clasificacion");
  w.add(platform::list_control(kList,
                               {{.heading = "Prioridad", .picture = "@n3", .width = 9},
                                {.heading = "Clasificacion", .picture = "@s20", .width = 20},
                                {.heading = "Desde", .picture = "@s20", .width = 20},
                                {.heading = "Hasta", .picture = "@s20", .width = 20},
                                {.heading = "", .picture = "@s40", .width = 40}},
                               kPage, "?Tab:1"));
  w.add(platform::button(kIndicate, "Indicar Clasificacion", "?Tab:1"));
  w.add({.name = kContinue,
         .kind = ui::ControlKind::kButton,
         .text = "Continuar ",
         .default_button = true});
  w.add(platform::button(kCancel, "Cancelar"));
  w.focus = kList;
  return w;
}

// The window over the criteria list: its rows are the entries of GLO:QCL, all in view.
class CriteriaWindow : public platform::WindowManager {
 public:
  CriteriaWindow() : WindowManager(this_procedure, criteria_window()) {
    close_control = kCancel;
    form_ = add_call([] { FrmQCL(); });
    on_pressed(kDelete, [this] { take_delete(); });
    on_accepted(kDelete, [this] { take_delete(); });
    on_accepted(kDate, [this] { take_date(); });
    on_pressed(kCalendar, [] { suite::O_CALENDAR(suite::glo().F_I); });
    on_pressed(kIndicate, [this] { indicate(); });
    on_pressed(kContinue, [this] { finish(); });
    on_opened([] {
      suite::glo().F_I = text::today();
      fill_criteria();
    });
  }

  void Display() override {
    WindowManager::Display();
    ui::Window& w = window();
    ui::Control& check = w.at(kDelete);
    check.value = suite::glo().BORRACLA == 1 ? check.on_value : check.off_value;
    w.at(kDate).value = text::format(text::Picture::parse(kDatePicture), suite::glo().F_I);
    show_rows();
  }

  platform::Level TakeFieldEvent(ui::Event& e) override {
    if (!ui::same_name(e.control, kList)) return WindowManager::TakeFieldEvent(e);
    const int total = static_cast<int>(suite::glo().QCL.size());
    switch (e.kind) {
      case ui::EventKind::kSelectRow:
        highlight_ = first_ + e.row;
        return platform::Level::kNotify;
      case ui::EventKind::kActivateRow:
        // A double click or Enter on a criterion edits it, as the button does.
        highlight_ = first_ + e.row;
        if (usable(kIndicate)) indicate();
        return platform::Level::kNotify;
      case ui::EventKind::kScroll:
        // The view moves; the highlight stays on its entry while the entry is in view.
        first_ = ui::scrolled_first(e, first_, total, kPage);
        highlight_ = std::max(first_, std::min(highlight_, first_ + kPage - 1));
        return platform::Level::kNotify;
      default:
        return platform::Level::kBenign;
    }
  }

 private:
  bool usable(const char* name) {
    ui::Window& w = window();
    const ui::Control& c = w.at(name);
    return w.shown(c) && w.enabled(c);
  }

  void take_delete() { suite::glo().BORRACLA = window().at(kDelete).value == "1" ? 1 : 0; }

  void take_date() {
    ui::Control& c = window().at(kDate);
    text::ParseResult r = text::parse_value(text::Picture::parse(kDatePicture), c.value);
    if (!r.ok()) {
      // The date shown again is the one kept.
      ui::message({window().title, r.error, ui::Icon::kExclamation, ui::kOk, ui::kOk});
      window().focus = kDate;
      return;
    }
    suite::glo().F_I = static_cast<int>(r.number);
  }

  void indicate() {
    const auto& list = suite::glo().QCL;
    if (highlight_ < 0 || highlight_ >= static_cast<int>(list.size())) return;
    const std::string column = list[static_cast<size_t>(highlight_)].CAMPO;
    get_criterion(static_cast<size_t>(highlight_));
    Call(form_, platform::kChangeRecord);
    sort_criteria();
    // The highlight stays on the criterion just edited, wherever the sort put it.
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i].CAMPO == column) highlight_ = static_cast<int>(i);
    }
    window().focus = kList;
  }

  void finish() {
    bool any = false;
    for (const auto& e : suite::glo().QCL) any |= e.CNS > 0;
    if (!any) {
      ui::message(
          {"! atencion", "No Indico Clasificacion", ui::Icon::kInformation, ui::kOk, ui::kOk});
    }
    // The caller checks again for criteria: the window completes in every case.
    set_response(platform::kRequestCompleted);
    post_close();
  }

  void show_rows() {
    ui::ListData& data = window().at(kList).list;
    const auto& entries = suite::glo().QCL;
    const int total = static_cast<int>(entries.size());
    if (highlight_ >= total) highlight_ = total - 1;
    if (highlight_ < 0 && total > 0) highlight_ = 0;
    // The view holds the highlighted entry.
    if (highlight_ < first_) first_ = highlight_;
    if (highlight_ >= first_ + kPage) first_ = highlight_ - kPage + 1;
    first_ = std::max(0, std::min(first_, total - kPage));
    const text::Picture priority = text::Picture::parse("@n3");
    const text::Picture short_text = text::Picture::parse("@s20");
    const text::Picture long_text = text::Picture::parse("@s40");
    data.rows.clear();
    for (int i = first_; i < total && i < first_ + kPage; ++i) {
      const suite::QclEntry& e = entries[static_cast<size_t>(i)];
      data.rows.push_back({.cells = {{text::format(priority, static_cast<double>(e.CNS))},
                                     {text::format(short_text, e.CLASIFICA)},
                                     {text::format(short_text, e.DESDE)},
                                     {text::format(short_text, e.HASTA)},
                                     {text::format(long_text, e.CAMPO)}}});
    }
    data.selected = highlight_ < 0 ? -1 : highlight_ - first_;
    data.first = first_;
    data.total = total;
    data.more_above = first_ > 0;
    data.more_below = first_ + kPage < total;
  }

  int form_ = -1;
  int highlight_ = 0;  // among all entries
  int first_ = 0;      // the first entry in view
};

}  // namespace

void WinCla() {
  CriteriaWindow w;
  platform::GlobalResponse() = w.Run();
}

}  // namespace qxev
