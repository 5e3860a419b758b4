/*
 * Builds the factor window and connects its three lists to their tables. factor_window only lays
 * out controls; add_factor_lists then attaches FTE, FTEG and FTEV to them by control name, so a
 * list, tab, entry or button renamed in one function must be renamed in the other. The window goes
 * into the WindowManager first, and the lists are added before it runs. The highlighted row drives
 * the chain from factors to questions to values.
 */
#include "qxev/catalogues/factor_lists.h"

#include "platform/classes/builders.h"
#include "suite/dictionary/dictionary.h"

namespace qxev {

namespace ui = platform::ui;
using platform::add_tab;
using platform::add_update_buttons;
using platform::list_control;

ui::Window factor_window(bool update_buttons) {
  ui::Window w;
  add_tab(w, "?Sheet:1", "?Tab:1", "Por Factor");
  add_tab(w, "?Sheet:1", "?Tab:2", "Por Descripcion");
  platform::add_entry(w, "Factor :", "FTE:CNSFTE", "@s20", "?Tab:1");
  platform::add_entry(w, "Descripción:", "FTE:DESCRIPCION", "@s60", "?Tab:2");
  // The list has no parent tab, unlike the two below, because both tabs of "?Sheet:1" serve this
  // one list and differ only in their entry.
  w.add(list_control(
      "?BROWSE:1",
      {{.heading = "Factor", .picture = "@s20", .field = "FTE:CNSFTE", .width = 20},
       {.heading = "Descripción", .picture = "@s60", .field = "FTE:DESCRIPCION", .width = 40},
       {.heading = "Ponderador", .picture = "@n10.2", .field = "FTE:PONDERADOR", .width = 10},
       {.heading = "Compañía", .picture = "@s2", .field = "FTE:CDGCIA", .width = 8}},
      6));
  // The suffixes "", ":2" and ":3" must agree with the names BrwFTE hands to buttons(), such as
  // "?Insert:2" for questions.
  if (update_buttons) add_update_buttons(w, "", "");
  w.add(platform::button("?Select:2", "&Seleccionar"));

  add_tab(w, "?Sheet:2", "?Tab:3", "Por Pregunta");
  w.add(list_control(
      "?LIST",
      {{.heading = "Pregunta", .picture = "@s20", .field = "FTEG:CNSFTEG", .width = 20},
       {.heading = "Descripción", .picture = "@s255", .field = "FTEG:DESCRIPCION", .width = 50},
       {.heading = "Peso", .picture = "@n10.2", .field = "FTEG:PESO", .width = 10}},
      5, "?Tab:3"));
  if (update_buttons) add_update_buttons(w, ":2", "?Tab:3");

  add_tab(w, "?Sheet:3", "?Tab:4", "Por Valores Permitidos");
  w.add(list_control(
      "?LIST:2",
      {{.heading = "Código", .picture = "@s2", .field = "FTEV:COD_VALOR", .width = 6},
       {.heading = "Descripción", .picture = "@s100", .field = "FTEV:DESCRIPCION", .width = 50},
       {.heading = "Valor", .picture = "@n7.3", .field = "FTEV:FTEVALOR", .width = 8}},
      5, "?Tab:4"));
  if (update_buttons) add_update_buttons(w, ":3", "?Tab:4");

  w.add(platform::button("?Close", "&Salir"));
  w.add(platform::button("?Help", "&Ayuda"));
  return w;
}

FactorLists add_factor_lists(platform::WindowManager& w) {
  auto& factors = w.add_list("?BROWSE:1", suite::table("FTE"));
  // Each order joins a key, the tab that selects it and the entry that belongs to it: "?Tab:2"
  // goes with FTELLAVE1 and the description entry.
  factors.order({"FTELLAVE", "?Tab:1", "?FTE:CNSFTE"})
      .order({"FTELLAVE1", "?Tab:2", "?FTE:DESCRIPCION"})
      .select_button("?Select:2");
  auto& questions = w.add_list("?LIST", suite::table("FTEG"));
  questions.follow(factors).order({.key = "FTEGLLAVE"}).sortable_headers();
  auto& values = w.add_list("?LIST:2", suite::table("FTEV"));
  values.follow(questions).order({.key = "FTEVLLAVE"});
  // The references come from w.add_list, so callers should use them only while w exists.
  return {factors, questions, values};
}

}  // namespace qxev
