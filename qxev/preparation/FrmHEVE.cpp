// FrmHEVE: one employee assigned to an evaluator of an evaluation. The employee is looked up
// in the employee master (or chosen in its selector) and shown by name; on saving, the
// assignment takes the employee's classification: the attributes it has blank, and always
// the labour relation, the payroll and the compensation fund, which follow the employee's
// current contract.
#include <string>

#include "platform/classes/builders.h"
#include "platform/classes/form.h"
#include "platform/db/record.h"
#include "platform/db/table.h"
#include "platform/session/request.h"
#include "platform/text/text.h"
#include "qxev/frame/exports.h"
#include "qxev/preparation/assignment_names.h"
#include "qxev/preparation/preparation.h"
#include "suite/dictionary/dictionary.h"
#include "suite/framework/o_calendar.h"
#include "suite/lookups/lookups.h"
#include "suite/modules/registry.h"

namespace qxev {

namespace {

namespace db = platform::db;
namespace ui = platform::ui;
namespace text = platform::text;

constexpr const char* kEmployeeName = "?LOC:DSCEMPLEADO";
constexpr const char* kEvaluatorName = "?LOC:DSCEVALUADOR";
constexpr const char* kCalendar = "?CallCalendar";
constexpr const char* kTimes = "?Group:Tiempo";

ui::Control name_display(const char* name) {
  return {.name = name, .kind = ui::ControlKind::kString, .picture = "@s45"};
}

ui::Window assignment_window() {
  ui::Window w = platform::FormWindow()
                     .with_status_bar()
                     .show("HEV:CNSHEV", "@s20", "Evaluacion :")
                     .show("HEV:DESCRIPCION", "@s60")
                     .show("HEVE:EVALUADOR", "@s20", "Evaluador :")
                     .add(name_display(kEvaluatorName))
                     .entry("Empleado :", "HEVE:EMPLEADO", "@s20")
                     .lookup_button()
                     .add(name_display(kEmployeeName))
                     .add({.name = kTimes, .kind = ui::ControlKind::kGroup, .text = "Tiempo"})
                     .entry("de Conocimiento :", "HEVE:TIEMPOCONC", "@n10.2")
                     .entry("a sus Ordenes :", "HEVE:TIEMPOAORD", "@n10.2")
                     .entry("Fecha Programada :", "HEVE:FPROGRAMADA", "@d6")
                     .add(platform::button(kCalendar, "C"))
                     .drop("Posicion :", "HEVE:TPPOSICION",
                           {{"Subalterno", "S"}, {"Par", "P"}, {"Autoevaluacion", "A"}});
  // The two times are framed together.
  for (const char* field : {"HEVE:TIEMPOCONC", "HEVE:TIEMPOAORD"}) {
    w.at(platform::prompt_name(field)).parent = kTimes;
    w.at(platform::control_name(field)).parent = kTimes;
  }
  w.at("?HEVE:EMPLEADO").required = true;
  return w;
}

// Copy of the employee's classification kept with the assignment: the assignment's columns
// that the employee master also has, but the employee's code.
bool is_snapshot_column(const db::Table& employees, const db::Column& column) {
  return column.name != "EMPLEADO" && employees.column_index(column.name) >= 0;
}

// Taken again on every save, whatever the assignment holds.
bool always_refreshed(const std::string& column) {
  return column == "REL_LABORAL" || column == "NOMINA" || column == "CDG_CCF";
}

class AssignmentForm : public platform::FormManager {
 public:
  using FormManager::FormManager;

  // Before the row is written, its classification from the employee's record.
  void Update() override {
    FormManager::Update();
    if (request() != platform::kInsertRecord && request() != platform::kChangeRecord) return;
    const db::Table& employees = suite::table("EMP");
    db::Record employee(employees);
    employee.set("EMPLEADO", record().text("EMPLEADO"));
    db::FileManager file(employees, employee);
    if (text::clip(employee.text("EMPLEADO")).empty() ||
        file.fetch("EMPLLAVE") != db::Outcome::Done) {
      return;
    }
    db::Record& row = record();
    for (const db::Column& c : table().columns) {
      if (!is_snapshot_column(employees, c)) continue;
      if (always_refreshed(c.name) || text::clip(row.text(c.name)).empty()) {
        row.set(c.name, employee.text(c.name));
      }
    }
  }
};

}  // namespace

QXEV_PROCEDURE(FrmHEVE);

void FrmHEVE() {
  const db::Table& employees = suite::table("EMP");
  const db::Table& headers = suite::table("HEV");
  const db::Table& evaluators = suite::table("HEVV");
  AssignmentForm form(this_procedure, assignment_window(), suite::table("HEVE"));
  form.bind(headers);
  form.initial_values = {{"TPPOSICION", "S"}};
  form.add_lookup({.entry = "?HEVE:EMPLEADO",
                   .button = "?CallLookup",
                   .table = &employees,
                   .key = "EMPLLAVE",
                   .selector = [] { suite::ProcedureRegistry::instance().call(suite::lookups::SlcEMP); }});
  auto show_employee = [&form] {
    form.window().at(kEmployeeName).value = employee_name(form.record().text("EMPLEADO"));
  };
  form.on_accepted("?HEVE:EMPLEADO", show_employee);
  form.on_pressed("?CallLookup", show_employee);
  form.on_pressed(kCalendar, [&form] {
    db::Record& row = form.record();
    int day = row.date("FPROGRAMADA");
    suite::O_CALENDAR(day);
    row.set("FPROGRAMADA", day);
  });
  form.on_opened([&] {
    show_employee();
    // The evaluator's kind is in its row of the evaluation; the caller's evaluator buffer
    // may hold another one.
    const db::Record& row = form.record();
    db::Record evaluator(evaluators);
    evaluator.set("CNSHEV", row.text("CNSHEV"));
    evaluator.set("EVALUADOR", row.text("EVALUADOR"));
    db::FileManager file(evaluators, evaluator);
    if (file.fetch("HEVVLLAVE") != db::Outcome::Done) evaluator.clear();
    form.window().at(kEvaluatorName).value =
        evaluator_name(evaluator.text("TPEVALUADOR"), row.text("EVALUADOR"));
    // The header shown is the assignment's, whatever the caller left in the header buffer.
    db::Record& header = db::buffer(headers);
    if (header.text("CNSHEV") != row.text("CNSHEV")) {
      header.clear();
      header.set("CNSHEV", row.text("CNSHEV"));
      if (db::file(headers).fetch("HEVLLAVE") != db::Outcome::Done) {
        header.clear();
        header.set("CNSHEV", row.text("CNSHEV"));
      }
    }
    // Nothing is picked into a row that is only shown or about to be deleted.
    if (form.view_only() || form.request() == platform::kDeleteRecord) {
      form.window().at(kCalendar).read_only = true;
    }
  });
  form.redisplay_when_opened = true;
  platform::GlobalResponse() = form.Run();
}

}  // namespace qxev
