// ValorizaHEVE: the valuation of an evaluation's employees. The user chooses the evaluation
// (typed, or picked among the open ones) and an evaluator; the list shows the employees with
// their totals, completeness, level and action-plan mark, and a chart shows how the whole
// evaluation spreads over the levels of its valuation table. "Valoracion" values every
// employee at once by score, or the highlighted one by hand, as the evaluation's valuation type
// says; the other buttons open the employee's results, the plan generation and the plans.
#include <map>
#include <string>

#include "platform/classes/builders.h"
#include "platform/classes/window_manager.h"
#include "platform/db/record.h"
#include "platform/db/rejected.h"
#include "platform/db/statement.h"
#include "platform/db/table.h"
#include "platform/session/request.h"
#include "platform/session/session.h"
#include "platform/text/picture.h"
#include "platform/text/text.h"
#include "platform/ui/channel.h"
#include "platform/ui/message_box.h"
#include "qxev/actionplans/plan_generation.h"
#include "qxev/catalogues/catalogues.h"
#include "qxev/frame/evaluation_choice.h"
#include "qxev/frame/exports.h"
#include "qxev/preparation/assignment_names.h"
#include "qxev/preparation/generation_support.h"
#include "qxev/scoring/scoring.h"
#include "qxev/scoring/valuation.h"
#include "suite/dictionary/dictionary.h"
#include "suite/globals/globals.h"
#include "suite/modules/registry.h"
#include "suite/query/variables.h"

namespace qxev {

namespace {

namespace db = platform::db;
namespace ui = platform::ui;
namespace text = platform::text;
using platform::button;

constexpr const char* kEvaluation = kEvaluationEntry;
constexpr const char* kLookup = "?CALLLOOKUP";
constexpr const char* kType = "?LOC:TPVALORACION";
constexpr const char* kEvaluator = kEvaluatorEntry;
constexpr const char* kEvaluatorName = kEvaluatorNameText;
constexpr const char* kList = "?BROWSE:1";
constexpr const char* kChart = "?CHART";
constexpr const char* kResults = "?BUTTON9";
constexpr const char* kValue = "?BUTTON6";
constexpr const char* kToPlan = "?BUTTON7";
constexpr const char* kPlans = "?BUTTON8";

constexpr const char* kOpenEvaluations = "QXEV:SLCHEVA";
constexpr const char* kPlanSelector = "QXEV:SLCHEPA";

constexpr int kCompleteColumn = 4, kLevelColumn = 6, kPlanColumn = 8;

ui::Window valuation_window() {
  ui::Window w;
  add_evaluation_controls(w, kLookup);
  w.add({.name = std::string(kType) + ":Prompt",
         .kind = ui::ControlKind::kPrompt,
         .text = "HEV:TPValoracion"});
  w.add({.name = kType, .kind = ui::ControlKind::kString, .picture = "@s1"});
  add_evaluator_controls(w);
  platform::add_tab(w, "?CurrentTab", "?Tab:1", "Empleados");
  w.add(platform::list_control(
      kList,
      {{.heading = "Empleado", .picture = "@s20", .field = "HEVE:EMPLEADO", .width = 12},
       {.heading = "Apellidos y Nombre", .picture = "@s45", .width = 28},
       {.heading = "Puntaje  Total", .picture = "@n10.2", .field = "HEVE:PUNTAJETOT", .width = 9},
       {.heading = "Oficio", .picture = "@s12", .field = "HEVE:OFICIO", .width = 10},
       {.heading = "Completa?", .icon = true, .width = 8},
       {.heading = "Rango",
        .group = "Valoracion",
        .picture = "@n7.2",
        .field = "HEVE:LIMITE_INF",
        .width = 7},
       {.heading = "Nivel", .group = "Valoracion", .picture = "@s20", .width = 14},
       {.heading = "Nivel de Actuación", .group = "Valoracion", .picture = "@s255", .width = 30},
       {.heading = "A Plan de Accion", .icon = true, .width = 8},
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
       {.heading = "Realizacion",
        .group = "Fechas",
        .picture = "@d6.",
        .field = "HEVE:FREAL",
        .width = 10},
       {.heading = "Evaluacion", .picture = "@s20", .field = "HEVE:CNSHEV", .width = 10}},
      8, "?Tab:1"));
  w.add({.name = kChart,
         .kind = ui::ControlKind::kChart,
         .text = "Empleados de la evaluación por nivel de valoración",
         .parent = "?Tab:1"});
  w.add(button("?SELECT:2", "&Seleccionar", "?Tab:1"));
  w.add(button(kResults, "Consultar Calificaciones"));
  w.add(button(kValue, "Valoracion"));
  w.add(button(kToPlan, "Llevar a Plan de Accion"));
  w.add(button(kPlans, "Consultar Plan de Accion"));
  w.add(button("?CLOSE", "Sa&lir"));
  w.add(button("?HELP", "A&yuda"));
  return w;
}

bool manual(const std::string& type) { return text::upper(text::clip(type)) == "M"; }

db::Database& database() {
  platform::Session* session = platform::Session::current();
  if (!session) throw std::logic_error("ValorizaHEVE runs only in a host session");
  return session->database();
}

void notice(const std::string& caption, const std::string& text, ui::Icon icon) {
  generation::notice(caption, text, icon);
}

// A procedure of another part of the module, called by name; false, after telling the user,
// when it is not there.
bool call_registered(const char* name, const std::vector<std::string>& texts = {}) {
  if (suite::ProcedureRegistry::instance().call(name, texts)) return true;
  platform::GlobalResponse() = platform::kRequestCancelled;
  notice(" Atencion", std::string("La opción ") + name + " no está disponible en esta instalación.",
         ui::Icon::kInformation);
  return false;
}

// The level of the valuation table that a lower limit names, read into a record of its own.
struct LevelText {
  std::string name, action;
};
LevelText level_of(const std::string& table, double low) {
  if (text::clip(table).empty()) return {};
  db::Record level(suite::table("HETP"));
  level.set("CNSHETV", std::string_view(table));
  level.set("LIMITE_INF", low);
  db::FileManager file(suite::table("HETP"), level);
  if (file.fetch("HETPLLAVE") != db::Outcome::Done) return {};
  return {std::string(text::clip(level.text("NIVEL"))), std::string(text::clip(level.text("NIV_ACT")))};
}

// The window shows the chosen evaluation and evaluator and the valuation type, which are
// variables rather than fields of a table, and after every event only the buttons that can
// act on what is chosen.
class ValuationWindow : public platform::WindowManager {
 public:
  using WindowManager::WindowManager;

