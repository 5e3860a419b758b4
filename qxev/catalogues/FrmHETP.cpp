// FrmHETP: one level of a valuation or rating table. Rating tables carry no action text, so
// the level form offers it only for tables of any other kind.
#include "platform/classes/form.h"
#include "platform/db/table.h"
#include "platform/session/request.h"
#include "platform/text/text.h"
#include "qxev/catalogues/catalogues.h"
#include "qxev/frame/exports.h"
#include "qxev/frame/procedures.h"
#include "suite/dictionary/dictionary.h"

namespace qxev {

namespace {

namespace ui = platform::ui;
using ui::ControlKind;

ui::Window layout() {
  ui::Window w{.title = "Registro de Valores Permitidos", .status_bar = ""};
  w.add({.name = "?Sheet", .kind = ControlKind::kSheet});
  w.add({.name = "?Tab:1", .kind = ControlKind::kTab, .text = "General", .parent = "?Sheet"});
  w.add({.name = "?HETV:CNSHETV:Prompt",
         .kind = ControlKind::kPrompt,
         .text = "Tabla :",
         .parent = "?Tab:1"});
  w.add({.name = "?HETV:CNSHETV",
         .kind = ControlKind::kString,
         .picture = "@s20",
         .field = "HETV:CNSHETV",
         .parent = "?Tab:1"});
  w.add({.name = "?HETV:DESCRIPCION",
         .kind = ControlKind::kString,
         .picture = "@s254",
         .field = "HETV:DESCRIPCION",
         .parent = "?Tab:1"});
  w.add({.name = "?HETP:LIMITE_INF:Prompt",
         .kind = ControlKind::kPrompt,
         .text = "Límite Inferior :",
         .parent = "?Tab:1"});
  w.add({.name = "?HETP:LIMITE_INF",
         .kind = ControlKind::kEntry,
         .picture = "@n7.2",
         .field = "HETP:LIMITE_INF",
         .parent = "?Tab:1"});
  w.add({.name = "?HETP:LIMITE_SUP:Prompt",
         .kind = ControlKind::kPrompt,
         .text = "Límite Superior :",
         .parent = "?Tab:1"});
  w.add({.name = "?HETP:LIMITE_SUP",
         .kind = ControlKind::kEntry,
         .picture = "@n7.2",
         .field = "HETP:LIMITE_SUP",
         .parent = "?Tab:1"});
  w.add({.name = "?HETP:NIVEL:Prompt",
         .kind = ControlKind::kPrompt,
         .text = "Nivel :",
         .parent = "?Tab:1"});
  w.add({.name = "?HETP:NIVEL",
         .kind = ControlKind::kEntry,
         .picture = "@s20",
         .field = "HETP:NIVEL",
         .parent = "?Tab:1"});
  w.add({.name = "?HETP:NIV_ACT:Prompt",
         .kind = ControlKind::kPrompt,
         .text = "Nivel de Actuación :",
         .parent = "?Tab:1"});
  w.add({.name = "?HETP:NIV_ACT",
         .kind = ControlKind::kEntry,
         .picture = "@s100",
         .field = "HETP:NIV_ACT",
         .parent = "?Tab:1"});
  w.add({.name = "?OK", .kind = ControlKind::kButton, .text = "Aceptar", .default_button = true});
  w.add({.name = "?Cancel", .kind = ControlKind::kButton, .text = "Cancelar"});
  w.add({.name = "?Help", .kind = ControlKind::kButton, .text = "Ayuda"});
  return w;
}

class Form final : public platform::FormManager {
 public:
  Form() : FormManager(procedure_key("FrmHETP"), layout(), suite::table("HETP")) {
    bind(suite::table("HETV"));
    fields = {"?HETP:LIMITE_INF", "?HETP:LIMITE_SUP", "?HETP:NIVEL", "?HETP:NIV_ACT"};
    customisable = {"?HETP:LIMITE_INF",
                    "?HETP:LIMITE_SUP",
                    "?HETP:NIVEL",
                    "?HETP:NIV_ACT",
                    "?OK",
                    "?Cancel",
                    "?Help"};
  }
  int Init() override {
    int level = FormManager::Init();
    if (level != platform::kInitGoOn) return level;
    const platform::db::Table& hetv = suite::table("HETV");
    platform::db::Record& table = platform::db::buffer(hetv);
    table.clear();
    table.set("CNSHETV", record().text("CNSHETV"));
    if (platform::db::file(hetv).fetch("HETVLLAVE") != platform::db::Outcome::Done) table.clear();
    // The table's kind decides, after the field customisation: a rating table never offers
    // the action text, any other kind always does.
    const bool shown = platform::text::upper(platform::text::clip(table.text("TIPOESCALA"))) != "C";
    window().at("?HETP:NIV_ACT").hidden = !shown;
    window().at("?HETP:NIV_ACT:Prompt").hidden = !shown;
    Display();
    return level;
  }
  void PrimeFields() override {
    record().set("CNSHETV", platform::db::buffer(suite::table("HETV")).text("CNSHETV"));
    FormManager::PrimeFields();
  }
};

}  // namespace

void FrmHETP() {
  Form form;
  platform::GlobalResponse() = form.Run();
}

QXEV_EXPORT("QXEV:FRMHETP", Procedure, FrmHETP);

}  // namespace qxev
