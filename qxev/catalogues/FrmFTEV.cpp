// FrmFTEV: one allowed value of the highlighted question, shown with its factor and question.
#include "platform/classes/form.h"
#include "platform/db/table.h"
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
  ui::Window w{.title = "Valores Permitidos"};
  w.add({.name = "?Sheet", .kind = ControlKind::kSheet});
  w.add({.name = "?Tab:1", .kind = ControlKind::kTab, .text = "General", .parent = "?Sheet"});
  w.add({.name = "?FTE:CNSFTE",
         .kind = ControlKind::kString,
         .picture = "@s20",
         .field = "FTE:CNSFTE",
         .parent = "?Tab:1"});
  w.add({.name = "?FTE:DESCRIPCION",
         .kind = ControlKind::kString,
         .picture = "@s60",
         .field = "FTE:DESCRIPCION",
         .parent = "?Tab:1"});
  w.add({.name = "?FTEG:CNSFTEG",
         .kind = ControlKind::kString,
         .picture = "@s20",
         .field = "FTEG:CNSFTEG",
         .parent = "?Tab:1"});
  w.add({.name = "?FTEG:DESCRIPCION",
         .kind = ControlKind::kString,
         .picture = "@s255",
         .field = "FTEG:DESCRIPCION",
         .parent = "?Tab:1"});
  w.add({.name = "?FTEV:COD_VALOR:Prompt",
         .kind = ControlKind::kPrompt,
         .text = "Código :",
         .parent = "?Tab:1"});
  w.add({.name = "?FTEV:COD_VALOR",
         .kind = ControlKind::kEntry,
         .picture = "@s2",
         .field = "FTEV:COD_VALOR",
         .parent = "?Tab:1"});
  w.add({.name = "?FTEV:DESCRIPCION:Prompt",
         .kind = ControlKind::kPrompt,
         .text = "Descripción :",
         .parent = "?Tab:1"});
  w.add({.name = "?FTEV:DESCRIPCION",
         .kind = ControlKind::kText,
         .field = "FTEV:DESCRIPCION",
         .parent = "?Tab:1"});
  w.add({.name = "?FTEV:FTEVALOR:Prompt",
         .kind = ControlKind::kPrompt,
         .text = "Valor :",
         .parent = "?Tab:1"});
  w.add({.name = "?FTEV:FTEVALOR",
         .kind = ControlKind::kEntry,
         .picture = "@n7.3",
         .field = "FTEV:FTEVALOR",
         .parent = "?Tab:1"});
  w.add({.name = "?OK", .kind = ControlKind::kButton, .text = "Aceptar", .default_button = true});
  w.add({.name = "?Cancel", .kind = ControlKind::kButton, .text = "Cancelar"});
  w.add({.name = "?Help", .kind = ControlKind::kButton, .text = "Ayuda"});
  return w;
}

class Form final : public platform::FormManager {
 public:
  Form() : FormManager(procedure_key("FrmFTEV"), layout(), suite::table("FTEV")) {
    bind(suite::table("FTE"));
    bind(suite::table("FTEG"));
    fields = {"?FTEV:COD_VALOR", "?FTEV:FTEVALOR"};
    customisable = {"?FTEV:COD_VALOR", "?FTEV:FTEVALOR", "?OK", "?Cancel", "?Help"};
  }
  // The value belongs to the factor and question highlighted in the caller's lists.
  void PrimeFields() override {
    record().set("CNSFTE", platform::db::buffer(suite::table("FTE")).text("CNSFTE"));
    record().set("CNSFTEG", platform::db::buffer(suite::table("FTEG")).text("CNSFTEG"));
    FormManager::PrimeFields();
  }
};

}  // namespace

void FrmFTEV() {
  Form form;
  platform::GlobalResponse() = form.Run();
}

QXEV_EXPORT("QXEV:FRMFTEV", Procedure, FrmFTEV);

}  // namespace qxev
