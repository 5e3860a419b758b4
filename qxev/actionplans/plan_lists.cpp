/*
 * Builds the action-plan window with its two linked lists, and supplies the cells their rows don't
 * hold themselves. plans_window lays out the controls; add_plan_lists then ties the lists to their
 * tables and gives the columns without a field a function that asks PlanDetails. PlanDetails looks
 * related rows up by key on first request and keeps them in its maps, so the cells of a row share
 * one read until forget() empties them. Those lookups use local records, while read_evaluation
 * fills the shared HEV buffer that the window's description control names.
 */
#include "qxev/actionplans/plan_lists.h"

#include <vector>

#include "platform/classes/builders.h"
#include "platform/db/table.h"
#include "platform/text/picture.h"
#include "platform/text/text.h"
#include "suite/dictionary/dictionary.h"

namespace qxev {

namespace {

namespace db = platform::db;
namespace ui = platform::ui;
namespace text = platform::text;

constexpr int kCodeWidth = 20;
constexpr int kNameWidth = 35;

// Returns an owned string, so the result can serve as a map key or outlive the record it was read
// from.
std::string clipped(std::string_view s) { return std::string(text::clip(s)); }

ui::Cell shown(const char* picture, const std::string& value) {
  return ui::Cell{.text = text::format(text::Picture::parse(picture), value)};
}
ui::Cell shown(const char* picture, double value) {
  return ui::Cell{.text = text::format(text::Picture::parse(picture), value)};
}

// Reads the row of `table` whose key columns the values give into `into`; false, with `into`
// cleared, when there is none.
bool fetch_into(db::Record& into, const std::string& key,
                const std::vector<std::pair<std::string, std::string>>& values) {
  // Clearing first leaves no column of an earlier row behind; the key values must then be in the
  // record before the fetch, which searches with them and reads into the same record.
  into.clear();
  for (const auto& [column, value] : values) into.set(column, std::string_view(value));
  db::FileManager file(into.table(), into);
  if (file.fetch(key) == db::Outcome::Done) return true;
  // The key values set above would otherwise remain and look like a row that was found.
  into.clear();
  return false;
}

// Case and trailing blanks don't matter, so "f " is a factor too. Any other value, a cleared
// record included, counts as a competency line.
bool is_factor(const db::Record& line) {
  return text::upper(text::clip(line.text("INDEVALUACION"))) == "F";
}

// The columns without a field (1, 5, 7, 8 and 9, counted from 0) are filled by the compute calls
// in add_plan_lists. Inserting or moving a column here means renumbering those calls.
void add_plan_list_control(ui::Window& w, const std::string& parent) {
  w.add(platform::list_control(
      "?BROWSE:1",
      {{.heading = "Empleado", .picture = "@s20", .field = "HEPA:EMPLEADO", .width = 10},
       {.heading = "Apellidos y Nombres", .picture = "@s35", .width = 26},
       {.heading = "Programada", .group = "Fechas", .picture = "@d6.", .field = "HEPA:FPROGRAMADA",
        .width = 12},
       {.heading = "Realizacion", .group = "Fechas", .picture = "@d6.", .field = "HEPA:FREAL",
        .width = 12},
       {.heading = "Puntaje  Total", .picture = "@n7.2", .field = "HEPA:PUNTAJE", .width = 12},
       {.heading = "Oficio", .picture = "@s12", .width = 10},
       {.heading = "Eficacia", .picture = "@s1", .field = "HEPA:EFICACIA", .width = 8},
       {.heading = "Rango", .group = "Valoracion", .picture = "@n7", .width = 6},
       {.heading = "Nivel", .group = "Valoracion", .picture = "@s20", .width = 12},
       {.heading = "Nivel de Actuación", .group = "Valoracion", .picture = "@s255", .width = 24},
       {.heading = "Jefe", .group = "Observaciones del", .picture = "@s254",
        .field = "HEPA:OBSERVACIONESJ", .width = 24},
       {.heading = "Observaciones del Evaluado", .group = "Observaciones del", .picture = "@s254",
        .field = "HEPA:OBSERVACIONESE", .width = 24},
       {.heading = "Evaluacion", .picture = "@s20", .field = "HEPA:CNSHEV", .width = 10}},
      5, parent));
}

// Columns 0, 1 and 4 to 13, counted from 0, have no field and get their cells in add_plan_lists by
// position, so the two must change together. The rest come straight from the HEPD row.
void add_aspect_list_control(ui::Window& w, const std::string& parent) {
  w.add(platform::list_control(
      "?LIST:2",
      {{.heading = "Cod", .group = "Tipo de Evaluacion", .picture = "@s1", .width = 4},
       {.heading = "Descripcion", .group = "Tipo de Evaluacion", .picture = "@s20", .width = 12},
       {.heading = "Calificacion", .picture = "@n7.2", .field = "HEPD:CUANTOTIENE", .width = 11},
       {.heading = "Cod", .group = "Por competencia", .picture = "@s4", .field = "HEPD:HABILIDAD",
        .width = 5},
       {.heading = "Descripcion", .group = "Por competencia", .picture = "@s100", .width = 20},
       {.heading = "Cod Pre", .group = "Por competencia", .picture = "@s20", .width = 8},
       {.heading = "Pregunta", .group = "Por competencia", .picture = "@s255", .width = 26},
       {.heading = "Obtenido", .group = "Por competencia", .picture = "@s20", .width = 8},
       {.heading = "Obtenido", .group = "Por competencia", .picture = "@n7", .width = 7},
       {.heading = "Cualitativo", .group = "Por competencia", .picture = "@s20", .width = 12},
       {.heading = "Factor", .group = "Por Factores", .picture = "@s20", .width = 8},
       {.heading = "Grado", .group = "Por Factores", .picture = "@s20", .width = 8},
       {.heading = "Código", .group = "Por Factores", .picture = "@s2", .width = 6},
       {.heading = "Valor Asignado", .group = "Por Factores", .picture = "@n7.3", .width = 12},
       {.heading = "Valor", .picture = "@n7.3", .field = "HEPD:RESULTADOV", .width = 8},
       {.heading = "Resultado Descripcion", .picture = "@s254", .field = "HEPD:RESULTADOD",
        .width = 24},
       {.heading = "Metodologia", .picture = "@s20", .field = "HEPD:METODOLOGIA", .width = 13},
       {.heading = "Fecha", .picture = "@d17", .field = "HEPD:FECHA", .width = 10},
       {.heading = "Cns", .picture = "@s30", .field = "HEPD:CNSHEPA", .width = 14},
       {.heading = "Cns", .picture = "@s30", .field = "HEPD:CNSHEPD", .width = 14}},
      4, parent));
}

}  // namespace

// Leading blanks go before the cut, so they don't use up the 20 characters; clipping comes last
// because the cut can end on a blank. "  EV01 " starts at position 2 and gives "EV01"; an entry of
// nothing but blanks gives an empty string.
std::string typed_code(const std::string& typed) {
  const size_t start = typed.find_first_not_of(' ');
  return start == std::string::npos ? std::string()
                                    : clipped(text::cut(typed.substr(start), kCodeWidth));
}

// The cut applies to the joined text, so long surnames shorten the names: 30 characters of
// surnames, the blank and 10 of names make 41, of which 35 remain, leaving 4 characters of the
// names.
std::string plan_employee_name(std::string_view code) {
  db::Record e(suite::table("EMP"));
  if (!fetch_into(e, "EMPLLAVE", {{"EMPLEADO", std::string(code)}})) return {};
  return text::cut(clipped(e.text("APELLIDOS")) + " " + clipped(e.text("NOMBRES")), kNameWidth);
}

// The row stays in the shared buffer after the call, and PlansWindow::offered reads the state from
// there. A call for another code therefore also changes the header that the window shows.
bool read_evaluation(std::string_view code) {
  return fetch_into(db::buffer(suite::table("HEV")), "HEVLLAVE",
                    {{"CNSHEV", std::string(code)}});
}

PlanDetails::PlanDetails() = default;

// Destroys the entries, so references obtained from employee() or line() must not be kept across
// this call.
void PlanDetails::forget() {
  employees_.clear();
  lines_.clear();
}

// The reference points into the map, where later insertions don't move it; it holds until
// forget(). Evaluation and employee together form the key, because the same person can have
// another job and level in another evaluation.
const PlanDetails::Employee& PlanDetails::employee(std::string_view evaluation,
                                                   std::string_view code) {
  const std::pair<std::string, std::string> key{clipped(evaluation), clipped(code)};
  auto it = employees_.find(key);
  if (it != employees_.end()) return it->second;
  Employee e;
  // The name comes from the employee table alone, so it is shown even when the assignment below is
  // not found.
  e.name = plan_employee_name(key.second);
  db::Record assigned(suite::table("HEVE"));
  // The incomplete entry is stored as well, which spares a repeated search for the other cells of
  // the row.
  if (!fetch_into(assigned, "HEVELLAVE", {{"CNSHEV", key.first}, {"EMPLEADO", key.second}})) {
    // An employee no longer in the evaluation has no job nor level in it.
    return employees_.emplace(key, std::move(e)).first->second;
  }
  // Tells a real lower limit of 0 from no assignment at all; the range column stays blank in the
  // second case.
  e.assigned = true;
  e.job = clipped(assigned.text("OFICIO"));
  e.range = assigned.real("LIMITE_INF");
  db::Record header(suite::table("HEV"));
  // The result needs no test here: without a header the record is cleared, and the level is then
  // searched with a blank CNSHETV.
  fetch_into(header, "HEVLLAVE", {{"CNSHEV", key.first}});
  db::Record level(suite::table("HETP"));
  level.set("CNSHETV", header.text("CNSHETV"));
  // Set by hand because fetch_into takes text values and this key column is a number. The level is
  // found by its exact lower limit, not by searching an interval: with CNSHETV "T1" and LIMITE_INF
  // 60, the row wanted is the one keyed T1 and 60.
  level.set("LIMITE_INF", assigned.real("LIMITE_INF"));
  db::FileManager levels(level.table(), level);
  if (levels.fetch("HETPLLAVE") == db::Outcome::Done) {
    e.level = clipped(level.text("NIVEL"));
    e.action = clipped(level.text("NIV_ACT"));
  }
  return employees_.emplace(key, std::move(e)).first->second;
}

const PlanDetails::Line& PlanDetails::line(const db::Record& aspect) {
  // The line break keeps the three codes apart: without it, employee "1" with line "23" and
  // employee "12" with line "3" would share one entry.
  const std::string key = clipped(aspect.text("CNSHEV")) + '\n' + clipped(aspect.text("EMPLEADO")) +
                          '\n' + clipped(aspect.text("CNSHEVM"));
  auto it = lines_.find(key);
  if (it != lines_.end()) return it->second;
  Line l{.line = db::Record(suite::table("HEVM")), .kind = {}, .competency = {}};
  fetch_into(l.line, "HEVMLLAVE",
             {{"CNSHEV", clipped(aspect.text("CNSHEV"))},
              {"EMPLEADO", clipped(aspect.text("EMPLEADO"))},
              {"CNSHEVM", clipped(aspect.text("CNSHEVM"))}});
  // A line that was not found is cleared, so it takes the second branch and is labelled
  // "Competencias", with its competency searched by a blank code.
  if (is_factor(l.line)) {
    l.kind = "Factor";
  } else {
    l.kind = "Competencias";
    db::Record competency(suite::table("HAB"));
    if (fetch_into(competency, "HABLLAVE", {{"HABILIDAD", clipped(l.line.text("HABILIDAD"))}}))
      l.competency = clipped(competency.text("DESCRIPCION"));
  }
  return lines_.emplace(key, std::move(l)).first->second;
}

// The two variants differ in their controls, not just in what is visible: the query type doesn't
// exist in maintenance, and the update buttons don't exist in the consultation. Code shared by
// both has to look for such a control before using it.
ui::Window plans_window(bool maintenance) {
  ui::Window w;
  if (!maintenance) {
    w.add({.name = "?LOC:TIPOCONSULTA:Prompt",
           .kind = ui::ControlKind::kPrompt,
           .text = "Tipo de Consulta :"});
    w.add({.name = "?LOC:TIPOCONSULTA",
           .kind = ui::ControlKind::kDropList,
           .choices = {{"Abiertas", "Abiertas"}, {"Cerradas", "Cerradas"}, {"Todas", "Todas"}}});
  }
  platform::add_tab(w, "?CurrentTab", "?Tab:1", "Por Evaluacion");
  w.add({.name = "?GLO:EVALUACION:Prompt",
         .kind = ui::ControlKind::kPrompt,
         .text = "Evaluacion :",
         .parent = "?Tab:1"});
  w.add({.name = "?GLO:EVALUACION", .kind = ui::ControlKind::kEntry, .picture = "@s20",
         .parent = "?Tab:1"});
  w.add(platform::button("?CallLookup", "...", "?Tab:1"));
  w.add({.name = "?HEV:DESCRIPCION", .kind = ui::ControlKind::kString, .picture = "@s60",
         .field = "HEV:DESCRIPCION", .parent = "?Tab:1"});
  add_plan_list_control(w, "?Tab:1");
  w.add(platform::button("?Select:2", "Seleccionar", "?Tab:1"));
  if (maintenance) platform::add_update_buttons(w, ":3", "?Tab:1", false);
  platform::add_tab(w, "?Sheet:2", "?Tab:2", "Aspectos a Mejorar");
  add_aspect_list_control(w, "?Tab:2");
  if (maintenance) platform::add_update_buttons(w, ":2", "?Tab:2");
  w.add(platform::button("?Close", "Salir"));
  w.add(platform::button("?Help", "Ayuda"));
  w.focus = "?GLO:EVALUACION";
  return w;
}

// The cell functions keep a reference to `details`, which must therefore outlive the lists;
// PlansWindow holds it as a member for that reason.
PlanLists add_plan_lists(platform::WindowManager& w, const std::string& employee,
                         PlanDetails& details, std::function<std::string()> evaluation) {
  w.bind(suite::table("HEV"));
  PlanLists lists;
  auto& plans = w.add_list("?BROWSE:1", suite::table("HEPA"));
  // The function is stored rather than its present result, so a caller changes the evaluation by
  // changing what the function returns and then resetting the list.
  plans.order({.key = "HEPALLAVE"}).range("CNSHEV", [evaluation] {
    return platform::Value(evaluation());
  });
  if (!employee.empty()) {
    plans.filter("EMPLEADO", platform::Compare::kEqual,
                 [employee] { return platform::Value(employee); });
  }
  // The explicit reference return type matters: without it the lambda would return a copy of the
  // whole Employee for each cell.
  auto employee_of = [&details](const db::Record& plan) -> const PlanDetails::Employee& {
    return details.employee(plan.text("CNSHEV"), plan.text("EMPLEADO"));
  };
  plans
      .compute(1, [employee_of](const db::Record& r) { return shown("@s35", employee_of(r).name); })
      .compute(5, [employee_of](const db::Record& r) { return shown("@s12", employee_of(r).job); })
      .compute(7,
               [employee_of](const db::Record& r) {
                 const PlanDetails::Employee& e = employee_of(r);
                 // A plan whose employee is no longer in the evaluation gets an empty cell here,
                 // not a 0 that would read as a limit.
                 return e.assigned ? shown("@n7", e.range) : ui::Cell{};
               })
      .compute(8,
               [employee_of](const db::Record& r) { return shown("@s20", employee_of(r).level); })
      .compute(9,
               [employee_of](const db::Record& r) { return shown("@s255", employee_of(r).action); })
      .select_button("?Select:2");

  auto& aspects = w.add_list("?LIST:2", suite::table("HEPD"));
  // Following the plans list ties the aspects to the highlighted plan, so they need no range or
  // filter of their own.
  aspects.follow(plans).order({.key = "HEPDLLAVE"});
  auto line_of = [&details](const db::Record& aspect) -> const PlanDetails::Line& {
    return details.line(aspect);
  };
  // Pairs a column number with its cell function. The field and picture are held as pointers,
  // which is enough for the string literals passed below but not for temporary text.
  auto line_text = [line_of](int column, const char* field, const char* picture) {
    return std::make_pair(column, [line_of, field, picture](const db::Record& r) {
      return shown(picture, clipped(line_of(r).line.text(field)));
    });
  };
  auto line_number = [line_of](int column, const char* field, const char* picture) {
    return std::make_pair(column, [line_of, field, picture](const db::Record& r) {
      return shown(picture, line_of(r).line.real(field));
    });
  };
  aspects.compute(1, [line_of](const db::Record& r) { return shown("@s20", line_of(r).kind); })
      .compute(4,
               [line_of](const db::Record& r) { return shown("@s100", line_of(r).competency); });
  // The entries of a braced list must have one type, and text and number cells come from different
  // lambdas, hence two loops. Factor and competency columns are both filled from the line whatever
  // its kind.
  for (auto [column, cell] : {line_text(0, "INDEVALUACION", "@s1"),
                              line_text(5, "CODPREGUNTA", "@s20"), line_text(6, "PREGUNTA", "@s255"),
                              line_text(7, "CNSHETV", "@s20"), line_text(9, "NIVEL", "@s20"),
                              line_text(10, "CNSFTE", "@s20"), line_text(11, "CNSFTEG", "@s20"),
                              line_text(12, "COD_VALOR", "@s2")}) {
    aspects.compute(column, cell);
  }
  for (auto [column, cell] :
       {line_number(8, "LIMITE_INF", "@n7"), line_number(13, "VALORASGN", "@n7.3")}) {
    aspects.compute(column, cell);
  }
  // These pointers refer to lists made by the window, so they must not be used after it is gone.
  lists.plans = &plans;
  lists.aspects = &aspects;
  return lists;
}

}  // namespace qxev
