// FrmHEPA: one action plan of an employee. The plan keeps the observations of the employee's
// evaluation: what is written here is copied to the employee's evaluation rows once the plan
// is stored. A plan without a verdict on its effectiveness is taken as effective.
#include <string>

#include "platform/classes/builders.h"
#include "platform/classes/form.h"
#include "platform/db/rejected.h"
#include "platform/db/stamp.h"
#include "platform/db/statement.h"
#include "platform/db/table.h"
#include "platform/session/request.h"
#include "platform/text/text.h"
#include "qxev/actionplans/actionplans.h"
#include "qxev/actionplans/plan_lists.h"
#include "qxev/frame/exports.h"
#include "suite/dictionary/dictionary.h"

namespace qxev {

QXEV_PROCEDURE(FrmHEPA);

namespace {

namespace db = platform::db;
namespace ui = platform::ui;
namespace text = platform::text;

constexpr const char* kName = "?LOC:APENOM";
constexpr const char* kObservations = "?Group:Observaciones";
constexpr const char* kBoss = "?HEPA:OBSERVACIONESJ";
constexpr const char* kEvaluated = "?HEPA:OBSERVACIONESE";

ui::Window plan_window() {
  ui::Window w = platform::FormWindow()
                     .with_status_bar()
                     .show("HEPA:EMPLEADO", "@s20", "Empleado :")
                     .add({.name = kName, .kind = ui::ControlKind::kString, .picture = "@s35"})
                     .show("HEPA:PUNTAJE", "@n10.2", "Puntaje :")
                     .add({.name = kObservations,
                           .kind = ui::ControlKind::kGroup,
                           .text = "Observaciones "})
                     .entry("del Jefe :", "HEPA:OBSERVACIONESJ", "@s254")
                     .entry("Del Evaluado :", "HEPA:OBSERVACIONESE", "@s254")
                     .drop("Eficacia :", "HEPA:EFICACIA", {{"Si", "S"}, {"No", "N"}});
  for (std::string c : {kBoss, kEvaluated}) {
    w.at(c).parent = kObservations;
    w.at(c + ":Prompt").parent = kObservations;
  }
  return w;
}

class PlanForm : public platform::FormManager {
 public:
  PlanForm() : FormManager(this_procedure, plan_window(), suite::table("HEPA")) {
    fields = {kBoss, kEvaluated};
    history_fields = {"?HEPA:EMPLEADO", "?HEPA:PUNTAJE", kBoss, kEvaluated, "?HEPA:EFICACIA"};
    on_opened([this] { opened(); });
    redisplay_when_opened = true;
  }

  // A new plan takes the employee's evaluation row that the caller positioned.
  void PrimeFields() override {
    FormManager::PrimeFields();
    const db::Record& assigned = db::buffer(suite::table("HEVE"));
    db::Record& plan = record();
    for (const char* c : {"CNSHEV", "EMPLEADO", "OBSERVACIONESJ", "OBSERVACIONESE"}) {
      plan.set(c, assigned.text(c));
    }
    plan.set("FREAL", assigned.date("FREAL"));
    plan.set("FPROGRAMADA", assigned.date("FPROGRAMADA"));
    plan.set("PUNTAJE", assigned.real("PUNTAJETOT"));
    plan.set("EFICACIA", "S");
    plan.set("CNSHEPA", std::string_view(db::next_stamp()));
  }

 private:
  void opened() {
    db::Record& plan = record();
    if (text::clip(plan.text("EFICACIA")).empty()) plan.set("EFICACIA", "S");
    window().at(kName).value = plan_employee_name(plan.text("EMPLEADO"));
  }
};

// The employee's evaluation rows take the plan's observations.
void copy_observations(const db::Record& plan) {
  const db::Table& assigned = suite::table("HEVE");
  db::Query q(db::file(assigned).database(),
              "UPDATE HEVE SET OBSERVACIONESJ = ?, OBSERVACIONESE = ? "
              "WHERE CNSHEV = ? AND EMPLEADO = ?");
  for (const char* c : {"OBSERVACIONESJ", "OBSERVACIONESE", "CNSHEV", "EMPLEADO"}) {
    q.bind(std::string(text::clip(plan.text(c))));
  }
  try {
    q.execute();
  } catch (const soci::soci_error& e) {
    db::halt_rejected_table(db::refusal_error_text(e), "HEVE", q.text(),
                            std::string(text::clip(db::refusal_source_text(q.database(), e))));
  }
}

}  // namespace

void FrmHEPA() {
  PlanForm form;
  const platform::Response response = form.Run();
  // Only once the plan is stored: a plan that could not be written changes nothing else.
  if (response == platform::kRequestCompleted &&
      (form.request() == platform::kInsertRecord || form.request() == platform::kChangeRecord)) {
    copy_observations(form.record());
  }
  platform::GlobalResponse() = response;
}

}  // namespace qxev