  std::string evaluator_name;
  std::string type;  // LOC:TPVALORACION
  platform::BrowseClass* employees = nullptr;

  void remember_buttons() {
    for (const char* name : {kValue, kToPlan}) hidden_at_open_[name] = window().at(name).hidden;
  }

  // What a row shows of the employee's result lines, read once per employee while the rows
  // stay as they were read.
  valuation::LineMarks marks_of(const db::Record& row) {
    const std::string employee(text::clip(row.text("EMPLEADO")));
    auto it = marks_.find(employee);
    if (it == marks_.end()) {
      it = marks_.emplace(employee, valuation::line_marks(database(),
                                                          std::string(text::clip(row.text("CNSHEV"))),
                                                          employee))
               .first;
    }
    return it->second;
  }
  void forget_marks() { marks_.clear(); }
  // The highlighted employee's action-plan mark.
  bool to_plan() {
    const db::Record* row = employees ? employees->selected() : nullptr;
    return row && marks_of(*row).to_plan;
  }

  void Display() override {
    WindowManager::Display();
    const suite::SuiteGlobals& g = suite::glo();
    ui::Window& w = window();
    w.at(kEvaluation).value = g.EVALUACION;
    w.at(kEvaluator).value = g.EVALUADOR;
    w.at(kEvaluatorName).value = evaluator_name;
    w.at(kType).value = text::cut(type, 1);
    w.at(kValue).hidden = hidden_at_open_[kValue] || text::clip(g.EVALUADOR).empty();
    w.at(kToPlan).hidden = hidden_at_open_[kToPlan] || !(manual(type) || to_plan());
  }

