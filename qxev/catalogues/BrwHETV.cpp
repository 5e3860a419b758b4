// BrwHETV: the valuation and rating tables and, below them, the levels of the highlighted
// table, each list updated through its own form.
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
  ui::Window w{.title = "Tablas de Valoracion de Evaluaciones"};
  add_table_list(w);
  w.add(
      {.name = "?Insert:3", .kind = ControlKind::kButton, .text = "Insertar", .parent = "?Tab:1"});
  w.add({.name = "?Change:3", .kind = ControlKind::kButton, .text = "Cambiar", .parent = "?Tab:1"});
  w.add({.name = "?Delete:3", .kind = ControlKind::kButton, .text = "Borrar", .parent = "?Tab:1"});
  w.add({.name = "?Select:2", .kind = ControlKind::kButton, .text = "Seleccionar"});

  w.add({.name = "?Sheet:2", .kind = ControlKind::kSheet});
  w.add({.name = "?Tab:2",
         .kind = ControlKind::kTab,
         .text = "Valores Permitidos",
         .parent = "?Sheet:2"});
  ui::Control levels{.name = "?LIST", .kind = ControlKind::kList, .parent = "?Tab:2"};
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
      {.heading = "Nivel", .picture = "@s20", .field = "HETP:NIVEL", .width = 20},
      {.heading = "Nivel de Actuación", .picture = "@s100", .field = "HETP:NIV_ACT", .width = 40},
      {.heading = "CNSHETV", .picture = "@s20", .field = "HETP:CNSHETV", .width = 20}};
  levels.list.page = 5;
  w.add(std::move(levels));
  w.add({.name = "?Insert", .kind = ControlKind::kButton, .text = "&Insertar", .parent = "?Tab:2"});
  w.add({.name = "?Change", .kind = ControlKind::kButton, .text = "&Cambiar", .parent = "?Tab:2"});
  w.add({.name = "?Delete", .kind = ControlKind::kButton, .text = "&Borrar", .parent = "?Tab:2"});

  w.add({.name = "?Close", .kind = ControlKind::kButton, .text = "Salir"});
  w.add({.name = "?Help", .kind = ControlKind::kButton, .text = "Ayuda"});
  return w;
}

}  // namespace

void BrwHETV() {
  platform::WindowManager w(procedure_key("BrwHETV"), layout());
  auto& tables = w.add_list("?BROWSE:1", suite::table("HETV"));
  tables.order({"HETVLLAVE", "?Tab:1", "?HETV:CNSHETV"})
      .buttons("?Insert:3", "?Change:3", "?Delete:3", 1)
      .select_button("?Select:2")
      .sortable_headers();
  w.add_list("?LIST", suite::table("HETP"))
      .follow(tables)
      .order({.key = "HETPLLAVE"})
      .buttons("?Insert", "?Change", "?Delete", 2)
      .sortable_headers();
  w.add_call(1, FrmHETV);
  w.add_call(2, FrmHETP);
  w.customisable = {"?Select:2", "?Insert:3", "?Change:3", "?Delete:3", "?HETV:CNSHETV",
                    "?Close",    "?Help",     "?Insert",   "?Change",   "?Delete"};
  platform::GlobalResponse() = w.Run();
}

QXEV_EXPORT("QXEV:BRWHETV", Procedure, BrwHETV);

}  // namespace qxev
