#include "qxev/reports/evaluation_selectors.h"

#include <string>

#include "platform/classes/builders.h"
#include "platform/classes/window_manager.h"
#include "platform/db/table.h"
#include "platform/session/request.h"
#include "platform/text/text.h"
#include "suite/dictionary/dictionary.h"

namespace qxev {

namespace {

namespace db = platform::db;
namespace ui = platform::ui;
namespace text = platform::text;
using platform::button;
using platform::list_control;

constexpr const char* kClosed = "1";

ui::Window evaluations_window() {
  ui::Window w;
  w.add(list_control(
      "?BROWSE:1",
      {{.heading = "Evaluacion", .picture = "@s20", .field = "HEV:CNSHEV", .width = 14},
       {.heading = "Descripción", .picture = "@s60", .field = "HEV:DESCRIPCION", .width = 36},
       {.heading = "Fecha Inicial de Validez",
        .group = "Fechas de Validez",
        .picture = "@d6.",
        .field = "HEV:FIV",
        .width = 11},
       {.heading = "Fecha Final de Validez",
        .group = "Fechas de Validez",
        .picture = "@d6.",
        .field = "HEV:FFV",
        .width = 11},
       {.heading = "Preparador", .picture = "@s20", .field = "HEV:IDPREPARADOR", .width = 12},
       {.heading = "Fecha de Realizacion", .picture = "@d6.", .field = "HEV:FECHAREAL", .width = 11},
       {.heading = "Estado", .picture = "@s1", .field = "HEV:ESTADO", .width = 6},
       {.heading = "Texto", .picture = "@s255", .field = "HEV:TEXTO", .width = 30},
       {.heading = "Documento", .picture = "@s8", .field = "HEV:CNSFMT", .width = 10},
       {.heading = "Tabla de Valoracion", .picture = "@s20", .field = "HEV:CNSHETV", .width = 12},
       {.heading = "Código de la Ciudad :", .picture = "@s5", .field = "HEV:CIUDAD", .width = 8}},
      5));
  w.add(button("?Select:2", "Seleccionar"));
  platform::add_tab(w, "?Sheet:1", "?Tab:1", "Por Evaluacion");
  platform::add_tab(w, "?Sheet:1", "?Tab:2", "Por Descripción");
  platform::add_entry(w, "Evaluacion :", "HEV:CNSHEV", "@s20", "?Tab:1");
  platform::add_entry(w, "Descripción:", "HEV:DESCRIPCION", "@s60", "?Tab:2");
  w.add(button("?Close", "Salir"));
  w.add(button("?Help", "Ayuda"));

  platform::add_tab(w, "?Sheet:2", "?Tab:3", "Evaluadores");
  platform::add_entry(w, "Evaluador :", "HEVV:EVALUADOR", "@s20", "?Tab:3");
  w.add(list_control(
      "?LIST:2",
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

  platform::add_tab(w, "?Sheet:2", "?Tab:4", "Informacion Complementaria");
  w.add(list_control(
      "?LIST",
      {{.heading = "Plantilla :", .picture = "@s8", .field = "HEVP:POLITICA", .width = 10},
       {.heading = "Descripcion", .picture = "@s225", .field = "HEVP:DESCRIPCION", .width = 36},
       {.heading = "Consecutivo", .picture = "@s20", .field = "HEVP:CNSHEV", .width = 12}},
      5, "?Tab:4"));
  return w;
}

// The evaluator's name from the employee master whatever kind of evaluator the row says it
// is; blank when no employee has the code.
ui::Cell evaluator_name(const db::Record& row) {
  const db::Table& emp = suite::table("EMP");
  db::Record employee(emp);
  employee.set("EMPLEADO", row.text("EVALUADOR"));
  db::FileManager lookup(emp, employee);
  if (lookup.fetch("EMPLLAVE") != db::Outcome::Done) return {};
  const std::string name = std::string(text::clip(employee.text("APELLIDOS"))) + " " +
                           std::string(text::clip(employee.text("NOMBRES")));
  return {.text = text::cut(name, 35)};
}

}  // namespace

void run_evaluation_selector(platform::ProcedureId procedure, EvaluationsListed listed) {
  std::string primed_evaluator;
  if (platform::GlobalRequest() == platform::kSelectRecord) {
    const db::Record& evaluator = db::buffer(suite::table("HEVV"));
    const std::string evaluation(text::clip(evaluator.text("CNSHEV")));
    primed_evaluator = text::clip(evaluator.text("EVALUADOR"));
    if (!evaluation.empty()) {
      db::Record& header = db::buffer(suite::table("HEV"));
      header.clear();
      header.set("CNSHEV", std::string_view(evaluation));
    }
  }

  platform::WindowManager w(std::move(procedure), evaluations_window());
  auto& headers = w.add_list("?BROWSE:1", suite::table("HEV"));
  headers.order({"HEVLLAVE", "?Tab:1", "?HEV:CNSHEV"})
      .order({"HEVLLAVE1", "?Tab:2", "?HEV:DESCRIPCION"})
      .select_button("?Select:2");
  if (listed == EvaluationsListed::kClosed) {
    headers.filter("ESTADO", platform::Compare::kEqual, [] { return platform::Value(kClosed); });
  }
  auto& evaluators = w.add_list("?LIST:2", suite::table("HEVV"));
  evaluators.follow(headers).order({"HEVVLLAVE", "", "?HEVV:EVALUADOR"}).compute(1, evaluator_name);
  // The evaluator entry shows the highlighted evaluator, and typing a code in it finds one.
  w.bind(suite::table("HEVV"));
  auto& templates = w.add_list("?LIST", suite::table("HEVP"));
  templates.follow(headers).order({"HEVPLLAVE", "", ""});
  if (!primed_evaluator.empty()) {
    w.on_opened([&evaluators, primed_evaluator] {
      const db::Record* row = evaluators.selected();
      if (row && text::clip(row->text("EVALUADOR")) == primed_evaluator) return;
      evaluators.locate(primed_evaluator);
    });
  }
  w.customisable = {"?Select:2", "?HEV:CNSHEV", "?HEV:DESCRIPCION", "?Close", "?Help",
                    "?HEVV:EVALUADOR"};
  platform::GlobalResponse() = w.Run();
}

}  // namespace qxev
