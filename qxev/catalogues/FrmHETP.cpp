// FrmHETP: one level of a valuation or rating table. Rating tables carry no action text, so
// the level form offers it only for tables of any other kind.
#include "platform/classes/builders.h"
#include "platform/classes/form.h"
#include "platform/db/table.h"
#include "platform/session/request.h"
#include "platform/text/text.h"
#include "qxev/catalogues/catalogues.h"
#include "qxev/frame/exports.h"
#include "suite/dictionary/dictionary.h"

namespace qxev {

QXEV_PROCEDURE(FrmHETP);

void FrmHETP() {
  namespace db = platform::db;
  platform::FormManager form(this_procedure,
                             platform::FormWindow()
                                 .with_status_bar()
                                 .show("HETV:CNSHETV", "@s20", "Tabla :")
                                 .show("HETV:DESCRIPCION", "@s254")
                                 .entry("Límite Inferior :", "HETP:LIMITE_INF", "@n7.2")
                                 .entry("Límite Superior :", "HETP:LIMITE_SUP", "@n7.2")
                                 .entry("Nivel :", "HETP:NIVEL", "@s20")
                                 .entry("Nivel de Actuación :", "HETP:NIV_ACT", "@s100"),
                             suite::table("HETP"));
  const db::Table& hetv = suite::table("HETV");
  form.bind(hetv);
  form.parent_keys = {{"CNSHETV", "HETV:CNSHETV"}};
  // The level's table decides, after the field customisation: a rating table never offers
  // the action text, any other kind always does.
  form.on_opened([&] {
    db::Record& table = db::buffer(hetv);
    table.clear();
    table.set("CNSHETV", form.record().text("CNSHETV"));
    if (db::file(hetv).fetch("HETVLLAVE") != db::Outcome::Done) table.clear();
    const bool shown = platform::text::upper(platform::text::clip(table.text("TIPOESCALA"))) != "C";
    form.window().at("?HETP:NIV_ACT").hidden = !shown;
    form.window().at("?HETP:NIV_ACT:Prompt").hidden = !shown;
  });
  form.redisplay_when_opened = true;
  platform::GlobalResponse() = form.Run();
}

}  // namespace qxev
