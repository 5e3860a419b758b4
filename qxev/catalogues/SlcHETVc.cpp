// SlcHETVc: picks a rating table (kind "C") and one of its levels.
#include "platform/classes/window_manager.h"
#include "platform/session/request.h"
#include "qxev/catalogues/catalogues.h"
#include "qxev/catalogues/table_list.h"
#include "qxev/frame/exports.h"
#include "qxev/frame/procedures.h"
#include "suite/dictionary/dictionary.h"

namespace qxev {

namespace {

namespace ui = platform::ui;
using ui::ControlKind;

ui::Window layout() {
  ui::Window w{.title = "Tablas de Calificacion de Evaluaciones"};
  add_table_list(w);
  ui::Control levels{.name = "?LIST", .kind = ControlKind::kList};
  levels.list.columns = {
      {.heading = "Inferior",
       .group = "Limites",
       .picture = "@n7.2",
       .field = "HETP:LIMITE_INF",
       .width = 8},
      {.heading = "Superior",
       .group = "Limites",
       .picture = "@n7.2",
       .field = "HETP:LIMITE_SUP",
       .width = 8},
      {.heading = "Nivel", .picture = "@s20", .field = "HETP:NIVEL", .width = 40},
      {.heading = "CNSHETV", .picture = "@s20", .field = "HETP:CNSHETV", .width = 20}};
  levels.list.page = 5;
  w.add(std::move(levels));
  w.add({.name = "?Select:2", .kind = ControlKind::kButton, .text = "Seleccionar"});
  w.add({.name = "?Close", .kind = ControlKind::kButton, .text = "Salir"});
  w.add({.name = "?Help", .kind = ControlKind::kButton, .text = "Ayuda"});
  return w;
}

}  // namespace

void SlcHETVc() {
  platform::WindowManager w(procedure_key("SlcHETVc"), layout());
  auto& tables = w.add_list("?BROWSE:1", suite::table("HETV"));
  tables.order({"HETVLLAVE", "?Tab:1", "?HETV:CNSHETV"})
      .filter(
          "TIPOESCALA", platform::Compare::kEqual, [] { return platform::Value("C"); }, true)
      .select_button("?Select:2")
      .sortable_headers();
  w.add_list("?LIST", suite::table("HETP"))
      .follow(tables)
      .order({.key = "HETPLLAVE"})
      .sortable_headers();
  w.customisable = {"?Select:2", "?HETV:CNSHETV", "?Close", "?Help"};
  platform::GlobalResponse() = w.Run();
}

QXEV_EXPORT("QXEV:SLCHETVC", Procedure, SlcHETVc);

}  // namespace qxev
