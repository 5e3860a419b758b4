// BrwFTE: the factor catalogue. Factors, the questions of the highlighted factor and the
// allowed values of the highlighted question, each list updated through its own form.
#include "platform/session/request.h"
#include "qxev/catalogues/catalogues.h"
#include "qxev/catalogues/factor_lists.h"
#include "qxev/frame/exports.h"

namespace qxev {

QXEV_PROCEDURE(BrwFTE);

void BrwFTE() {
  platform::WindowManager w(this_procedure, factor_window(true));
  FactorLists lists = add_factor_lists(w);
  lists.factors.buttons("?Insert", "?Change", "?Delete", FrmFTE);
  lists.questions.buttons("?Insert:2", "?Change:2", "?Delete:2", FrmFTEG);
  lists.values.buttons("?Insert:3", "?Change:3", "?Delete:3", FrmFTEV);
  w.customisable = {"?Select:2",        "?FTE:CNSFTE", "?Insert",   "?Change",   "?Delete",
                    "?FTE:DESCRIPCION", "?Close",      "?Help",     "?Insert:2", "?Change:2",
                    "?Delete:2",        "?Insert:3",   "?Change:3", "?Delete:3"};
  platform::GlobalResponse() = w.Run();
}

}  // namespace qxev
