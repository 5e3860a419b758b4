// FrmHEVP: one template attached to the highlighted evaluation, against which the
// evaluation's additional data is recorded. Naming a template fills a blank description with
// the template's; a description already there is the user's and stays.
#include <string>

#include "platform/classes/builders.h"
#include "platform/classes/form.h"
#include "platform/db/table.h"
#include "platform/session/request.h"
#include "platform/text/text.h"
#include "qxev/frame/exports.h"
#include "qxev/preparation/preparation.h"
#include "suite/dictionary/dictionary.h"
#include "suite/globals/globals.h"
#include "suite/lookups/lookups.h"
#include "suite/modules/registry.h"

namespace qxev {

QXEV_PROCEDURE(FrmHEVP);

namespace {

namespace db = platform::db;
namespace text = platform::text;

// The kind of template the template list offers here.
constexpr const char* kTemplateKind = "Plantilla";

}  // namespace

void FrmHEVP() {
  const db::Table& hevp = suite::table("HEVP");
  const db::Table& hev = suite::table("HEV");
  const db::Table& plt = suite::table("PLT");
  platform::FormManager form(this_procedure,
                             platform::FormWindow()
                                 .show("HEVP:CNSHEV", "@s20", "Evaluacion :")
                                 .show("HEV:DESCRIPCION", "@s60")
                                 .entry("Plantilla :", "HEVP:POLITICA", "@s8")
                                 .lookup_button()
                                 .entry("Descripcion :", "HEVP:DESCRIPCION", "@s225"),
                             hevp);
  form.bind(hev);
  form.parent_keys = {{"CNSHEV", "HEV:CNSHEV"}};
  form.add_lookup(
      {.entry = "?HEVP:POLITICA",
       .button = "?CallLookup",
       .table = &plt,
       .key = "PLTLLAVE",
       .selector =
           [] {
             suite::glo().TIPOPLT = kTemplateKind;
             suite::ProcedureRegistry::instance().call(suite::lookups::BrwPLT);
           },
       .taken =
           [&] {
             db::Record& row = form.record();
             if (!text::clip(row.text("DESCRIPCION")).empty()) return;
             row.set("DESCRIPCION", text::cut(db::buffer(plt).text("DESCRIPCION"), 225));
           }});
  // The evaluation is shown from the header the list highlighted; read it when the buffer
  // holds another.
  form.on_opened([&] {
    db::Record& header = db::buffer(hev);
    const std::string code(text::clip(form.record().text("CNSHEV")));
    if (text::clip(header.text("CNSHEV")) == code) return;
    header.clear();
    header.set("CNSHEV", std::string_view(code));
    if (db::file(hev).fetch("HEVLLAVE") != db::Outcome::Done) header.clear();
  });
  form.redisplay_when_opened = true;
  platform::GlobalResponse() = form.Run();
}

}  // namespace qxev
