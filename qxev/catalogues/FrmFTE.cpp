// FrmFTE: one factor of the catalogue, stamped with the user's company when new.
#include "platform/classes/form.h"
#include "platform/session/request.h"
#include "qxev/catalogues/catalogues.h"
#include "qxev/frame/exports.h"
#include "qxev/frame/procedures.h"
#include "suite/dictionary/dictionary.h"

namespace qxev {

namespace {

namespace ui = platform::ui;
using ui::ControlKind;

ui::Window layout() {
  ui::Window w{.title = "Registro de Factores"};
  w.add({.name = "?Sheet", .kind = ControlKind::kSheet});
  w.add({.name = "?Tab:1", .kind = ControlKind::kTab, .text = "General", .parent = "?Sheet"});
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
         .text = "Descripción :",
         .parent = "?Tab:1"});
  w.add({.name = "?FTE:DESCRIPCION",
         .kind = ControlKind::kEntry,
         .picture = "@s60",
         .field = "FTE:DESCRIPCION",
         .parent = "?Tab:1"});
  w.add({.name = "?FTE:PONDERADOR:Prompt",
         .kind = ControlKind::kPrompt,
         .text = "Ponderador :",
         .parent = "?Tab:1"});
  w.add({.name = "?FTE:PONDERADOR",
         .kind = ControlKind::kEntry,
         .picture = "@n10.2",
         .field = "FTE:PONDERADOR",
         .parent = "?Tab:1"});
  w.add({.name = "?OK", .kind = ControlKind::kButton, .text = "Aceptar", .default_button = true});
  w.add({.name = "?Cancel", .kind = ControlKind::kButton, .text = "Cancelar"});
  w.add({.name = "?Help", .kind = ControlKind::kButton, .text = "Ayuda"});
  return w;
}

}  // namespace

void FrmFTE() {
  platform::FormManager form(procedure_key("FrmFTE"), layout(), suite::table("FTE"));
  form.company_column = "CDGCIA";
  form.fields = {"?FTE:CNSFTE", "?FTE:DESCRIPCION", "?FTE:PONDERADOR"};
  form.customisable = {"?FTE:CNSFTE", "?FTE:DESCRIPCION", "?FTE:PONDERADOR",
                       "?OK",         "?Cancel",          "?Help"};
  platform::GlobalResponse() = form.Run();
}

QXEV_EXPORT("QXEV:FRMFTE", Procedure, FrmFTE);

}  // namespace qxev
