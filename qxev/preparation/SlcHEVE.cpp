// SlcHEVE: the employees to evaluate. The user chooses an open evaluation and one of its
// evaluators (typed, or picked among the open evaluations) and sees that evaluator's
// employees, or every evaluator's for a user who administers evaluations, with their times,
// dates, score total and whether their evaluation is complete. From there the evaluation
// entry opens for one employee, whose total is stored when it closes, and the ratings and
// totals of the whole evaluation are recalculated.
#include <map>
#include <string>

#include "platform/classes/builders.h"
#include "platform/classes/window_manager.h"
#include "platform/db/record.h"
#include "platform/db/table.h"
#include "platform/session/request.h"
#include "platform/text/text.h"
#include "platform/ui/channel.h"
#include "platform/ui/message_box.h"
#include "qxev/frame/evaluation_choice.h"
#include "qxev/frame/exports.h"
#include "qxev/preparation/assignment_names.h"
#include "qxev/preparation/employee_scores.h"
#include "qxev/preparation/preparation.h"
#include "suite/dictionary/dictionary.h"
#include "suite/globals/globals.h"
#include "suite/modules/registry.h"

namespace qxev {

namespace {

namespace db = platform::db;
namespace ui = platform::ui;
namespace text = platform::text;
using platform::button;

constexpr const char* kEvaluation = kEvaluationEntry;
constexpr const char* kEvaluator = kEvaluatorEntry;
constexpr const char* kEvaluatorName = kEvaluatorNameText;
constexpr const char* kAdministers = "?GLO:ESADMIN";
constexpr const char* kAdministrator = "?GLO:USJADM";
constexpr const char* kOpenEvaluations = "?CallLookup";
constexpr const char* kList = "?BROWSE:1";
constexpr const char* kEntry = "?Evaluacion";
constexpr const char* kRecalculate = "?Recalculo";

ui::Window employees_window() {
  ui::Window w;
  add_evaluation_controls(w, kOpenEvaluations);
  w.add({.name = kAdministers, .kind = ui::ControlKind::kString, .picture = "@s1"});
  w.add({.name = kAdministrator, .kind = ui::ControlKind::kString, .picture = "@s30"});
  add_evaluator_controls(w);
  platform::add_tab(w, "?CurrentTab", "?Tab:1", "Empleados");
  w.add(platform::list_control(
      kList,
      {{.heading = "Empleado", .picture = "@s20", .field = "HEVE:EMPLEADO", .width = 10},
       {.heading = "Apellidos y Nombre", .picture = "@s45", .width = 26},
       {.heading = "Conocimiento",
        .group = "Tiempos de",
        .picture = "@n10.2",
        .field = "HEVE:TIEMPOCONC",
        .width = 13},
       {.heading = "a sus Ordenes",
        .group = "Tiempos de",
        .picture = "@n10.2",
        .field = "HEVE:TIEMPOAORD",
        .width = 13},
       {.heading = "Programada",
        .group = "Fechas",
        .picture = "@d6",
        .field = "HEVE:FPROGRAMADA",
        .width = 12},
       {.heading = "Realizacion", .group = "Fechas", .picture = "@d6", .field = "HEVE:FREAL", .width = 12},
       {.heading = "Oficio", .picture = "@s12", .field = "HEVE:OFICIO", .width = 8},
       {.heading = "Puntaje  Total", .picture = "@n10.2", .field = "HEVE:PUNTAJETOT", .width = 12},
       {.heading = "Completa?", .icon = true, .width = 10},
       {.heading = "del Jefe",
        .group = "Observaciones",
        .picture = "@s254",
        .field = "HEVE:OBSERVACIONESJ",
        .width = 30},
       {.heading = "del Evaluado",
        .group = "Observaciones",
        .picture = "@s254",
        .field = "HEVE:OBSERVACIONESE",
        .width = 30},
       {.heading = "Evaluacion", .picture = "@s20", .field = "HEVE:CNSHEV", .width = 12},
       {.heading = "Evaluador", .picture = "@s20", .field = "HEVE:EVALUADOR", .width = 12},
       {.heading = "Documento de Identidad", .picture = "@s20", .width = 14}},
      8, "?Tab:1"));
  w.add(button(kEntry, "Evaluacion", "?Tab:1"));
  w.add(button(kRecalculate, "Recalculo General de Calificaciones", "?Tab:1"));
  w.add(button("?Close", "Sa&lir"));
  w.add(button("?Help", "A&yuda"));
  w.add(button("?Select", "&Seleccionar"));
  return w;
}

// The window shows the chosen evaluation and evaluator, which are the module's shared
// variables rather than fields of a table, and after every event offers the evaluation entry
// and the general recalculation only while an evaluator is chosen.
class EmployeesWindow : public platform::WindowManager {
 public:
  using WindowManager::WindowManager;

  std::string evaluator_name;
  platform::BrowseClass* employees = nullptr;

  // Enter or a double click on an employee opens the evaluation entry, as the button does,
  // when the button can be pressed; in a selection it chooses the employee.
  platform::Level TakeEvent(ui::Event& e) override {
    if (e.kind == ui::EventKind::kActivateRow && e.control == kList && employees &&
        request() != platform::kSelectRecord) {
      const ui::Control& entry = window().at(kEntry);
      if (!entry.hidden && !entry.disabled) {
        employees->select(e.row);
        post(ui::Event::press(kEntry));
        return platform::Level::kNotify;
      }
    }
    return WindowManager::TakeEvent(e);
  }

  void remember_buttons() {
    for (const char* name : {kEntry, kRecalculate}) hidden_at_open_[name] = window().at(name).hidden;
  }

