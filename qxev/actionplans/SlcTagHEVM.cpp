// SlcTagHEVM: the result lines of the current employee of the current evaluation, each marked
// or not for the action plan; "Llevar " marks the highlighted line and "No Llevar" unmarks it,
// written at once, whatever the window's answer afterwards.
#include <string>

#include "platform/classes/builders.h"
#include "platform/classes/window_manager.h"
#include "platform/db/rejected.h"
#include "platform/db/statement.h"
#include "platform/db/table.h"
#include "platform/session/request.h"
#include "platform/text/picture.h"
#include "platform/text/text.h"
#include "qxev/actionplans/actionplans.h"
#include "qxev/frame/exports.h"
#include "qxev/preparation/assignment_names.h"
#include "qxev/scoring/result_lists.h"
#include "suite/dictionary/dictionary.h"

namespace qxev {

// Lists the HEVM lines of the employee whose row the caller left in the HEVE buffer and lets the
// user switch the INDAPLANACCION flag of each. Both buttons go through mark(), which updates the
// table directly and refreshes the list, so the window holds no pending changes. Some cells are
// computed from the row's kind: a factor line fills the factor descriptions, and another line
// fills the competency description. Accepting only sets the response and closes.
QXEV_PROCEDURE(SlcTagHEVM);

namespace {

namespace db = platform::db;
namespace ui = platform::ui;
namespace text = platform::text;

constexpr const char* kList = "?BROWSE:1";
// Equal to the @s35 picture of ?LOC:APENOM, where the cut name is shown; change both together.
constexpr int kNameWidth = 35;

ui::Window tagging_window() {
  ui::Window w;
  w.add({.name = "?HEV:CNSHEV", .kind = ui::ControlKind::kString, .picture = "@s20",
         .field = "HEV:CNSHEV"});
  w.add({.name = "?HEV:DESCRIPCION", .kind = ui::ControlKind::kString, .picture = "@s60",
         .field = "HEV:DESCRIPCION"});
  // The tab has to exist before the controls that name ?Tab:1 as their parent, since Window::add
  // throws for a holder not yet declared.
  platform::add_tab(w, "?CurrentTab", "?Tab:1", "Por Evaluacion");
  w.add({.name = "?HEVE:EMPLEADO", .kind = ui::ControlKind::kString, .picture = "@s20",
         .field = "HEVE:EMPLEADO", .parent = "?Tab:1"});
  w.add({.name = "?LOC:APENOM", .kind = ui::ControlKind::kString, .picture = "@s35",
         .parent = "?Tab:1"});
  // The compute() calls in SlcTagHEVM refer to these columns by position, counted from zero: 1, 3,
  // 9, 11 and 13 are the ones declared without a field. For example, "Plan de Accion" is column 9.
  // Inserting or moving a column means renumbering those calls.
  const std::vector<ui::Column> columns = {
      {.heading = "Cod", .group = "Tipo de Evaluacion", .picture = "@s1",
       .field = "HEVM:INDEVALUACION", .width = 4},
      {.heading = "Descripcion", .group = "Tipo de Evaluacion", .picture = "@s20", .width = 12},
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
      {.heading = "Factor", .group = "Por Factor", .picture = "@s20", .field = "HEVM:CNSFTE",
       .width = 10},
      {.heading = "Descripción", .group = "Por Factor", .picture = "@s60", .width = 24},
      {.heading = "Grado", .group = "Por Factor", .picture = "@s20", .field = "HEVM:CNSFTEG",
       .width = 8},
      {.heading = "Descripción", .group = "Por Factor", .picture = "@s255", .width = 30},
      {.heading = "Calificacion", .picture = "@n10.2", .field = "HEVM:PUNTAJE", .width = 10},
      {.heading = "Código", .group = "Valoracion", .picture = "@s2", .field = "HEVM:COD_VALOR",
       .width = 6},
      {.heading = "Asignado", .group = "Valoracion", .picture = "@n7.3",
       .field = "HEVM:VALORASGN", .width = 8},
      {.heading = "Del Factor", .group = "Valoracion", .picture = "@n7.3",
       .field = "HEVM:FTEVALOR", .width = 8},
      {.heading = "Empleado", .picture = "@s20", .field = "HEVM:EMPLEADO", .width = 12},
      {.heading = "Cns", .picture = "@s30", .field = "HEVM:CNSHEVM", .width = 16}};
  w.add(platform::list_control(kList, columns, 7, "?Tab:1"));
  w.add(platform::button("?Button3", "No Llevar", "?Tab:1"));
  w.add(platform::button("?Button4", "Llevar ", "?Tab:1"));
  w.add(platform::button("?Button5", "Aceptar"));
  w.add(platform::button("?Close", "Salir"));
  w.add(platform::button("?Help", "Ayuda"));
  w.focus = kList;
  return w;
}

// Decides which description columns a line fills. "F" or "f" is a factor; a blank or another value
// counts as a competency.
bool is_factor(const db::Record& row) {
  return text::upper(text::clip(row.text("INDEVALUACION"))) == "F";
}

// A computed cell carries finished text, so the picture given here should be the one declared for
// its column, as "@s60" is for column 11.
ui::Cell shown(const char* picture, const std::string& value) {
  return ui::Cell{.text = text::format(text::Picture::parse(picture), value)};
}

// The highlighted line of the current employee gets `flag` ("1" taken, blank not) at once.
void mark(platform::BrowseClass& list, const std::string& flag) {
  const db::Record* row = list.selected();
  // With no line highlighted, as in an empty list, the buttons do nothing.
  if (!row) return;
  const db::Table& hevm = suite::table("HEVM");
  // Only the flag column is written, so the line's scores and texts stay as they are. Marking a
  // line that is already marked writes the same value again.
  db::Query q(db::file(hevm).database(),
              "UPDATE HEVM SET INDAPLANACCION = ? WHERE CNSHEV = ? AND EMPLEADO = ? AND CNSHEVM = ?");
  // Bound in the order of the question marks: the new flag, then the three parts of the line's
  // key. Only CNSHEVM comes from the highlighted row; the evaluation and the employee come from
  // the HEV and HEVE buffers.
  q.bind(flag)
      .bind(std::string(db::buffer(suite::table("HEV")).text("CNSHEV")))
      .bind(std::string(db::buffer(suite::table("HEVE")).text("EMPLEADO")))
      .bind(std::string(row->text("CNSHEVM")));
  db::execute_or_halt(q);
  // Comes after the write so that the icon is drawn from the new flag; row is not used past this
  // point.
  list.refresh();
}

}  // namespace

// The caller must have positioned both HEV and HEVE, on the same evaluation: the list takes its
// CNSHEV from HEVE, while mark() takes it from HEV, and a difference would make the UPDATE miss
// the highlighted line.
void SlcTagHEVM() {
  // Declared before the window because the compute callbacks hold a reference to it; locals are
  // destroyed in reverse order, so it outlives the list that calls them.
  ResultDescriptions descriptions;
  platform::WindowManager w(this_procedure, tagging_window());
  w.bind(suite::table("HEV"));
  w.bind(suite::table("HEVE"));
  w.close_control = "?Close";
  const db::Table& current = suite::table("HEVE");
  auto& list = w.add_list(kList, suite::table("HEVM"));
  // The two ranges limit the list to one employee of one evaluation. They are given as functions,
  // so the HEVE buffer is read when the list asks for the value and not while it is being set up.
  list.order({.key = "HEVMLLAVE"})
      .range("CNSHEV",
             [&current] { return platform::Value(std::string(db::buffer(current).text("CNSHEV"))); })
      .range("EMPLEADO",
             [&current] {
               return platform::Value(std::string(db::buffer(current).text("EMPLEADO")));
             })
      .compute(1,
               [](const db::Record& row) {
                 return shown("@s20", is_factor(row) ? "Factor" : "Competencias");
               })
      .compute(3,
               [&descriptions](const db::Record& row) {
                 // Empty for a factor line, just as columns 11 and 13 are empty for a competency
                 // line, so no description is looked up with a code that does not apply.
                 return shown("@s100", is_factor(row)
                                           ? std::string()
                                           : descriptions.competency(row.text("HABILIDAD")));
               })
      .compute(9,
               [](const db::Record& row) {
                 // Only "1" shows the check, which is what "Llevar " writes. The blank written by
                 // "No Llevar", or a flag never set, shows the unchecked icon.
                 return ui::Cell{.icon = text::clip(row.text("INDAPLANACCION")) == "1"
                                             ? "~check.ico"
                                             : "~uncheck.ico"};
               })
      .compute(11,
               [&descriptions](const db::Record& row) {
                 return shown("@s60",
                              is_factor(row) ? descriptions.factor(row.text("CNSFTE")) : std::string());
               })
      .compute(13,
               [&descriptions](const db::Record& row) {
                 // A question is looked up by factor and question code together, unlike the
                 // factor's own description in column 11, which needs only CNSFTE.
                 return shown("@s255", is_factor(row) ? descriptions.question(row.text("CNSFTE"),
                                                                              row.text("CNSFTEG"))
                                                      : std::string());
               })
      .sortable_headers();
  // The name has no table field behind it, so it is placed in the control once, on opening, from
  // the employee in HEVE.
  w.on_opened([&w, &current] {
    w.window().at("?LOC:APENOM").value =
        text::cut(employee_name(db::buffer(current).text("EMPLEADO")), kNameWidth);
  });
  w.on_pressed("?Button4", [&list] { mark(list, "1"); });
  w.on_pressed("?Button3", [&list] { mark(list, ""); });
  // There is nothing left to save here. The response is set before the close is posted so that
  // Run() can return it to the caller; ?Close does not pass through this handler.
  w.on_pressed("?Button5", [&w] {
    w.set_response(platform::kRequestCompleted);
    w.post_close();
  });
  w.customisable = {"?Button3", "?Button4", "?Button5", "?Close", "?Help"};
  platform::GlobalResponse() = w.Run();
}

}  // namespace qxev
