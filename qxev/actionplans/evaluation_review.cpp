/*
 * Builds the employee list of one evaluation and evaluator, and keeps the choice of both in step
 * with the list. The choice lives in the globals EVALUACION and EVALUADOR, which the list's ranges
 * read, and in the shared HEV and HEVV buffers, which the selectors fill. A typed code or a
 * selector's answer goes through the same path: read the header, show the evaluator, then reset
 * the list to the top. The computed cells take marks from HEVM and levels from the header's
 * valuation table. The window needs its controls added before it is built, and declare before the
 * list is used.
 */
#include "qxev/actionplans/evaluation_review.h"

#include <utility>

#include "platform/classes/builders.h"
#include "platform/db/record.h"
#include "platform/db/rejected.h"
#include "platform/db/statement.h"
#include "platform/db/table.h"
#include "platform/session/request.h"
#include "platform/session/session.h"
#include "platform/text/text.h"
#include "platform/ui/message_box.h"
#include "qxev/frame/evaluation_choice.h"
#include "qxev/preparation/assignment_names.h"
#include "qxev/scoring/scoring.h"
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
constexpr const char* kLookup = "?CallLookup";
constexpr const char* kList = "?BROWSE:1";
constexpr const char* kResults = "?Button9";
constexpr const char* kPlans = "?Button8";
constexpr const char* kChecked = "~check.ico";
constexpr const char* kUnchecked = "~uncheck.ico";

// List columns whose cells are computed.
constexpr int kNameColumn = 1, kCompleteColumn = 4, kLevelColumn = 6, kActionColumn = 7,
              kStateColumn = 8, kPlanColumn = 9;

ui::Cell icon(bool checked) { return {.icon = checked ? kChecked : kUnchecked}; }

// A procedure of the module that another part of it builds, run by name on this thread. One
// that is not there says so to the user and answers cancelled.
void call_by_name(const std::string& caption, const std::string& name,
                  const std::vector<std::string>& texts) {
  // When the call succeeds, the response the procedure left in GlobalResponse is passed on
  // untouched; it is overwritten only when the name could not be run.
  if (suite::ProcedureRegistry::instance().call(suite::exported_name("QXEV", name), texts)) return;
  platform::GlobalResponse() = platform::kRequestCancelled;
  ui::message({caption, "El procedimiento " + name + " no está disponible en esta instalación.",
               ui::Icon::kExclamation, ui::kOk, ui::kOk});
}

}  // namespace

void add_review_controls(ui::Window& w, const std::string& closing_text) {
  add_evaluation_controls(w, kLookup);
  add_evaluator_controls(w);
  platform::add_tab(w, "?CurrentTab", "?Tab:1", "Empleados");
  // Column order matters: the computed-column constants count from 0 in this list, so "Apellidos y
  // Nombre" is 1 and "A Plan de Accion" is 9. A column inserted before one of them shifts its
  // number. Columns with a field show the HEVE row directly; the ones without it are filled by the
  // compute hooks in declare.
  w.add(platform::list_control(
      kList,
      {{.heading = "Empleado", .picture = "@s20", .field = "HEVE:EMPLEADO", .width = 9},
       {.heading = "Apellidos y Nombre", .picture = "@s45", .width = 26},
       {.heading = "Puntaje  Total", .picture = "@n10.2", .field = "HEVE:PUNTAJETOT", .width = 12},
       {.heading = "Oficio", .picture = "@s12", .field = "HEVE:OFICIO", .width = 7},
       {.heading = "Completa?", .icon = true, .width = 10},
       {.heading = "Rango",
        .group = "Valoracion",
        .picture = "@n7.2",
        .field = "HEVE:LIMITE_INF",
        .width = 7},
       {.heading = "Nivel", .group = "Valoracion", .picture = "@s20", .width = 15},
       {.heading = "Nivel de Actuación", .group = "Valoracion", .picture = "@s255", .width = 24},
       {.heading = "Estado", .icon = true, .width = 6},
       {.heading = "A Plan de Accion", .icon = true, .width = 14},
       {.heading = "Conocimiento",
        .group = "Tiempos de",
        .picture = "@n10.2",
        .field = "HEVE:TIEMPOCONC",
        .width = 9},
       {.heading = "a sus Ordenes",
        .group = "Tiempos de",
        .picture = "@n10.2",
        .field = "HEVE:TIEMPOAORD",
        .width = 9},
       {.heading = "Programada",
        .group = "Fechas",
        .picture = "@d6.",
        .field = "HEVE:FPROGRAMADA",
        .width = 10},
       {.heading = "Realizacion", .group = "Fechas", .picture = "@d6.", .field = "HEVE:FREAL", .width = 10},
       {.heading = "Evaluacion", .picture = "@s20", .field = "HEVE:CNSHEV", .width = 10}},
      10, "?Tab:1"));
  w.add(button(kResults, "Consultar Calificaciones"));
  if (!closing_text.empty()) w.add(button("?Button6", closing_text));
  w.add(button(kPlans, "Consultar Plan de Accion"));
  w.add(button("?Close", "Sa&lir"));
  w.add(button("?Help", "A&yuda"));
  w.add(button("?Select:2", "&Seleccionar"));
}