  void Display() override {
    WindowManager::Display();
    const suite::SuiteGlobals& g = suite::glo();
    ui::Window& w = window();
    w.at(kEvaluation).value = g.EVALUACION;
    w.at(kEvaluator).value = g.EVALUADOR;
    w.at(kEvaluatorName).value = evaluator_name;
    w.at(kAdministers).value = text::cut(g.ESADMIN, 1);
    w.at(kAdministrator).value = text::cut(g.USJADM, 30);
    const bool evaluator_chosen = !text::clip(g.EVALUADOR).empty();
    for (const char* name : {kEntry, kRecalculate}) {
      w.at(name).hidden = hidden_at_open_[name] || !evaluator_chosen;
    }
  }

 private:
  std::map<std::string, bool> hidden_at_open_;
};

}  // namespace

QXEV_PROCEDURE(SlcHEVE);

void SlcHEVE() {
  const db::Table& headers = suite::table("HEV");
  const db::Table& employees = suite::table("HEVE");
  suite::SuiteGlobals& g = suite::glo();
  // Nothing is chosen when the window opens: the list stays empty until an evaluator is.
  clear_evaluation_choice();
  // A user who administers evaluations sees every evaluator's employees, in employee order
  // so that typing in the list finds an employee; anyone else only the chosen evaluator's.
  const bool administers = !text::clip(g.ESADMIN).empty();

  EmployeeFactsCache facts;
  auto facts_of = [&](const db::Record& row) -> const EmployeeFacts& {
    facts.choose(g.EVALUACION, administers ? std::string() : g.EVALUADOR);
    return facts.of(row.text("EMPLEADO"));
  };

  EmployeesWindow w(this_procedure, employees_window());
  w.bind(headers);
  auto& list = w.add_list(kList, employees);
  w.employees = &list;
  list.order({.key = administers ? "HEVELLAVE" : "HEVELLAVE1"})
      .range("CNSHEV", [&g] { return platform::Value(g.EVALUACION); });
  if (!administers) list.range("EVALUADOR", [&g] { return platform::Value(g.EVALUADOR); });
  list.compute(1, [&](const db::Record& row) { return ui::Cell{.text = facts_of(row).name}; })
      .compute(8,
               [&](const db::Record& row) {
                 return ui::Cell{.icon = facts_of(row).complete ? "~check.ico" : "~uncheck.ico"};
               })
      .compute(13, [&](const db::Record& row) { return ui::Cell{.text = facts_of(row).document}; })
      .select_button("?Select");
  // The list is read again with the facts of its rows.
  auto reload = [&](bool to_top) {
    facts.forget();
    if (to_top) {
      list.reset_to_top();
    } else {
      list.refresh();
    }
  };

  const int open_evaluations = w.add_call(SlcHEVa);
  // Only an open evaluation is taken as typed; a closed one goes to the list of open ones.
  // An evaluator typed is named when the evaluation has it.
  EvaluationChoice choice(w, {.selector_button = kOpenEvaluations,
                              .selector = open_evaluations,
                              .typed_open_only = true,
                              .typed_evaluator = TypedEvaluator::kNamedWhenGiven,
                              .evaluator_name = &w.evaluator_name,
                              .changed = [&reload] { reload(true); }});

  // The evaluation entry of the highlighted employee; its rating unless the entry ran it,
  // and its total, stored with what the entry changed in the employee's row.
  const int entry = w.add_call([] { suite::ProcedureRegistry::instance().call("QXEV:WINEVA"); });
  w.on_pressed(kEntry, [&] {
    if (text::clip(g.EVALUADOR).empty() || !list.selected()) return;
    list.load_buffers();
    db::Record& row = db::buffer(employees);
    const std::string evaluation(row.text("CNSHEV"));
    const std::string employee(row.text("EMPLEADO"));
    g.CALCULADO = 0;
    w.Call(entry, platform::kNoRequest);
    if (std::string(row.text("CNSHEV")) != evaluation ||
        std::string(row.text("EMPLEADO")) != employee) {
      // The row is no longer this employee's: nothing of it is written over another.
      reload(false);
      return;
    }
    if (g.CALCULADO == 0) suite::ProcedureRegistry::instance().call("O_CALCCALIFICACION", "P");
    row.set("PUNTAJETOT", score_total(evaluation, employee));
    // Written with all its present values; a failure to write is reported by the table and
    // leaves the row as it was.
    db::FileManager writer(employees, row);
    writer.update();
    reload(false);
  });

  // Every employee of the current evaluation, all evaluators: ratings, then totals.
  w.on_pressed(kRecalculate, [&] {
    const std::string evaluation(text::clip(db::buffer(headers).text("CNSHEV")));
    if (text::clip(g.EVALUADOR).empty() || evaluation.empty()) return;
    ui::progress(0, "Recalculo General de Calificaciones");
    suite::ProcedureRegistry::instance().call("O_CALCCALIFICACION", "G");
    if (!store_score_totals(evaluation)) {
      ui::message({"Recalculo General de Calificaciones",
                   "Proceso Cancelado: los puntajes totales de la evaluación " + evaluation +
                       " quedan como estaban.",
                   ui::Icon::kInformation, ui::kOk, ui::kOk});
    }
    reload(false);
  });

  w.on_opened([&] { w.remember_buttons(); });
  w.customisable = {kEvaluation, kOpenEvaluations, kEvaluator, kEntry, kRecalculate,
                    "?Close",    "?Help",          "?Select"};
  platform::GlobalResponse() = w.Run();
}

}  // namespace qxev
