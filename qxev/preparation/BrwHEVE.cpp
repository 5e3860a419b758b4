// BrwHEVE: the employees assigned to one evaluator of an evaluation. The evaluation and the
// evaluator are chosen in the window (typed, or picked in the register); the list shows the
// evaluator's employees by code, each updated through FrmHEVE; two bulk operations assign
// employees by classification and give every employee of the evaluation its result lines.
#include <map>
#include <string>

#include "platform/classes/builders.h"
#include "platform/classes/window_manager.h"
#include "platform/db/record.h"
#include "platform/db/table.h"
#include "platform/session/request.h"
#include "platform/text/text.h"
#include "platform/ui/message_box.h"
#include "qxev/frame/evaluation_choice.h"
#include "qxev/frame/exports.h"
#include "qxev/preparation/assignment_names.h"
#include "qxev/preparation/generation.h"
#include "qxev/preparation/preparation.h"
#include "qxev/scoring/scoring.h"
#include "suite/dictionary/dictionary.h"
#include "suite/globals/globals.h"

namespace qxev {

namespace {

namespace db = platform::db;
namespace ui = platform::ui;
namespace text = platform::text;
using platform::button;

constexpr const char* kEvaluation = kEvaluationEntry;
constexpr const char* kEvaluator = kEvaluatorEntry;
constexpr const char* kEvaluatorName = kEvaluatorNameText;
constexpr const char* kRegister = "?CallLookup";
constexpr const char* kList = "?BROWSE:1";
constexpr const char* kAssignEmployees = "?GenEmpleados";
constexpr const char* kGenerateLines = "?GenCompetencias";

ui::Window assignment_window() {
  ui::Window w;
  add_evaluation_controls(w, kRegister);
  add_evaluator_controls(w);
  platform::add_tab(w, "?CurrentTab", "?Tab:1", "Empleados");
  w.add(platform::list_control(
      kList,
      {{.heading = "Empleado", .picture = "@s20", .field = "HEVE:EMPLEADO", .width = 12},
       {.heading = "Apellidos y Nombre", .picture = "@s45", .width = 30},
       {.heading = "Conocimiento",
        .group = "Tiempos de",
        .picture = "@n10.2",
        .field = "HEVE:TIEMPOCONC",
        .width = 10},
       {.heading = "a sus Ordenes",
        .group = "Tiempos de",
        .picture = "@n10.2",
        .field = "HEVE:TIEMPOAORD",
        .width = 10},
       {.heading = "Fecha Programada", .picture = "@d6", .field = "HEVE:FPROGRAMADA", .width = 10},
       {.heading = "Posicion", .picture = "@s1", .field = "HEVE:TPPOSICION", .width = 6},
       {.heading = "Oficio", .picture = "@s12", .field = "HEVE:OFICIO", .width = 12},
       {.heading = "Centro de Costo", .picture = "@s20", .field = "HEVE:CCOSTO", .width = 14},
       {.heading = "Observaciones del Jefe",
        .picture = "@s254",
        .field = "HEVE:OBSERVACIONESJ",
        .width = 30},
       {.heading = "Observaciones del Evaluado",
        .picture = "@s254",
        .field = "HEVE:OBSERVACIONESE",
        .width = 30},
       {.heading = "Límite Inferior", .picture = "@n7", .field = "HEVE:LIMITE_INF", .width = 8}},
      7, "?Tab:1"));
  platform::add_update_buttons(w, "", "?Tab:1");
  w.add(button("?Select", "&Seleccionar", "?Tab:1"));
  w.add(button(kAssignEmployees, "Asignacion Global de Empleados"));
  w.add(button(kGenerateLines, "Asignacion Global de Competencias"));
  w.add(button("?Close", "Sa&lir"));
  w.add(button("?Help", "A&yuda"));
  return w;
}

// The window shows the chosen evaluation and evaluator, which are the module's shared
// variables rather than fields of a table, and after every event shows only the buttons that
// can act on what is chosen.
class AssignmentWindow : public platform::WindowManager {
 public:
  using WindowManager::WindowManager;