ReviewWindow::ReviewWindow(platform::ProcedureId procedure, ui::Window window)
    : WindowManager(std::move(procedure), std::move(window)) {}

std::string ReviewWindow::evaluation() const {
  return std::string(text::clip(suite::glo().EVALUACION));
}

// Registers everything in one pass. The hooks run later, so they capture this or copies of locals,
// never references to locals of this method other than the one to the globals.
void ReviewWindow::declare(std::function<EvaluationsOffered()> offered) {
  offered_ = std::move(offered);
  suite::SuiteGlobals& g = suite::glo();
  bind(suite::table("HEV"));
  auto& list = add_list(kList, suite::table("HEVE"));
  // Both ranges read the globals when they are asked, not now. Changing EVALUACION or EVALUADOR
  // therefore moves the list only once it is reset to the top, which each method that changes them
  // does last.
  list.order({"HEVELLAVE1", "", ""})
      .range("CNSHEV", [&g] { return platform::Value(g.EVALUACION); })
      .range("EVALUADOR", [&g] { return platform::Value(g.EVALUADOR); })
      .compute(kNameColumn,
               [](const db::Record& row) {
                 return ui::Cell{.text = employee_name(row.text("EMPLEADO"))};
               })
      .compute(kCompleteColumn,
               [this](const db::Record& row) {
                 // Clearing the key forces one fresh query here; the plan column further right
                 // then finds the same key and reuses the result. This relies on the completeness
                 // column being computed before the plan column of the same row.
                 marks_key_.clear();  // read afresh whenever the row is shown again
                 return icon(marks_of(row).complete);
               })
      .compute(kLevelColumn, [this](const db::Record& row) { return level_cell(row, "NIVEL"); })
      .compute(kActionColumn,
               [this](const db::Record& row) { return level_cell(row, "NIV_ACT"); })
      .compute(kStateColumn,
               [](const db::Record& row) { return icon(text::clip(row.text("ESTADO")) == "1"); })
      .compute(kPlanColumn, [this](const db::Record& row) { return icon(marks_of(row).to_plan); })
      .select_button("?Select:2");
  // Null until this point. clear_choice tolerates that and may run earlier; reload and the choice
  // methods do not, so they need declare first.
  employees_ = &list;

  const std::string caption = window().title;
  // The caption is captured by value because the calls run long after this method has returned.
  // The returned numbers are what Call takes to run each procedure.
  open_selector_ = add_call([caption] { call_by_name(caption, "SlcHEVa", {}); });
  closed_selector_ = add_call([caption] { call_by_name(caption, "SlcHEVc", {}); });
  all_selector_ = add_call([caption] { call_by_name(caption, "SlcHEVg", {}); });
  results_ = add_call(SlcHEVM);
  plans_ = add_call([this, caption] {
    // The highlighted row is looked up when the call runs, so the plans opened are those of the
    // employee selected at that moment.
    const db::Record* row = employees_->selected();
    const std::string employee = row ? std::string(text::clip(row->text("EMPLEADO"))) : "";
    call_by_name(caption, "SlcHEPA", {employee, ""});
  });

  on_accepted(kEvaluation, [this] { choose_typed(); });
  on_pressed(kLookup, [this] { choose_in_selector(); });
  on_accepted(kEvaluator, [this] { take_evaluator(); });
  // The highlighted employee's results, and plans; the chosen header stays the current one.
  on_pressed(kResults, [this] {
    // With an empty list there is no employee to consult, so the button does nothing.
    if (!employees_->selected()) return;
    // The HEV buffer is shared with other procedures, so it is loaded again from EVALUACION before
    // the called window can rely on it.
    read_header();
    Call(results_, platform::kNoRequest);
    employees_->refresh();
  });
  on_pressed(kPlans, [this] {
    if (!employees_->selected()) return;
    read_header();
    Call(plans_, platform::kNoRequest);
    employees_->refresh();
  });
  on_opened([this] {
    // Taken once at opening, before Display starts writing the same hidden flags; otherwise a
    // button hidden for lack of an evaluator would stay hidden for good. need_evaluator must be
    // filled by then, with names of controls the window has.
    for (const auto& name : need_evaluator) hidden_at_open_[name] = window().at(name).hidden;
  });
}

