/*
 * Lays out the result window of one evaluated employee and wires its list to the HEVM lines. The
 * row in the HEVE buffer is the shared starting point: it limits the list, selects the
 * descriptions to load and gives the name in the header, so it must be in place before any of
 * these run. Descriptions are fetched in three statements at the first lookup and then served from
 * maps, so drawing a row costs no read. Computed columns are tied to the layout by position, so
 * results_window and add_result_list must be given the same maintenance flag and be changed
 * together.
 */
#include "qxev/scoring/result_lists.h"

#include <vector>

#include "platform/classes/builders.h"
#include "platform/db/rejected.h"
#include "platform/db/statement.h"
#include "platform/db/table.h"
#include "platform/text/picture.h"
#include "platform/text/text.h"
#include "qxev/preparation/assignment_names.h"
#include "suite/dictionary/dictionary.h"

namespace qxev {

namespace {

namespace db = platform::db;
namespace ui = platform::ui;
namespace text = platform::text;

constexpr int kNameWidth = 35;

// The lookups return references, so a missing description needs an empty string that outlives the
// call.
const std::string kNone;

// Used both when the maps are filled and when they are searched, so a code padded in one table
// still finds its description from another.
std::string code_of(std::string_view s) { return std::string(text::clip(s)); }

// The lines of the evaluation and employee; bound twice by the statements below.
constexpr const char* kEmployeeLines = "SELECT %s FROM HEVM M WHERE M.CNSHEV = ? AND M.EMPLEADO = ?";

std::string lines_selecting(const char* columns) {
  std::string s = kEmployeeLines;
  // Replaces the single mark with the columns wanted. The text that results has two parameters,
  // the evaluation and then the employee.
  s.replace(s.find("%s"), 2, columns);
  return s;
}

// Runs `sql` bound to the evaluation and the employee, handing each row on.
void each_row(const std::string& table, const std::string& sql, const std::string& evaluation,
              const std::string& employee, const std::function<void(const soci::row&)>& on_row) {
  // The table name picks the database and is passed on if the statement is refused; it does not
  // alter the SQL. The statement must have exactly two parameters, in the order bound below.
  db::Query q(db::file(suite::table(table)).database(), sql);
  q.bind(evaluation).bind(employee);
  try {
    q.each([&](const soci::row& r) {
      on_row(r);
      return true;
    });
  } catch (const soci::soci_error& e) {
    db::halt_rejected_table(db::refusal_error_text(e), table, q.text(),
                            std::string(text::clip(db::refusal_source_text(q.database(), e))));
  }
}

}  // namespace

void ResultDescriptions::load() {
  const db::Record& current = db::buffer(suite::table("HEVE"));
  // Copied out of the buffer, so the three statements below work on the same evaluation and
  // employee.
  evaluation_ = std::string(current.text("CNSHEV"));
  employee_ = std::string(current.text("EMPLEADO"));
  // Emptied first, so that loading again for another employee does not mix two sets of
  // descriptions.
  competencies_.clear();
  factors_.clear();
  questions_.clear();
  // Reads just the competencies that occur in this employee's lines, once each however many lines
  // share them.
  each_row("HAB",
           "SELECT H.HABILIDAD, H.DESCRIPCION FROM HAB H WHERE H.HABILIDAD IN (" +
               lines_selecting("M.HABILIDAD") + ")",
           evaluation_, employee_, [this](const soci::row& r) {
             competencies_[code_of(db::row_text(r, 0))] = db::row_text(r, 1);
           });
  each_row("FTE",
           "SELECT F.CNSFTE, F.DESCRIPCION FROM FTE F WHERE F.CNSFTE IN (" +
               lines_selecting("M.CNSFTE") + ")",
           evaluation_, employee_, [this](const soci::row& r) {
             factors_[code_of(db::row_text(r, 0))] = db::row_text(r, 1);
           });
  // A question is identified by factor and code together, which a single-column IN cannot match,
  // hence EXISTS with both columns compared.
  each_row("FTEG",
           "SELECT G.CNSFTE, G.CNSFTEG, G.DESCRIPCION FROM FTEG G WHERE EXISTS (" +
               lines_selecting("1") + " AND M.CNSFTE = G.CNSFTE AND M.CNSFTEG = G.CNSFTEG)",
           evaluation_, employee_, [this](const soci::row& r) {
             // Keyed by the pair, because the same CNSFTEG under two factors may be two different
             // questions.
             questions_[{code_of(db::row_text(r, 0)), code_of(db::row_text(r, 1))}] =
                 db::row_text(r, 2);
           });
  // Set last: if a statement above throws, the next lookup loads everything again.
  loaded_ = true;
}

const std::string& ResultDescriptions::competency(std::string_view code) {
  // The first lookup of any kind loads all three maps, from the HEVE row current at that moment.
  // Moving HEVE afterwards does not reload them; that takes a call to load().
  if (!loaded_) load();
  auto it = competencies_.find(code_of(code));
  // An unknown code gives an empty text, not an error. The reference stays good until the next
  // load().
  return it == competencies_.end() ? kNone : it->second;
}

const std::string& ResultDescriptions::factor(std::string_view code) {
  if (!loaded_) load();
  auto it = factors_.find(code_of(code));
  return it == factors_.end() ? kNone : it->second;
}

const std::string& ResultDescriptions::question(std::string_view factor,
                                                std::string_view question) {
  if (!loaded_) load();
  // Both codes are clipped, just as load() did when it built the pair.
  auto it = questions_.find({code_of(factor), code_of(question)});
  return it == questions_.end() ? kNone : it->second;
}

ui::Window results_window(bool maintenance) {
  ui::Window w;
  w.add({.name = "?HEV:CNSHEV", .kind = ui::ControlKind::kString, .picture = "@s20",
         .field = "HEV:CNSHEV"});
  w.add({.name = "?HEV:DESCRIPCION", .kind = ui::ControlKind::kString, .picture = "@s60",
         .field = "HEV:DESCRIPCION"});
  platform::add_tab(w, "?CurrentTab", "?Tab:1", "Por Evaluacion");
  w.add({.name = "?HEVE:EMPLEADO", .kind = ui::ControlKind::kString, .picture = "@s20",
         .field = "HEVE:EMPLEADO", .parent = "?Tab:1"});
  // Has no field behind it; show_result_header puts the employee's name here.
  w.add({.name = "?LOC:APENOM", .kind = ui::ControlKind::kString, .picture = "@s35",
         .parent = "?Tab:1"});

  std::vector<ui::Column> columns;
  if (maintenance) {
    // Coming first, this column moves all the others one place to the right, which add_result_list
    // makes up for with its own offset.
    columns.push_back(
        {.heading = "Evaluador", .picture = "@s20", .field = "HEVM:EVALUADOR", .width = 12});
  }
  // The entries with neither a field nor a value of their own, at positions 1, 5, 11, 13 and 15
  // counted from 0, are filled by the compute calls in add_result_list. Inserting, removing or
  // moving a column means changing those numbers too.
  const std::vector<ui::Column> rest = {
      {.heading = "Cod", .group = "Tipo de Evaluacion", .picture = "@s1",
       .field = "HEVM:INDEVALUACION", .width = 4},
      {.heading = "Descripcion", .group = "Tipo de Evaluacion", .picture = "@s20", .width = 12},
      {.heading = "Calificacion", .picture = "@n10.2", .field = "HEVM:PUNTAJE", .width = 10},
      {.heading = "Factor", .picture = "@n6.2", .field = "HEVM:FACTOR", .width = 7},
      {.heading = "Competencia", .group = "Por Competencias", .picture = "@s4",
       .field = "HEVM:HABILIDAD", .width = 8},
      {.heading = "Descripcion", .group = "Por Competencias", .picture = "@s100", .width = 24},
      {.heading = "Cod.Pregunta", .group = "Por Competencias", .picture = "@s20",
       .field = "HEVM:CODPREGUNTA", .width = 10},
      {.heading = "Pregunta", .group = "Por Competencias", .picture = "@s255",
       .field = "HEVM:PREGUNTA", .width = 30},
      {.heading = "Cod Califi", .group = "Por Competencias", .picture = "@s20",
       .field = "HEVM:CNSHETV", .width = 10},
      {.heading = "Obtenido", .group = "Por Competencias", .picture = "@n7.2",
       .field = "HEVM:LIMITE_INF", .width = 8},
      {.heading = "Calificacion Cualitativa", .group = "Por Competencias", .picture = "@s20",
       .field = "HEVM:NIVEL", .width = 14},
      {.heading = "Plan de Accion", .icon = true, .width = 8},
      {.heading = "Pregunta", .group = "Por Factor", .picture = "@s20", .field = "HEVM:CNSFTE",
       .width = 10},
      {.heading = "Descripción", .group = "Por Factor", .picture = "@s60", .width = 24},
      {.heading = "Grado", .group = "Por Factor", .picture = "@s20", .field = "HEVM:CNSFTEG",
       .width = 8},
      {.heading = "Descripción", .group = "Por Factor", .picture = "@s255", .width = 30},
      {.heading = "Código", .group = "Valoracion", .picture = "@s2", .field = "HEVM:COD_VALOR",
       .width = 6},
      {.heading = "Asignado", .group = "Valoracion", .picture = "@n7.3",
       .field = "HEVM:VALORASGN", .width = 8},
      {.heading = "Del Factor", .group = "Valoracion", .picture = "@n7.3",
       .field = "HEVM:FTEVALOR", .width = 8},
      {.heading = "Empleado", .picture = "@s20", .field = "HEVM:EMPLEADO", .width = 12},
      {.heading = "Cns", .picture = "@s30", .field = "HEVM:CNSHEVM", .width = 16}};
  columns.insert(columns.end(), rest.begin(), rest.end());
  w.add(platform::list_control("?BROWSE:1", columns, 7, "?Tab:1"));

  // The buttons that recalculate or edit lines exist in maintenance alone, so code that handles
  // them must not expect them in the other window.
  if (maintenance) {
    w.add(platform::button("?BUTTON7", "Recalculo Particular de Calificaciones"));
    w.add(platform::button("?INSERT", "&Insertar", "?Tab:1"));
    w.add(platform::button("?CHANGE", "&Cambiar", "?Tab:1"));
    w.add(platform::button("?DELETE", "&Borrar", "?Tab:1"));
  }
  w.add(platform::button("?SELECT:2", "Seleccionar"));
  w.add(platform::button("?CLOSE", "Salir"));
  if (!maintenance) w.add(platform::button("?HELP", "Ayuda"));
  w.focus = "?BROWSE:1";
  return w;
}

platform::BrowseClass& add_result_list(platform::WindowManager& w, bool maintenance,
                                       ResultDescriptions& descriptions) {
  w.bind(suite::table("HEV"));
  w.bind(suite::table("HEVE"));
  w.close_control = "?CLOSE";
  // Refers to the table, not to a row: the two range functions below look into its buffer when
  // they are called, so they follow the HEVE row current at that time.
  const db::Table& current = suite::table("HEVE");
  // The name must be that of the list control created in results_window.
  auto& list = w.add_list("?BROWSE:1", suite::table("HEVM"));
  // Evaluation and employee are the same two limits that ResultDescriptions::load() puts on its
  // statements, so the lines listed are those whose descriptions were loaded, as long as HEVE has
  // not moved.
  list.order({.key = "HEVMLLAVE"})
      .range("CNSHEV",
             [&current] { return platform::Value(std::string(db::buffer(current).text("CNSHEV"))); })
      .range("EMPLEADO", [&current] {
        return platform::Value(std::string(db::buffer(current).text("EMPLEADO")));
      });
  // The computed columns, counted from the first column of the list.
  const int first = maintenance ? 1 : 0;
  auto is_factor = [](const db::Record& row) {
    // "F" and "f" mark a line rated by factor; any other value, blank included, is treated as one
    // rated by competency.
    return text::upper(text::clip(row.text("INDEVALUACION"))) == "F";
  };
  auto shown = [](const char* picture, const std::string& value) {
    // The text is formatted here, so the picture passed should be the one the column declares in
    // results_window.
    return ui::Cell{.text = text::format(text::Picture::parse(picture), value)};
  };
  // A line fills one side of the list: a factor line shows columns 13 and 15 and leaves 5 blank, a
  // competency line does the opposite. The functions keep a reference to descriptions, which must
  // therefore live as long as the list.
  list.compute(first + 1,
               [is_factor, shown](const db::Record& row) {
                 return shown("@s20", is_factor(row) ? "Factor" : "Competencias");
               })
      .compute(first + 5,
               [&descriptions, is_factor, shown](const db::Record& row) {
                 return shown("@s100", is_factor(row)
                                           ? std::string()
                                           : descriptions.competency(row.text("HABILIDAD")));
               })
      .compute(first + 11,
               [](const db::Record& row) {
                 // The checked icon needs exactly "1" after clipping; a blank or any other value
                 // shows the unchecked one.
                 return ui::Cell{.icon = text::clip(row.text("INDAPLANACCION")) == "1"
                                             ? "~check.ico"
                                             : "~uncheck.ico"};
               })
      .compute(first + 13,
               [&descriptions, is_factor, shown](const db::Record& row) {
                 return shown("@s60", is_factor(row) ? descriptions.factor(row.text("CNSFTE"))
                                                     : std::string());
               })
      .compute(first + 15,
               [&descriptions, is_factor, shown](const db::Record& row) {
                 // The question is looked up with the line's factor as well as its own code,
                 // matching the pair the map is keyed by.
                 return shown("@s255", is_factor(row)
                                           ? descriptions.question(row.text("CNSFTE"),
                                                                   row.text("CNSFTEG"))
                                           : std::string());
               })
      .select_button("?SELECT:2")
      .sortable_headers();
  return list;
}

void show_result_header(platform::WindowManager& w) {
  // Reads the HEVE buffer as it stands, so call it once the row is in place and the window has its
  // controls, and again if the row changes.
  const db::Record& current = db::buffer(suite::table("HEVE"));
  w.window().at("?LOC:APENOM").value =
      text::cut(employee_name(current.text("EMPLEADO")), kNameWidth);
}

}  // namespace qxev
