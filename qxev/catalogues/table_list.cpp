/*
 * Adds the table list's controls to a window the caller already has: a sheet, its tab, the code
 * entry with its prompt, and the list itself. It takes the names "?Sheet:1", "?Tab:1" and
 * "?BROWSE:1", so the caller's own controls need other names.
 */
#include "qxev/catalogues/table_list.h"

namespace qxev {

void add_table_list(platform::ui::Window& w) {
  using platform::ui::ControlKind;
  namespace ui = platform::ui;
  w.add({.name = "?Sheet:1", .kind = ControlKind::kSheet});
  w.add({.name = "?Tab:1", .kind = ControlKind::kTab, .text = "Por Tabla", .parent = "?Sheet:1"});
  w.add({.name = "?HETV:CNSHETV:Prompt",
         .kind = ControlKind::kPrompt,
         .text = "Tabla :",
         .parent = "?Tab:1"});
  w.add({.name = "?HETV:CNSHETV",
         .kind = ControlKind::kEntry,
         .picture = "@s20",
         .field = "HETV:CNSHETV",
         .parent = "?Tab:1"});
  ui::Control tables{.name = "?BROWSE:1", .kind = ControlKind::kList, .parent = "?Tab:1"};
  // "Evalua por" and "Tipo de Escala" show the stored one-letter codes, not the labels offered in
  // FrmHETV: a "Calificacion" table appears as "C".
  tables.list.columns = {
      {.heading = "Codigo de la Tabla", .picture = "@s20", .field = "HETV:CNSHETV", .width = 20},
      {.heading = "Descripcion", .picture = "@s254", .field = "HETV:DESCRIPCION", .width = 40},
      {.heading = "Evalua por", .picture = "@s1", .field = "HETV:TPPONDERADOR", .width = 10},
      {.heading = "Tipo de Escala", .picture = "@s1", .field = "HETV:TIPOESCALA", .width = 14},
      {.heading = "Uso", .picture = "@s20", .field = "HETV:USO", .width = 20}};
  tables.list.page = 6;
  w.add(std::move(tables));
}

}  // namespace qxev