// The header buffer is emptied along with the globals, so no later step can pick up the former
// evaluation from it. The HEVV buffer is left as it is.
void ReviewWindow::clear_choice() {
  suite::SuiteGlobals& g = suite::glo();
  g.EVALUACION.clear();
  g.EVALUADOR.clear();
  evaluator_name_.clear();
  valuation_table_.clear();
  db::buffer(suite::table("HEV")).clear();
  if (employees_) employees_->reset_to_top();
}

void ReviewWindow::reload() { employees_->reset_to_top(); }

void ReviewWindow::Display() {
  WindowManager::Display();
  const suite::SuiteGlobals& g = suite::glo();
  ui::Window& w = window();
  w.at(kEvaluation).value = g.EVALUACION;
  w.at(kEvaluator).value = g.EVALUADOR;
  w.at(kEvaluatorName).value = evaluator_name_;
  const bool chosen = !text::clip(g.EVALUADOR).empty();
  // A button hidden at opening stays hidden whatever is chosen; the others follow the evaluator on
  // each display.
  for (const auto& name : need_evaluator) w.at(name).hidden = hidden_at_open_[name] || !chosen;
}

// A code typed: kept when it names what the window chooses from (a header of an open
// evaluation, an evaluator row of the others), otherwise the selector decides. A code that
// nothing confirms leaves no evaluator chosen, so that nothing can be closed by mistake.
void ReviewWindow::choose_typed() {
  suite::SuiteGlobals& g = suite::glo();
  ui::Control& entry = window().at(kEvaluation);
  g.EVALUACION = entered_code(entry.value);
  // An empty optional entry means "no evaluation". An empty required one goes on to the lookup
  // and, if that fails, to the selector.
  if (g.EVALUACION.empty() && !entry.required) {
    clear_choice();
    return;
  }
  bool found = false;
  if (offered_() == EvaluationsOffered::kOpen) {
    db::Record& header = db::buffer(suite::table("HEV"));
    header.clear();
    header.set("CNSHEV", std::string_view(g.EVALUACION));
    found = db::file(suite::table("HEV")).fetch("HEVLLAVE") == db::Outcome::Done;
  } else {
    // The evaluator row of this evaluation and of the evaluator loaded last.
    db::Record& evaluator = db::buffer(suite::table("HEVV"));
    // Only the evaluation part of the key changes. With evaluator E7 loaded for evaluation 12,
    // typing 15 looks for the row 15 and E7. The copy restores the whole row when there is none.
    const db::Record before = evaluator;
    evaluator.set("CNSHEV", std::string_view(g.EVALUACION));
    found = db::file(suite::table("HEVV")).fetch("HEVVLLAVE") == db::Outcome::Done;
    if (!found) evaluator = before;
  }
  if (!found) {
    if (!run_selector()) {
      // EVALUACION keeps the typed code so the user can correct it in the entry, which gets the
      // focus back.
      g.EVALUADOR.clear();
      evaluator_name_.clear();
      valuation_table_.clear();
      db::buffer(suite::table("HEV")).clear();
      employees_->reset_to_top();
      window().focus = kEvaluation;
      return;
    }
    g.EVALUACION = text::clip(db::buffer(suite::table("HEV")).text("CNSHEV"));
  }
  // The order counts: the header gives the valuation table that the level cells use, and the
  // evaluator sets the list's range, so both must be in place before the list is read.
  read_header();
  show_evaluator();
  employees_->reset_to_top();
}

void ReviewWindow::choose_in_selector() {
  // On a cancel nothing has changed: the globals were not touched and run_selector has put the
  // buffers back.
  if (!run_selector()) return;
  suite::glo().EVALUACION = text::clip(db::buffer(suite::table("HEV")).text("CNSHEV"));
  read_header();
  show_evaluator();
  employees_->reset_to_top();
}

// The selector of what the window chooses from, opened on the evaluation and evaluator
// chosen; cancelled, the header and evaluator buffers are as they were.
bool ReviewWindow::run_selector() {
  const suite::SuiteGlobals& g = suite::glo();
  db::Record& header = db::buffer(suite::table("HEV"));
  db::Record& evaluator = db::buffer(suite::table("HEVV"));
  // Full copies, not references, because the buffers are overwritten below to tell the selector
  // where to open, and the selector answers through them.
  const db::Record header_before = header, evaluator_before = evaluator;
  header.clear();
  header.set("CNSHEV", std::string_view(g.EVALUACION));
  evaluator.clear();
  evaluator.set("CNSHEV", std::string_view(g.EVALUACION));
  evaluator.set("EVALUADOR", std::string_view(g.EVALUADOR));
  int selector = open_selector_;
  if (offered_() == EvaluationsOffered::kClosed) selector = closed_selector_;
  if (offered_() == EvaluationsOffered::kAll) selector = all_selector_;
  if (Call(selector, platform::kSelectRecord) == platform::kRequestCompleted) return true;
  header = header_before;
  evaluator = evaluator_before;
  return false;
}