  std::string evaluator_name;
  platform::BrowseClass* employees = nullptr;

  // The buttons as the rights and the customisation left them when the window opened.
  void remember_buttons() {
    for (const char* name : {"?Insert", "?Change", "?Delete", kAssignEmployees, kGenerateLines}) {
      hidden_at_open_[name] = window().at(name).hidden;
    }
  }

  void Display() override {
    WindowManager::Display();
    const suite::SuiteGlobals& g = suite::glo();
    ui::Window& w = window();
    w.at(kEvaluation).value = g.EVALUACION;
    w.at(kEvaluator).value = g.EVALUADOR;
    w.at(kEvaluatorName).value = evaluator_name;
    const bool evaluator_chosen = !text::clip(g.EVALUADOR).empty();
    for (const char* name : {"?Insert", "?Change", "?Delete", kAssignEmployees}) {
      w.at(name).hidden = hidden_at_open_[name] || !evaluator_chosen;
    }
    w.at(kGenerateLines).hidden =
        hidden_at_open_[kGenerateLines] || !employees || employees->selected() == nullptr;
  }

 private:
  std::map<std::string, bool> hidden_at_open_;
};

}  // namespace

QXEV_PROCEDURE(BrwHEVE);

void BrwHEVE() {
  const db::Table& headers = suite::table("HEV");
  suite::SuiteGlobals& g = suite::glo();
  // Nothing is chosen when the window opens: the list stays empty until an evaluator is.
  clear_evaluation_choice();

  AssignmentWindow w(this_procedure, assignment_window());
  w.bind(headers);
  auto& list = w.add_list(kList, suite::table("HEVE"));
  list.order({.key = "HEVELLAVE1"})
      .range("CNSHEV", [&g] { return platform::Value(g.EVALUACION); })
      .range("EVALUADOR", [&g] { return platform::Value(g.EVALUADOR); })
      .compute(1, [](const db::Record& row) {
        return ui::Cell{.text = employee_name(row.text("EMPLEADO"))};
      })
      .buttons("?Insert", "?Change", "?Delete", FrmHEVE)
      .select_button("?Select");
  w.employees = &list;
  const int choose_in_register = w.add_call(BrwHEV);

  EvaluationChoice choice(w, {.selector_button = kRegister,
                              .selector = choose_in_register,
                              .evaluator_name = &w.evaluator_name,
                              .changed = [&list] { list.reset_to_top(); }});

  // The two bulk operations run once their dialog completed; cancelled, they say so and
  // nothing is written.
  const int classification = w.add_call(WinCla);
  const int line_options = w.add_call(WinGenOHAV);
  auto cancelled = [](const char* title) {
    ui::message({title, "Proceso Cancelado ", ui::Icon::kQuestion, ui::kOk, ui::kOk});
  };
  w.on_pressed(kAssignEmployees, [&] {
    if (w.Call(classification, platform::kNoRequest) == platform::kRequestCompleted) {
      assign_employees();
    } else {
      // The next run starts again from the whole list of attributes.
      g.QCL.clear();
      cancelled(" Atencion No se Generan Empleados");
    }
    list.reset_to_top();
  });
  w.on_pressed(kGenerateLines, [&] {
    if (w.Call(line_options, platform::kNoRequest) != platform::kRequestCompleted) {
      cancelled(" Atencion No se Generan Competencias");
      return;
    }
    generate_competencies();
  });

  w.on_opened([&] { w.remember_buttons(); });
  w.customisable = {kEvaluation, kRegister,   kEvaluator,       "?Insert",       "?Change",
                    "?Delete",   "?Select",   kAssignEmployees, kGenerateLines, "?Close",
                    "?Help"};
  platform::GlobalResponse() = w.Run();
}

}  // namespace qxev
