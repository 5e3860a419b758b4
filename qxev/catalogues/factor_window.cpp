/*
 * Lays out the factor window control by control, without touching data. Controls are added from
 * the top down, and a control that names a parent comes after that parent: sheet, then tab, then
 * the entries or list on it. The three lists are linked to nothing here; their names and field
 * names are what other code can attach to. The flag passed in decides only whether each list gets
 * its three update buttons.
 */
#include "qxev/catalogues/factor_window.h"

namespace qxev {

namespace ui = platform::ui;
using ui::ControlKind;

namespace {
// Insert, change and delete buttons of one list; `suffix` numbers them (":2"), `parent` is the
// tab that holds them.
void add_update_buttons(ui::Window& w, const std::string& suffix, const std::string& parent) {
  // The suffix keeps the names unique within one window: ":2" gives "?Insert:2", "?Change:2" and
  // "?Delete:2", while an empty one gives plain "?Insert". The captions are the same for every
  // list.
  w.add({.name = "?Insert" + suffix,
         .kind = ControlKind::kButton,
         .text = "&Insertar",
         .parent = parent});
  w.add({.name = "?Change" + suffix,
         .kind = ControlKind::kButton,
         .text = "&Cambiar",
         .parent = parent});
  w.add({.name = "?Delete" + suffix,
         .kind = ControlKind::kButton,
         .text = "&Borrar",
         .parent = parent});
}
}  // namespace

ui::Window factor_window(bool update_buttons) {
  ui::Window w{.title = "Factores de Evaluacion"};
  w.add({.name = "?Sheet:1", .kind = ControlKind::kSheet});
  w.add({.name = "?Tab:1", .kind = ControlKind::kTab, .text = "Por Factor", .parent = "?Sheet:1"});
  w.add({.name = "?Tab:2",
         .kind = ControlKind::kTab,
         .text = "Por Descripcion",
         .parent = "?Sheet:1"});
  // A prompt is a separate control named after its entry plus ":Prompt", so code that hides or
  // moves the entry has to treat the prompt as well.
  w.add({.name = "?FTE:CNSFTE:Prompt",
         .kind = ControlKind::kPrompt,
         .text = "Factor :",
         .parent = "?Tab:1"});
  w.add({.name = "?FTE:CNSFTE",
         .kind = ControlKind::kEntry,
         .picture = "@s20",
         .field = "FTE:CNSFTE",
         .parent = "?Tab:1"});
  w.add({.name = "?FTE:DESCRIPCION:Prompt",
         .kind = ControlKind::kPrompt,
         .text = "Descripción:",
         .parent = "?Tab:2"});
  w.add({.name = "?FTE:DESCRIPCION",
         .kind = ControlKind::kEntry,
         .picture = "@s60",
         .field = "FTE:DESCRIPCION",
         .parent = "?Tab:2"});
  // No parent is set, so the list belongs to neither tab and serves both the code and the
  // description view.
  ui::Control factors{.name = "?BROWSE:1", .kind = ControlKind::kList};
  // Picture and width are independent: the description is formatted as up to 60 characters but
  // gets a column width of 40.
  factors.list.columns = {
      {.heading = "Factor", .picture = "@s20", .field = "FTE:CNSFTE", .width = 20},
      {.heading = "Descripción", .picture = "@s60", .field = "FTE:DESCRIPCION", .width = 40},
      {.heading = "Ponderador", .picture = "@n10.2", .field = "FTE:PONDERADOR", .width = 10},
      {.heading = "Compañía", .picture = "@s2", .field = "FTE:CDGCIA", .width = 8}};
  factors.list.page = 6;
  // The control is moved into the window, so its columns and page size must be complete before
  // this line and the local must not be read afterwards.
  w.add(std::move(factors));
  // An empty parent keeps these buttons outside the tabs, beside the list they serve.
  if (update_buttons) add_update_buttons(w, "", "");
  w.add({.name = "?Select:2", .kind = ControlKind::kButton, .text = "&Seleccionar"});

  w.add({.name = "?Sheet:2", .kind = ControlKind::kSheet});
  w.add(
      {.name = "?Tab:3", .kind = ControlKind::kTab, .text = "Por Pregunta", .parent = "?Sheet:2"});
  ui::Control questions{.name = "?LIST", .kind = ControlKind::kList, .parent = "?Tab:3"};
  questions.list.columns = {
      {.heading = "Pregunta", .picture = "@s20", .field = "FTEG:CNSFTEG", .width = 20},
      {.heading = "Descripción", .picture = "@s255", .field = "FTEG:DESCRIPCION", .width = 50},
      {.heading = "Peso", .picture = "@n10.2", .field = "FTEG:PESO", .width = 10}};
  questions.list.page = 5;
  w.add(std::move(questions));
  // From here on the buttons take the same parent as their list, "?Tab:3" for questions and
  // "?Tab:4" for values, so each set stays with its rows.
  if (update_buttons) add_update_buttons(w, ":2", "?Tab:3");

  w.add({.name = "?Sheet:3", .kind = ControlKind::kSheet});
  w.add({.name = "?Tab:4",
         .kind = ControlKind::kTab,
         .text = "Por Valores Permitidos",
         .parent = "?Sheet:3"});
  ui::Control values{.name = "?LIST:2", .kind = ControlKind::kList, .parent = "?Tab:4"};
  values.list.columns = {
      {.heading = "Código", .picture = "@s2", .field = "FTEV:COD_VALOR", .width = 6},
      {.heading = "Descripción", .picture = "@s100", .field = "FTEV:DESCRIPCION", .width = 50},
      {.heading = "Valor", .picture = "@n7.3", .field = "FTEV:FTEVALOR", .width = 8}};
  values.list.page = 5;
  w.add(std::move(values));
  if (update_buttons) add_update_buttons(w, ":3", "?Tab:4");

  w.add({.name = "?Close", .kind = ControlKind::kButton, .text = "&Salir"});
  w.add({.name = "?Help", .kind = ControlKind::kButton, .text = "&Ayuda"});
  return w;
}

}  // namespace qxev
