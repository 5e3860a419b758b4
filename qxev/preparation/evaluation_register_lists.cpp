/*
 * Lays out the controls of three linked lists (headers, evaluators, templates) and wires them to
 * the tables HEV, HEVV and HEVP. Layout and wiring meet only through control names: a list or tab
 * name given to the layout functions has to be the one add_lists uses. The selection path goes
 * through the shared record buffers: the caller's evaluation moves from the HEVV buffer to the HEV
 * buffer, and the evaluator code is carried as a string to a callback that runs once the window is
 * open.
 */
#include "qxev/preparation/evaluation_register_lists.h"

#include <vector>

#include "platform/classes/builders.h"
#include "platform/session/request.h"
#include "platform/text/text.h"
#include "suite/dictionary/dictionary.h"

namespace qxev::register_lists {

namespace db = platform::db;
namespace ui = platform::ui;
namespace text = platform::text;
using platform::list_control;

// Columns are pushed in display order, so moving a push moves the column on screen. kRegister ends
// with 12 columns and kSelector with 11, the type of valuation being the difference.
ui::Control header_list(HeaderColumns columns, const std::string& date_picture) {
  const bool full = columns == HeaderColumns::kRegister;
  std::vector<ui::Column> c{
      {.heading = "Evaluacion", .picture = "@s20", .field = "HEV:CNSHEV", .width = 14},
      {.heading = "Descripción", .picture = "@s60", .field = "HEV:DESCRIPCION", .width = 36},
      {.heading = "Fecha Inicial de Validez",
       .group = "Fechas de Validez",
       .picture = date_picture,
       .field = "HEV:FIV",
       .width = 11},
      {.heading = "Fecha Final de Validez",
       .group = "Fechas de Validez",
       .picture = date_picture,
       .field = "HEV:FFV",
       .width = 11},
      {.heading = "Preparador", .picture = "@s20", .field = "HEV:IDPREPARADOR", .width = 12}};
  // Built once and pushed at one of two exclusive places below: seventh for a selector, tenth for
  // the register.
  const ui::Column state{.heading = "Estado", .picture = "@s1", .field = "HEV:ESTADO", .width = 6};
  if (full) {
    c.push_back(
        {.heading = "Tipo de Valoracion", .picture = "@s1", .field = "HEV:TPVALORACION", .width = 6});
  }
  c.push_back({.heading = "Fecha de Realizacion",
               .picture = date_picture,
               .field = "HEV:FECHAREAL",
               .width = 11});
  if (!full) c.push_back(state);
  c.push_back({.heading = "Texto", .picture = "@s255", .field = "HEV:TEXTO", .width = 30});
  c.push_back({.heading = "Documento", .picture = "@s8", .field = "HEV:CNSFMT", .width = 10});
  if (full) c.push_back(state);
  c.push_back({.heading = full ? "Codigo de la Tabla" : "Tabla de Valoracion",
               .picture = "@s20",
               .field = "HEV:CNSHETV",
               .width = 12});
  c.push_back(
      {.heading = "Código de la Ciudad :", .picture = "@s5", .field = "HEV:CIUDAD", .width = 8});
  return list_control("?BROWSE:1", std::move(c), 5);
}

// add_lists ties its two header orders to these tab names and to the entries' fields, written
// there with a leading "?".
void add_header_tabs(ui::Window& w) {
  platform::add_tab(w, "?Sheet:1", "?Tab:1", "Por Evaluacion");
  platform::add_tab(w, "?Sheet:1", "?Tab:2", "Por Descripción");
  platform::add_entry(w, "Evaluacion :", "HEV:CNSHEV", "@s20", "?Tab:1");
  platform::add_entry(w, "Descripción:", "HEV:DESCRIPCION", "@s60", "?Tab:2");
}

void add_evaluators(ui::Window& w, const std::string& list) {
  platform::add_tab(w, "?Sheet:2", "?Tab:3", "Evaluadores");
  platform::add_entry(w, "Evaluador :", "HEVV:EVALUADOR", "@s20", "?Tab:3");
  // The second column names no field because add_lists computes it by position, counting from 0; a
  // column inserted before it would need that index changed too.
  w.add(list_control(
      list,
      {{.heading = "Evaluador", .picture = "@s20", .field = "HEVV:EVALUADOR", .width = 12},
       {.heading = "Apellidos y Nombres", .picture = "@s35", .width = 30},
       {.heading = "Tipo de Evaluador", .picture = "@s1", .field = "HEVV:TPEVALUADOR", .width = 6},
       {.heading = "Superiror", .picture = "@s20", .field = "HEVV:SUPEVALUADOR", .width = 12},
       {.heading = "Oficio del Evaluador",
        .picture = "@s12",
        .field = "HEVV:OFICIOEVALUADOR",
        .width = 12},
       {.heading = "Oficio del Evaluado",
        .picture = "@s12",
        .field = "HEVV:OFICIOEVALUADO",
        .width = 12},
       {.heading = "Evaluacion", .picture = "@s20", .field = "HEVV:CNSHEV", .width = 12}},
      5, "?Tab:3"));
}

void add_templates(ui::Window& w, const std::string& sheet, const std::string& list) {
  platform::add_tab(w, sheet, "?Tab:4", "Informacion Complementaria");
  w.add(list_control(
      list,
      {{.heading = "Plantilla :", .picture = "@s8", .field = "HEVP:POLITICA", .width = 10},
       {.heading = "Descripcion", .picture = "@s225", .field = "HEVP:DESCRIPCION", .width = 36},
       {.heading = "Consecutivo", .picture = "@s20", .field = "HEVP:CNSHEV", .width = 12}},
      5, "?Tab:4"));
}

// Reads into a record of its own, so the lookup leaves the row passed in as it was. Surnames of 20
// characters and names of 20 make 41 with the blank; the cut to 35 keeps 14 of the names.
ui::Cell evaluator_name(const db::Record& row) {
  const db::Table& emp = suite::table("EMP");
  db::Record employee(emp);
  employee.set("EMPLEADO", row.text("EVALUADOR"));
  db::FileManager lookup(emp, employee);
  // Any outcome other than Done, not just a missing employee, gives an empty cell.
  if (lookup.fetch("EMPLLAVE") != db::Outcome::Done) return {};
  const std::string name = std::string(text::clip(employee.text("APELLIDOS"))) + " " +
                           std::string(text::clip(employee.text("NOMBRES")));
  return {.text = text::cut(name, 35)};
}

Lists add_lists(platform::WindowManager& w, const std::string& evaluators_list,
                const std::string& templates_list) {
  // The headers come first because the other two lists need this reference to follow. Lists hands
  // back references, not copies.
  auto& headers = w.add_list("?BROWSE:1", suite::table("HEV"));
  headers.order({"HEVLLAVE", "?Tab:1", "?HEV:CNSHEV"})
      .order({"HEVLLAVE1", "?Tab:2", "?HEV:DESCRIPCION"});
  auto& evaluators = w.add_list(evaluators_list, suite::table("HEVV"));
  evaluators.follow(headers).order({"HEVVLLAVE", "", "?HEVV:EVALUADOR"}).compute(1, evaluator_name);
  w.bind(suite::table("HEVV"));
  auto& templates = w.add_list(templates_list, suite::table("HEVP"));
  templates.follow(headers).order({.key = "HEVPLLAVE"});
  return {headers, evaluators, templates};
}

std::string prime_from_evaluator_buffer() {
  if (platform::GlobalRequest() != platform::kSelectRecord) return {};
  const db::Record& evaluator = db::buffer(suite::table("HEVV"));
  const std::string evaluation(text::clip(evaluator.text("CNSHEV")));
  // With a blank evaluation the header buffer keeps its contents, yet the evaluator is still
  // returned.
  if (!evaluation.empty()) {
    db::Record& header = db::buffer(suite::table("HEV"));
    // Cleared first so that no field of an earlier header stays beside the new code.
    header.clear();
    header.set("CNSHEV", std::string_view(evaluation));
  }
  return std::string(text::clip(evaluator.text("EVALUADOR")));
}

void open_on_evaluator(platform::WindowManager& w, platform::BrowseClass& evaluators,
                       const std::string& evaluator) {
  if (evaluator.empty()) return;
  // The code is captured by value because the callback outlives this call; the list is captured by
  // reference and must still exist when the window opens.
  w.on_opened([&evaluators, evaluator] {
    const db::Record* row = evaluators.selected();
    // A row already on the evaluator needs no search; with no row selected, the search still runs.
    if (row && text::clip(row->text("EVALUADOR")) == evaluator) return;
    evaluators.locate(evaluator);
  });
}

}  // namespace qxev::register_lists