 private:
  std::map<std::string, bool> hidden_at_open_;
  std::map<std::string, valuation::LineMarks> marks_;
};

}  // namespace

QXEV_PROCEDURE(ValorizaHEVE);

void ValorizaHEVE() {
  const db::Table& headers = suite::table("HEV");
  const db::Table& assigned = suite::table("HEVE");
  suite::SuiteGlobals& g = suite::glo();
  clear_evaluation_choice();
  const bool administrator = !text::clip(g.ESADMIN).empty();

  ValuationWindow w(this_procedure, valuation_window());
  w.type = suite::LEERVSV_TEXTO("HEV:TPValoracion", "Tipo de Valoracion Manual-Automatica", "A");
  w.bind(headers);
  w.close_control = "?CLOSE";

  auto& list = w.add_list(kList, assigned);
  // An administrator sees every evaluator's employees; listed by employee code, so that typing
  // still locates by it.
  list.order({.key = administrator ? "HEVELLAVE" : "HEVELLAVE1"})
      .range("CNSHEV", [&g] { return platform::Value(g.EVALUACION); });
  if (!administrator) list.range("EVALUADOR", [&g] { return platform::Value(g.EVALUADOR); });
  list.compute(1,
               [](const db::Record& row) {
                 return ui::Cell{.text = employee_name(row.text("EMPLEADO"))};
               })
      .compute(kCompleteColumn,
               [&w](const db::Record& row) {
                 return ui::Cell{.icon = w.marks_of(row).complete ? "~check.ico" : "~uncheck.ico"};
               })
      .compute(kLevelColumn,
               [&headers](const db::Record& row) {
                 return ui::Cell{.text = level_of(std::string(db::buffer(headers).text("CNSHETV")),
                                                  row.real("LIMITE_INF"))
                                             .name};
               })
      .compute(kLevelColumn + 1,
               [&headers](const db::Record& row) {
                 return ui::Cell{.text = level_of(std::string(db::buffer(headers).text("CNSHETV")),
                                                  row.real("LIMITE_INF"))
                                             .action};
               })
      .compute(kPlanColumn,
               [&w](const db::Record& row) {
                 return ui::Cell{.icon = w.marks_of(row).to_plan ? "~check.ico" : "~uncheck.ico"};
               })
      .select_button("?SELECT:2");
  w.employees = &list;

  // The chart counts the whole evaluation, whatever the evaluator.
  auto show_spread = [&w](const valuation::Spread& s) {
    w.window().at(kChart).bars = valuation::bars(s);
  };
  // An evaluation that does not exist has no chart.
  auto recount = [&] {
    if (text::clip(db::buffer(headers).text("CNSHEV")).empty()) {
      w.window().at(kChart).bars.clear();
      return;
    }
    show_spread(valuation::spread(database(), g.EVALUACION,
                                  std::string(text::clip(db::buffer(headers).text("CNSHETV")))));
  };
  auto reload = [&] {
    w.forget_marks();
    list.reset_to_top();
    recount();
  };

  const int open_evaluations = w.add_call([] { call_registered(kOpenEvaluations); });
  // An evaluator typed is named when the evaluation has it.
  EvaluationChoice choice(w, {.selector_button = kLookup,
                              .selector = open_evaluations,
                              .typed_evaluator = TypedEvaluator::kNamedWhenFound,
                              .evaluator_name = &w.evaluator_name,
                              .changed = [&reload] { reload(); }});

  // ---- The valuation.
  const int choose_level = w.add_call([&headers] {
    SlcHETVv(std::string(text::clip(db::buffer(headers).text("CNSHETV"))));
  });
  auto value_by_hand = [&](const std::string& table) {
    const db::Record* row = list.selected();
    if (!row) return;
    db::Record current(assigned);
    current.set("CNSHEV", row->text("CNSHEV"));
    current.set("EMPLEADO", row->text("EMPLEADO"));
    db::FileManager file(assigned, current);
    if (file.fetch("HEVELLAVE") != db::Outcome::Done) return;
    // The selector opens on the table and on the level the employee is on.
    db::Record& tables = db::buffer(suite::table("HETV"));
    tables.clear();
    tables.set("CNSHETV", std::string_view(table));
    db::Record& level = db::buffer(suite::table("HETP"));
    level.clear();
    level.set("CNSHETV", std::string_view(table));
    level.set("LIMITE_INF", current.real("LIMITE_INF"));
    double low = 0;
    if (w.Call(choose_level, platform::kSelectRecord) == platform::kRequestCompleted &&
        !text::clip(db::buffer(suite::table("HETP")).text("CNSHETV")).empty()) {
      low = db::buffer(suite::table("HETP")).real("LIMITE_INF");
    } else {
      const std::string now =
          text::format(text::Picture::parse("@n7.2"), current.real("LIMITE_INF"));
      const ui::Button answer = ui::message({" Atencion", "Cancela La Valoracion Existente ? " + now,
                                             ui::Icon::kInformation, ui::kYes | ui::kCancel,
                                             ui::kCancel});
      if (answer != ui::kYes) return;
    }
    db::Database& db = database();
    db::Query q(db, "UPDATE HEVE SET LIMITE_INF = ? WHERE CNSHEV = ? AND EMPLEADO = ?");
    q.bind(low).bind(std::string(current.text("CNSHEV"))).bind(std::string(current.text("EMPLEADO")));
    try {
      q.execute();
    } catch (const soci::soci_error& e) {
      db::halt_rejected_without_statement(db::refusal_error_text(e), db::refusal_source_text(db, e));
    }
  };
  auto value_automatically = [&](const std::string& table) {
    const std::string evaluation(text::clip(g.EVALUACION));
    const valuation::Outcome outcome =
        valuation::value_all(database(), evaluation, table, [&](const valuation::Spread& s) {
          show_spread(s);
          ui::show_windows();
        });
    if (outcome == valuation::Outcome::kCancelled)
      generation::cancelled(" Atencion", "la valoración", evaluation);
    else if (outcome == valuation::Outcome::kNoEvaluation)
      notice(" Atencion", "La evaluación " + evaluation + " no existe.", ui::Icon::kInformation);
  };
  w.on_pressed(kValue, [&] {
    db::Record& header = db::buffer(headers);
    header.clear();
    header.set("CNSHEV", std::string_view(g.EVALUACION));
    if (db::file(headers).fetch("HEVLLAVE") != db::Outcome::Done) header.clear();
    const std::string table(text::clip(header.text("CNSHETV")));
    if (table.empty()) {
      notice("Revise la Evaluacion " + std::string(text::clip(header.text("CNSHEV"))),
             "Tabla de Valoracion de Evaluaciones No definida", ui::Icon::kQuestion);
      return;
    }
    db::Record& scale = db::buffer(suite::table("HETV"));
    scale.clear();
    scale.set("CNSHETV", std::string_view(table));
    if (db::file(suite::table("HETV")).fetch("HETVLLAVE") != db::Outcome::Done) scale.clear();
    if (text::clip(scale.text("TIPOESCALA")) != "V") {
      notice("Atencion", "Esta Tabla no es de valoracion", ui::Icon::kQuestion);
      return;
    }
    w.type = std::string(header.text("TPVALORACION"));
    // Shown at once: the valuation may ask the user before the window is shown again.
    w.window().at(kType).value = text::cut(w.type, 1);
    if (manual(w.type))
      value_by_hand(table);
    else
      value_automatically(table);
    // The list stays where it was, on the employee highlighted.
    w.forget_marks();
    list.refresh();
    recount();
  });

  // ---- The employee's results and plans.
  const int results = w.add_call(SlcHEVM);
  w.on_pressed(kResults, [&] {
    if (!list.selected()) return;
    list.load_buffers();
    w.Call(results, platform::kNoRequest);
    w.forget_marks();
    list.refresh();
  });
  const int plans = w.add_call([&list] {
    const db::Record* row = list.selected();
    call_registered(kPlanSelector, {row ? std::string(text::clip(row->text("EMPLEADO"))) : "", ""});
  });
  w.on_pressed(kPlans, [&] {
    w.Call(plans, platform::kSelectRecord);
    w.forget_marks();
    list.refresh();
  });
  // The action-plan generation marks, asks and opens the plan list itself;
  // the header and the highlighted employee's row are current for its tagging list.
  w.on_pressed(kToPlan, [&] {
    list.load_buffers();
    const db::Record* row = list.selected();
    generate_action_plans(w.type, row ? std::string(text::clip(row->text("EMPLEADO"))) : "");
    w.forget_marks();
    list.refresh();
    recount();
  });

  w.on_opened([&] { w.remember_buttons(); });
  w.customisable = {kEvaluation, kLookup, kEvaluator, kResults, kValue, kToPlan, kPlans,
                    "?SELECT:2", "?CLOSE", "?HELP"};
  platform::GlobalResponse() = w.Run();
}

}  // namespace qxev