void ReviewWindow::read_header() {
  db::Record& header = db::buffer(suite::table("HEV"));
  header.clear();
  header.set("CNSHEV", std::string_view(suite::glo().EVALUACION));
  // A failed fetch would leave the searched code in the buffer as if it were a header. Clearing it
  // also blanks the valuation table, and with it the level cells.
  if (db::file(suite::table("HEV")).fetch("HEVLLAVE") != db::Outcome::Done) header.clear();
  valuation_table_ = text::clip(header.text("CNSHETV"));
}

// The evaluator of the evaluator row loaded, with the name of the employee or of the
// external person it is.
void ReviewWindow::show_evaluator() {
  const db::Record& evaluator = db::buffer(suite::table("HEVV"));
  suite::glo().EVALUADOR = text::clip(evaluator.text("EVALUADOR"));
  evaluator_name_ = evaluator_name(evaluator.text("TPEVALUADOR"), evaluator.text("EVALUADOR"));
}

// An evaluator typed is followed; its name shows when it is one of the evaluation's.
void ReviewWindow::take_evaluator() {
  suite::SuiteGlobals& g = suite::glo();
  g.EVALUADOR = entered_code(window().at(kEvaluator).value);
  evaluator_name_.clear();
  // The search uses a record of its own, so an unconfirmed code leaves the shared HEVV buffer on
  // the last valid evaluator. The typed code still stays in EVALUADOR and filters the list.
  db::Record row(suite::table("HEVV"));
  row.set("CNSHEV", std::string_view(g.EVALUACION));
  row.set("EVALUADOR", std::string_view(g.EVALUADOR));
  db::FileManager file(suite::table("HEVV"), row);
  if (!g.EVALUADOR.empty() && file.fetch("HEVVLLAVE") == db::Outcome::Done) {
    db::buffer(suite::table("HEVV")) = row;
    evaluator_name_ = evaluator_name(row.text("TPEVALUADOR"), row.text("EVALUADOR"));
  }
  employees_->reset_to_top();
}

// Whether the employee's evaluation is complete (it has lines and every line is answered: a
// factor line with a value above 0, any other with a rating code) and whether any line went
// to the action plan; one statement per row shown.
const ReviewWindow::Marks& ReviewWindow::marks_of(const db::Record& row) {
  const std::string evaluation(text::clip(row.text("CNSHEV")));
  const std::string employee(text::clip(row.text("EMPLEADO")));
  // The line break keeps the two codes apart: evaluation 1 with employee 23 and evaluation 12 with
  // employee 3 would otherwise share the key 123.
  const std::string key = evaluation + '\n' + employee;
  if (key == marks_key_) return marks_;
  platform::Session* session = platform::Session::current();
  if (!session) throw std::logic_error("the review list needs a host session");
  // Returns the lines, those sent to the plan, and those unanswered. With 10 lines, 2 marked and
  // one factor line at value 0, it gives 10, 2, 1: to the plan, not complete. A null value or code
  // fails its test and counts as unanswered. COALESCE covers an employee without lines, where SUM
  // gives null; 0 lines is then not complete.
  db::Query q(session->database(),
              "SELECT COUNT(*), "
              "COALESCE(SUM(CASE WHEN INDAPLANACCION = '1' THEN 1 ELSE 0 END), 0), "
              "COALESCE(SUM(CASE WHEN UPPER(INDEVALUACION) = 'F' AND FTEVALOR > 0 THEN 0 "
              "WHEN UPPER(INDEVALUACION) <> 'F' AND CNSHETV <> '' THEN 0 ELSE 1 END), 0) "
              "FROM HEVM WHERE CNSHEV = ? AND EMPLEADO = ?");
  q.bind(evaluation).bind(employee);
  marks_ = {};
  db::each_or_halt(q, [&](const soci::row& r) {
    const double lines = db::row_number(r, 0);
    marks_.to_plan = db::row_number(r, 1) > 0;
    marks_.complete = lines > 0 && db::row_number(r, 2) == 0;
    return false;
  });
  marks_key_ = key;
  return marks_;
}

// The level of the valuation table of the chosen header whose lower limit is the employee's;
// blank when there is none.
ui::Cell ReviewWindow::level_cell(const db::Record& row, const char* column) {
  if (valuation_table_.empty()) return {};
  const db::Table& levels = suite::table("HETP");
  db::Record level(levels);
  level.set("CNSHETV", std::string_view(valuation_table_));
  // An exact key match, not a search by score. If the levels start at 0, 40 and 70, an employee
  // with 55 points gets a level only when the row's own LIMITE_INF holds 40.
  level.set("LIMITE_INF", row.real("LIMITE_INF"));
  db::FileManager file(levels, level);
  if (file.fetch("HETPLLAVE") != db::Outcome::Done) return {};
  return {.text = std::string(text::clip(level.text(column)))};
}

}  // namespace qxev
