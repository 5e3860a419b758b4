// FrmHEPD: one aspect to improve of an action plan, with its follow-up: the results reached,
// the methodology and the date. The form shows the result line the aspect comes from, its
// competency or factor, and the employee's valuation level; once the aspect is stored, its
// result line points back to it.
#include <string>
#include <utility>
#include <vector>

#include "platform/classes/builders.h"
#include "platform/classes/form.h"
#include "platform/db/rejected.h"
#include "platform/db/stamp.h"
#include "platform/db/statement.h"
#include "platform/db/table.h"
#include "platform/session/request.h"
#include "platform/text/dates.h"
#include "platform/text/text.h"
#include "qxev/actionplans/actionplans.h"
#include "qxev/actionplans/plan_lists.h"
#include "qxev/frame/exports.h"
#include "suite/dictionary/dictionary.h"
#include "suite/framework/o_calendar.h"

namespace qxev {

// Works on rows that the caller leaves in the thread's buffers: the plan in HEPA and, for a new
// aspect, the chosen result line in HEVM. PrimeFields copies the keys of both into the new record;
// opened() then uses the record's keys to read the rows that the window only shows. Display
// chooses between the competency and the factor group from the line's INDEVALUACION. When the form
// reports a stored insert or change, link_back writes the aspect's keys into the HEVM row with a
// separate UPDATE.
QXEV_PROCEDURE(FrmHEPD);

namespace {

namespace db = platform::db;
namespace ui = platform::ui;
namespace text = platform::text;

constexpr const char* kName = "?LOC:APENOM";
constexpr const char* kCompetencyGroup = "?Group:Competencia";
constexpr const char* kFactorGroup = "?Group:Factor";
constexpr const char* kLevelGroup = "?Group:Valoracion";
constexpr const char* kCalendar = "?Button4";

ui::Window aspect_window() {
  ui::Window w =
      platform::FormWindow()
          .with_status_bar()
          .show("HEPD:EMPLEADO", "@s20", "Empleado :")
          .add({.name = kName, .kind = ui::ControlKind::kString, .picture = "@s35"})
          .add({.name = kCompetencyGroup,
                .kind = ui::ControlKind::kGroup,
                .text = "Aspecto por Competencia"})
          .show("HEPD:HABILIDAD", "@s4", "Competencia :")
          .show("HAB:DESCRIPCION", "@s100")
          .show("HEVM:CODPREGUNTA", "@s20", "Cod Pregunta :")
          .show("HEVM:PREGUNTA", "@s80", "Pregunta :")
          .add({.name = kFactorGroup, .kind = ui::ControlKind::kGroup, .text = "Aspecto por Factor "})
          .show("FTE:DESCRIPCION", "@s60", "Factor :")
          .show("FTEG:DESCRIPCION", "@s255", "Pregunta ;")
          .add({.name = kLevelGroup, .kind = ui::ControlKind::kGroup, .text = "Valoracion "})
          .show("HETP:LIMITE_INF", "@n7", "Limite :")
          .show("HETP:NIVEL", "@s20", "Nivel de Actuacion")
          .show("HETP:NIV_ACT", "@s255", "Nivel :")
          .entry("Resultado Cuantitativo :", "HEPD:RESULTADOV", "@n7.3")
          .entry("Resultado Cualitativo :", "HEPD:RESULTADOD", "@s254")
          .entry("Metodologia :", "HEPD:METODOLOGIA", "@s20")
          .entry("Fecha :", "HEPD:FECHA", "@d6.")
          .add(platform::button(kCalendar, "..."));
  // Runs after the whole window is declared, so at() finds every field and throws on a misspelt
  // name. The prompt is looked up with find(), which gives null instead, because a field such as
  // HAB:DESCRIPCION is declared without a label. The groups were added ahead of their fields,
  // which keeps the holder-first order that Window asks for.
  auto into = [&w](const char* group, std::vector<std::string> fields) {
    for (const std::string& f : fields) {
      w.at(f).parent = group;
      if (ui::Control* prompt = w.find(f + ":Prompt")) prompt->parent = group;
    }
  };
  into(kCompetencyGroup,
       {"?HEPD:HABILIDAD", "?HAB:DESCRIPCION", "?HEVM:CODPREGUNTA", "?HEVM:PREGUNTA"});
  into(kFactorGroup, {"?FTE:DESCRIPCION", "?FTEG:DESCRIPCION"});
  into(kLevelGroup, {"?HETP:LIMITE_INF", "?HETP:NIVEL", "?HETP:NIV_ACT"});
  return w;
}

// Reads `table`'s row by `key` with the values into the thread's buffer, cleared when none.
void read_row(const char* table, const char* key,
              const std::vector<std::pair<const char*, std::string>>& values) {
  const db::Table& t = suite::table(table);
  db::Record& row = db::buffer(t);
  // Cleared first so that no column of a previously read row remains beside the new key values.
  row.clear();
  for (const auto& [column, value] : values) row.set(column, std::string_view(value));
  // Without this clear a failed read would leave the searched key in the buffer, and the form
  // would show a code as if its row existed.
  if (db::file(t).fetch(key) != db::Outcome::Done) row.clear();
}

// Gives an owned string, so the value no longer depends on the record it was read from.
std::string clipped(std::string_view s) { return std::string(text::clip(s)); }

class AspectForm : public platform::FormManager {
 public:
  AspectForm() : FormManager(this_procedure, aspect_window(), suite::table("HEPD")) {
    // Controls of the window show columns of these five tables besides HEPD's own. HEVE and HEV
    // are read in opened() too, but no control shows them.
    for (const char* t : {"HAB", "HEVM", "FTE", "FTEG", "HETP"}) bind(suite::table(t));
    fields = {"?HEPD:RESULTADOV", "?HEPD:RESULTADOD", "?HEPD:METODOLOGIA", "?HEPD:FECHA"};
    history_fields = {"?HEPD:EMPLEADO",    "?HEPD:HABILIDAD",   "?HEPD:RESULTADOV",
                      "?HEPD:RESULTADOD", "?HEPD:METODOLOGIA", "?HEPD:FECHA"};
    on_opened([this] { opened(); });
    on_pressed(kCalendar, [this] { pick_date(); });
    // opened() fills the buffers and the employee's name that the window shows, so the display has
    // to follow it.
    redisplay_when_opened = true;
  }

