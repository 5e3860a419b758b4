/*
 * Builds the window for the table catalogue and both selectors, and connects its two lists.
 * table_window varies the layout by TableWindow but keeps the names "?BROWSE:1", "?LIST" and
 * "?Select:2" in every variant, which lets add_table_lists work without knowing the variant. The
 * window is made first and handed to a WindowManager, then the lists are added, and callers put
 * their filters or buttons on them before running it.
 */
#include "qxev/catalogues/table_lists.h"

#include "platform/classes/builders.h"
#include "suite/dictionary/dictionary.h"

namespace qxev {

namespace ui = platform::ui;
using platform::button;
using platform::list_control;

namespace {

// Columns are built in display order: the two limits under the shared heading "Limites", the
// level, the action text where it applies, and the table code last. The rating selector gets four
// columns and the other windows five.
std::vector<ui::Column> level_columns(TableWindow which) {
  std::vector<ui::Column> columns = {{.heading = "Inferior",
                                      .group = "Limites",
                                      .picture = "@n7.2",
                                      .field = "HETP:LIMITE_INF",
                                      .width = 8},
                                     {.heading = "Superior",
                                      .group = "Limites",
                                      .picture = "@n7.2",
                                      .field = "HETP:LIMITE_SUP",
                                      .width = 8}};
  // The rating selector shows no action text, which rating tables do not have, and gives the
  // level its room.
  if (which == TableWindow::kRatingSelector) {
    // The width is 40 here against 20 in the other branch, taking up part of the room the missing
    // action text leaves.
    columns.push_back({.heading = "Nivel", .picture = "@s20", .field = "HETP:NIVEL", .width = 40});
  } else {
    columns.push_back({.heading = "Nivel", .picture = "@s20", .field = "HETP:NIVEL", .width = 20});
    columns.push_back({.heading = "Nivel de Actuación",
                       .picture = "@s100",
                       .field = "HETP:NIV_ACT",
                       .width = 40});
  }
  columns.push_back(
      {.heading = "CNSHETV", .picture = "@s20", .field = "HETP:CNSHETV", .width = 20});
  return columns;
}

}  // namespace

ui::Window table_window(TableWindow which) {
  const bool catalogue = which == TableWindow::kCatalogue;
  ui::Window w;
  platform::add_tab(w, "?Sheet:1", "?Tab:1", "Por Tabla");
  platform::add_entry(w, "Tabla :", "HETV:CNSHETV", "@s20", "?Tab:1");
  w.add(list_control(
      "?BROWSE:1",
      {{.heading = "Codigo de la Tabla", .picture = "@s20", .field = "HETV:CNSHETV", .width = 20},
       {.heading = "Descripcion", .picture = "@s254", .field = "HETV:DESCRIPCION", .width = 40},
       {.heading = "Evalua por", .picture = "@s1", .field = "HETV:TPPONDERADOR", .width = 10},
       {.heading = "Tipo de Escala", .picture = "@s1", .field = "HETV:TIPOESCALA", .width = 14},
       {.heading = "Uso", .picture = "@s20", .field = "HETV:USO", .width = 20}},
      6, "?Tab:1"));
  if (catalogue) {
    // In this window ":3" marks the table buttons and the empty suffix the level buttons. BrwHETV
    // binds "?Insert:3" to FrmHETV and "?Insert" to FrmHETP, so exchanging the suffixes here alone
    // would open the wrong form from each list.
    platform::add_update_buttons(w, ":3", "?Tab:1", false);
    w.add(button("?Select:2", "Seleccionar"));
    platform::add_tab(w, "?Sheet:2", "?Tab:2", "Valores Permitidos");
    w.add(list_control("?LIST", level_columns(which), 5, "?Tab:2"));
    platform::add_update_buttons(w, "", "?Tab:2");
  } else {
    // Selectors have no second sheet, so the level list is added without a parent; "?Tab:2" exists
    // only in the catalogue.
    w.add(list_control("?LIST", level_columns(which), 5));
    w.add(button("?Select:2", "Seleccionar"));
  }
  w.add(button("?Close", "Salir"));
  w.add(button("?Help", "Ayuda"));
  return w;
}

TableLists add_table_lists(platform::WindowManager& w) {
  auto& tables = w.add_list("?BROWSE:1", suite::table("HETV"));
  tables.order({"HETVLLAVE", "?Tab:1", "?HETV:CNSHETV"})
      .select_button("?Select:2")
      .sortable_headers();
  auto& levels = w.add_list("?LIST", suite::table("HETP"));
  // follow needs the table list, so that one is created first; it limits the levels to the
  // highlighted table.
  levels.follow(tables).order({.key = "HETPLLAVE"}).sortable_headers();
  // Both lists are handed back so that a caller can refine them, as SlcHETVc does when it filters
  // the tables to kind "C".
  return {tables, levels};
}

}  // namespace qxev
