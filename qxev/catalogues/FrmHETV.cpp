// FrmHETV: one valuation or rating table. A new table starts as a rating table evaluated by
// value.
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
  ui::Window w{.title = "Registro de Tablas de Valoracion de Evaluaciones", .status_bar = ""};
  w.add({.name = "?Sheet", .kind = ControlKind::kSheet});
  w.add({.name = "?Tab:1", .kind = ControlKind::kTab, .text = "General", .parent = "?Sheet"});
  w.add({.name = "?HETV:CNSHETV:Prompt",
         .kind = ControlKind::kPrompt,
         .text = "Codigo de la Tabla :",
         .parent = "?Tab:1"});
  w.add({.name = "?HETV:CNSHETV",
         .kind = ControlKind::kEntry,
         .picture = "@s20",
         .field = "HETV:CNSHETV",
         .parent = "?Tab:1"});
  w.add({.name = "?HETV:DESCRIPCION:Prompt",
         .kind = ControlKind::kPrompt,
         .text = "Descripcion :",
         .parent = "?Tab:1"});
  w.add({.name = "?HETV:DESCRIPCION",
         .kind = ControlKind::kEntry,
         .picture = "@s254",
         .field = "HETV:DESCRIPCION",
         .parent = "?Tab:1"});
  w.add({.name = "?HETV:TPPONDERADOR:Prompt",
         .kind = ControlKind::kPrompt,
         .text = "Evalua por",
         .parent = "?Tab:1"});
  w.add({.name = "?HETV:TPPONDERADOR",
         .kind = ControlKind::kDropList,
         .field = "HETV:TPPONDERADOR",
         .parent = "?Tab:1",
         .choices = {{"% Porcentaje", "%"}, {"V Valor", "V"}}});
  w.add({.name = "?HETV:TIPOESCALA:Prompt",
         .kind = ControlKind::kPrompt,
         .text = "Tipo de Escala :",
         .parent = "?Tab:1"});
  w.add({.name = "?HETV:TIPOESCALA",
         .kind = ControlKind::kDropList,
         .field = "HETV:TIPOESCALA",
         .parent = "?Tab:1",
         .choices = {{"Valoracion", "V"}, {"Calificacion", "C"}}});
  w.add({.name = "?OK", .kind = ControlKind::kButton, .text = "Aceptar", .default_button = true});
  w.add({.name = "?Cancel", .kind = ControlKind::kButton, .text = "Cancelar"});
  w.add({.name = "?Help", .kind = ControlKind::kButton, .text = "Ayuda"});
  return w;
}

class Form final : public platform::FormManager {
 public:
  Form() : FormManager(procedure_key("FrmHETV"), layout(), suite::table("HETV")) {
    fields = {"?HETV:CNSHETV", "?HETV:DESCRIPCION"};
    customisable = {"?HETV:CNSHETV", "?HETV:DESCRIPCION", "?OK", "?Cancel", "?Help"};
  }
  void PrimeFields() override {
    record().set("TPPONDERADOR", std::string_view("V"));
    record().set("TIPOESCALA", std::string_view("C"));
    FormManager::PrimeFields();
  }
};

}  // namespace

void FrmHETV() {
  Form form;
  platform::GlobalResponse() = form.Run();
}

QXEV_EXPORT("QXEV:FRMHETV", Procedure, FrmHETV);

}  // namespace qxev