  // A new aspect belongs to the caller's current plan and comes from its current result line.
  void PrimeFields() override {
    // The base goes first, so that nothing it sets can overwrite the values below.
    FormManager::PrimeFields();
    const db::Record& plan = db::buffer(suite::table("HEPA"));
    const db::Record& line = db::buffer(suite::table("HEVM"));
    db::Record& aspect = record();
    aspect.set("CNSHEV", plan.text("CNSHEV"));
    aspect.set("CNSHEPA", plan.text("CNSHEPA"));
    // The employee comes from the line, the evaluation and plan from HEPA. Together with CNSHEVM
    // they form the key by which opened() and link_back find the line again, so plan and line must
    // belong to the same employee and evaluation.
    aspect.set("EMPLEADO", line.text("EMPLEADO"));
    aspect.set("CNSHEVM", line.text("CNSHEVM"));
    for (const char* c : {"HABILIDAD", "OFICIO", "CODAUX", "CNSFTE", "CNSFTEG", "COD_VALOR"}) {
      aspect.set(c, line.text(c));
    }
    aspect.set("FECHA", text::today());
    // A copy of the line's score at the moment of insertion; this form does not renew it when the
    // aspect is changed later.
    aspect.set("CUANTOTIENE", line.real("PUNTAJE"));
    // This stamp identifies the aspect, and link_back later writes it to the result line.
    aspect.set("CNSHEPD", std::string_view(db::next_stamp()));
  }

  void Display() override {
    FormManager::Display();
    // One of the two groups is hidden and the other visible. INDEVALUACION "f" becomes "F", so
    // factor is true and the competency group is hidden; a blank, as after a line that was not
    // found, shows the competency group.
    const bool factor = text::upper(text::clip(
                            db::buffer(suite::table("HEVM")).text("INDEVALUACION"))) == "F";
    window().at(kCompetencyGroup).hidden = factor;
    window().at(kFactorGroup).hidden = !factor;
  }

