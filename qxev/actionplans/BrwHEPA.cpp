// BrwHEPA: the action plans of an evaluation, or of one employee in it, with the aspects to
// improve of the highlighted plan; plans change through FrmHEPA, aspects through FrmHEPD. A
// plan added by hand is the highlighted plan's employee's (or the employee's the list was
// opened for); an aspect added by hand comes from a result line of the plan's employee that
// the user picks among that employee's lines.
#include <string>

#include "platform/db/table.h"
#include "platform/session/request.h"
#include "platform/text/text.h"
#include "platform/ui/message_box.h"
#include "qxev/actionplans/actionplans.h"
#include "qxev/actionplans/plan_window.h"
#include "qxev/frame/exports.h"
#include "qxev/scoring/scoring.h"
#include "suite/dictionary/dictionary.h"
#include "suite/globals/globals.h"

namespace qxev {

namespace {

namespace db = platform::db;
namespace ui = platform::ui;
namespace text = platform::text;

void refuse(const std::string& message) {
  ui::message({.caption = "Planes de Accion",
               .text = message,
               .icon = ui::Icon::kQuestion,
               .buttons = ui::kOk,
               .default_button = ui::kOk});
}

// Reads the evaluation row of the employee whose plan is to be added into the HEVE buffer, the
// plan's starting values. False, with the user told, when no employee is known.
bool position_employee(PlansWindow& w) {
  const db::Record* plan = w.lists().plans->selected();
  std::string evaluation, employee;
  if (!w.employee().empty()) {
    evaluation = typed_code(suite::glo().EVALUACION);
    employee = w.employee();
  } else if (plan) {
    evaluation = std::string(text::clip(plan->text("CNSHEV")));
    employee = std::string(text::clip(plan->text("EMPLEADO")));
  }
  if (evaluation.empty() || employee.empty()) {
    refuse("No se puede insertar un plan de acción sin empleado: seleccione un plan del empleado "
           "en la lista, o abra los planes desde el empleado.");
    return false;
  }
  const db::Table& assigned = suite::table("HEVE");
  db::Record& row = db::buffer(assigned);
  row.clear();
  row.set("CNSHEV", std::string_view(evaluation));
  row.set("EMPLEADO", std::string_view(employee));
  if (db::file(assigned).fetch("HEVELLAVE") != db::Outcome::Done) {
    row.clear();
    row.set("CNSHEV", std::string_view(evaluation));
    row.set("EMPLEADO", std::string_view(employee));
  }
  return true;
}

// The result line a new aspect comes from, picked among the plan's employee's lines into the
// HEVM buffer. False when there is no plan or the user picked none.
bool choose_line(PlansWindow& w) {
  const db::Record* plan = w.lists().plans->selected();
  if (!plan) {
    refuse("Seleccione primero el plan de acción al que se agrega el aspecto a mejorar.");
    return false;
  }
  const std::string evaluation(text::clip(plan->text("CNSHEV")));
  const std::string employee(text::clip(plan->text("EMPLEADO")));
  read_evaluation(evaluation);
  const db::Table& assigned = suite::table("HEVE");
  db::Record& row = db::buffer(assigned);
  row.clear();
  row.set("CNSHEV", std::string_view(evaluation));
  row.set("EMPLEADO", std::string_view(employee));
  db::file(assigned).fetch("HEVELLAVE");
  const uint8_t request = platform::GlobalRequest();
  platform::GlobalRequest() = platform::kSelectRecord;
  SlcHEVM();
  platform::GlobalRequest() = request;
  return platform::GlobalResponse() == platform::kRequestCompleted;
}

}  // namespace

QXEV_PROCEDURE(BrwHEPA);

void BrwHEPA(const std::string& employee) {
  PlansWindow w(this_procedure, true, employee, false);
  w.lists().plans->buttons("?Insert:3", "?Change:3", "?Delete:3", [&w] {
    if (platform::GlobalRequest() == platform::kInsertRecord && !position_employee(w)) {
      platform::GlobalResponse() = platform::kRequestCancelled;
      return;
    }
    FrmHEPA();
    w.details().forget();
  });
  w.lists().aspects->buttons("?Insert:2", "?Change:2", "?Delete:2", [&w] {
    if (platform::GlobalRequest() == platform::kInsertRecord && !choose_line(w)) {
      platform::GlobalResponse() = platform::kRequestCancelled;
      return;
    }
    FrmHEPD();
    w.details().forget();
  });
  platform::GlobalResponse() = w.Run();
}

}  // namespace qxev
