// BrwFTE: the factor catalogue. Factors, the questions of the highlighted factor and the
// allowed values of the highlighted question, each list updated through its own form.
#include "platform/classes/window_manager.h"
#include "platform/session/request.h"
#include "qxev/catalogues/catalogues.h"
#include "qxev/catalogues/factor_window.h"
#include "qxev/frame/exports.h"
#include "qxev/frame/procedures.h"
#include "suite/dictionary/dictionary.h"

namespace qxev {

void BrwFTE() {
  platform::WindowManager w(procedure_key("BrwFTE"), factor_window(true));
  auto& factors = w.add_list("?BROWSE:1", suite::table("FTE"));
  factors.order({"FTELLAVE", "?Tab:1", "?FTE:CNSFTE"})
      .order({"FTELLAVE1", "?Tab:2", "?FTE:DESCRIPCION"})
      .buttons("?Insert", "?Change", "?Delete", 1)
      .select_button("?Select:2");
  auto& questions = w.add_list("?LIST", suite::table("FTEG"));
  questions.follow(factors)
      .order({.key = "FTEGLLAVE"})
      .buttons("?Insert:2", "?Change:2", "?Delete:2", 2)
      .sortable_headers();
  w.add_list("?LIST:2", suite::table("FTEV"))
      .follow(questions)
      .order({.key = "FTEVLLAVE"})
      .buttons("?Insert:3", "?Change:3", "?Delete:3", 3);
  w.add_call(1, FrmFTE);
  w.add_call(2, FrmFTEG);
  w.add_call(3, FrmFTEV);
  w.customisable = {"?Select:2",        "?FTE:CNSFTE", "?Insert",   "?Change",   "?Delete",
                    "?FTE:DESCRIPCION", "?Close",      "?Help",     "?Insert:2", "?Change:2",
                    "?Delete:2",        "?Insert:3",   "?Change:3", "?Delete:3"};
  platform::GlobalResponse() = w.Run();
}

QXEV_EXPORT("QXEV:BRWFTE", Procedure, BrwFTE);

}  // namespace qxev
