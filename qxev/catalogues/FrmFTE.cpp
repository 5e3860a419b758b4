// FrmFTE: one factor of the catalogue, stamped with the user's company when new.
#include "platform/classes/builders.h"
#include "platform/classes/form.h"
#include "platform/session/request.h"
#include "qxev/catalogues/catalogues.h"
#include "qxev/frame/exports.h"
#include "suite/dictionary/dictionary.h"

namespace qxev {

QXEV_PROCEDURE(FrmFTE);

void FrmFTE() {
  platform::FormManager form(this_procedure,
                             platform::FormWindow()
                                 .entry("Factor :", "FTE:CNSFTE", "@s20")
                                 .entry("Descripción :", "FTE:DESCRIPCION", "@s60")
                                 .entry("Ponderador :", "FTE:PONDERADOR", "@n10.2"),
                             suite::table("FTE"));
  // CDGCIA has no entry on this form, though the factor list shows it as a column, so the user
  // cannot type it here and its value depends on this setting.
  form.company_column = "CDGCIA";
  // The procedure returns nothing itself; whoever opened the form reads the outcome from
  // GlobalResponse.
  platform::GlobalResponse() = form.Run();
}

}  // namespace qxev