 private:
  // The order of the reads matters: HETP needs values from HEV and HEVE, and the factor or
  // competency rows need the HEVM line. Rows that are not found are left cleared, so their fields
  // show empty and the form still opens.
  void opened() {
    const db::Record& plan = db::buffer(suite::table("HEPA"));
    const db::Record& aspect = record();
    window().at(kName).value = plan_employee_name(plan.text("EMPLEADO"));
    read_row("HEVE", "HEVELLAVE",
             {{"CNSHEV", clipped(plan.text("CNSHEV"))}, {"EMPLEADO", clipped(plan.text("EMPLEADO"))}});
    // The header is read into a record of its own, so the thread's HEV buffer keeps whatever row
    // the caller had there.
    db::Record header(suite::table("HEV"));
    header.set("CNSHEV", plan.text("CNSHEV"));
    db::FileManager headers(header.table(), header);
    if (headers.fetch("HEVLLAVE") != db::Outcome::Done) header.clear();
    // The level is found by the evaluation's valuation table and the employee's lower limit. It is
    // read here and not through read_row because LIMITE_INF is a number and read_row sets text
    // values only.
    const db::Table& levels = suite::table("HETP");
    db::Record& level = db::buffer(levels);
    level.clear();
    level.set("CNSHETV", header.text("CNSHETV"));
    level.set("LIMITE_INF", db::buffer(suite::table("HEVE")).real("LIMITE_INF"));
    if (db::file(levels).fetch("HETPLLAVE") != db::Outcome::Done) level.clear();
    read_row("HEVM", "HEVMLLAVE",
             {{"CNSHEV", clipped(aspect.text("CNSHEV"))},
              {"EMPLEADO", clipped(aspect.text("EMPLEADO"))},
              {"CNSHEVM", clipped(aspect.text("CNSHEVM"))}});
    const db::Record& line = db::buffer(suite::table("HEVM"));
    // All three are cleared because each branch below fills only its own; otherwise a description
    // read for an earlier aspect would remain in the other buffers.
    db::buffer(suite::table("FTE")).clear();
    db::buffer(suite::table("FTEG")).clear();
    db::buffer(suite::table("HAB")).clear();
    if (text::upper(text::clip(line.text("INDEVALUACION"))) == "F") {
      read_row("FTE", "FTELLAVE", {{"CNSFTE", clipped(line.text("CNSFTE"))}});
      read_row("FTEG", "FTEGLLAVE",
               {{"CNSFTE", clipped(line.text("CNSFTE"))}, {"CNSFTEG", clipped(line.text("CNSFTEG"))}});
    } else {
      read_row("HAB", "HABLLAVE", {{"HABILIDAD", clipped(line.text("HABILIDAD"))}});
    }
    if (view_only() || request() == platform::kDeleteRecord) window().at(kCalendar).read_only = true;
  }

  void pick_date() {
    // The same test as in opened(), made again here so that the date cannot change on a view or a
    // delete even if the press arrives.
    if (view_only() || request() == platform::kDeleteRecord) return;
    // The calendar starts from the record's date, and whatever day holds after the call is stored.
    int day = record().date("FECHA");
    suite::O_CALENDAR(day);
    record().set("FECHA", day);
  }
};

// The aspect's result line points to the aspect and its plan.
void link_back(const db::Record& aspect) {
  const db::Table& lines = suite::table("HEVM");
  db::Query q(db::file(lines).database(),
              "UPDATE HEVM SET CNSHEPA = ?, CNSHEPD = ? "
              "WHERE CNSHEV = ? AND EMPLEADO = ? AND CNSHEVM = ?");
  // The order follows the question marks: the first two are the new values, the last three the
  // line's key. If no line has that key the UPDATE changes no row and raises no error.
  for (const char* c : {"CNSHEPA", "CNSHEPD", "CNSHEV", "EMPLEADO", "CNSHEVM"}) {
    q.bind(clipped(aspect.text(c)));
  }
  try {
    q.execute();
  } catch (const soci::soci_error& e) {
    db::halt_rejected_table(db::refusal_error_text(e), "HEVM", q.text(),
                            clipped(db::refusal_source_text(q.database(), e)));
  }
}

}  // namespace

// Expects the HEPA buffer on the aspect's plan and, for an insert, HEVM on the chosen line. A
// delete can also complete, which is why the request is tested along with the response before
// linking.
void FrmHEPD() {
  AspectForm form;
  const platform::Response response = form.Run();
  // Only once the aspect is stored, so that no line points to an aspect that is not there.
  if (response == platform::kRequestCompleted &&
      (form.request() == platform::kInsertRecord || form.request() == platform::kChangeRecord)) {
    link_back(form.record());
  }
  platform::GlobalResponse() = response;
}

}  // namespace qxev
