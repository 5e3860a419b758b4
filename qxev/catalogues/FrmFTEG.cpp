// FrmFTEG: one question of the highlighted factor, shown with its factor.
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
  ui::Window w{.title = "Registro de Preguntas de Evaluacion", .status_bar = ""};
  w.add({.name = "?Sheet", .kind = ControlKind::kSheet});
  w.add({.name = "?Tab:1", .kind = ControlKind::kTab, .text = "General", .parent = "?Sheet"});
  w.add({.name = "?FTE:CNSFTE:Prompt",
         .kind = ControlKind::kPrompt,
         .text = "Factor :",
         .parent = "?Tab:1"});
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
  w.add({.name = "?FTEG:PESO:Prompt",
         .kind = ControlKind::kPrompt,
         .text = "Peso :",
         .parent = "?Tab:1"});
  w.add({.name = "?FTEG:PESO",
         .kind = ControlKind::kEntry,
         .picture = "@n10.2",
         .field = "FTEG:PESO",
         .parent = "?Tab:1"});
  w.add({.name = "?FTEG:CNSFTEG:Prompt",
         .kind = ControlKind::kPrompt,
         .text = "Pregunta :",
         .parent = "?Tab:1"});
  w.add({.name = "?FTEG:CNSFTEG",
         .kind = ControlKind::kEntry,
         .picture = "@s20",
         .field = "FTEG:CNSFTEG",
         .parent = "?Tab:1"});
  w.add({.name = "?FTEG:DESCRIPCION:Prompt",
         .kind = ControlKind::kPrompt,
         .text = "Texto :",
         .parent = "?Tab:1"});
  w.add({.name = "?FTEG:DESCRIPCION",
         .kind = ControlKind::kText,
         .field = "FTEG:DESCRIPCION",
         .parent = "?Tab:1"});
  w.add({.name = "?OK", .kind = ControlKind::kButton, .text = "Aceptar", .default_button = true});
  w.add({.name = "?Cancel", .kind = ControlKind::kButton, .text = "Cancelar"});
  w.add({.name = "?Help", .kind = ControlKind::kButton, .text = "Ayuda"});
  return w;
}

class Form final : public platform::FormManager {
 public:
  Form() : FormManager(procedure_key("FrmFTEG"), layout(), suite::table("FTEG")) {
    bind(suite::table("FTE"));
    fields = {"?FTEG:PESO", "?FTEG:CNSFTEG"};
    customisable = {"?FTEG:PESO", "?FTEG:CNSFTEG", "?OK", "?Cancel", "?Help"};
  }
  int Init() override {
    int level = FormManager::Init();
    if (level == platform::kInitGoOn) Display();
    return level;
  }
  // The question belongs to the factor highlighted in the caller's list.
  void PrimeFields() override {
    record().set("CNSFTE", platform::db::buffer(suite::table("FTE")).text("CNSFTE"));
    FormManager::PrimeFields();
  }
};

}  // namespace

void FrmFTEG() {
  Form form;
  platform::GlobalResponse() = form.Run();
}

QXEV_EXPORT("QXEV:FRMFTEG", Procedure, FrmFTEG);

}  // namespace qxev
