// FrmFTEV: one allowed value of the highlighted question, shown with its factor and question.
#include "platform/classes/builders.h"
#include "platform/classes/form.h"
#include "platform/session/request.h"
#include "qxev/catalogues/catalogues.h"
#include "qxev/frame/exports.h"
#include "suite/dictionary/dictionary.h"

namespace qxev {

QXEV_PROCEDURE(FrmFTEV);

void FrmFTEV() {
  platform::FormManager form(this_procedure,
                             platform::FormWindow()
                                 .show("FTE:CNSFTE", "@s20")
                                 .show("FTE:DESCRIPCION", "@s60")
                                 .show("FTEG:CNSFTEG", "@s20")
                                 .show("FTEG:DESCRIPCION", "@s255")
                                 .entry("Código :", "FTEV:COD_VALOR", "@s2")
                                 .text("Descripción :", "FTEV:DESCRIPCION")
                                 .entry("Valor :", "FTEV:FTEVALOR", "@n7.3"),
                             suite::table("FTEV"));
  // Neither table is edited here; both are bound because the four shown fields and the parent keys
  // below come from them.
  form.bind(suite::table("FTE"));
  form.bind(suite::table("FTEG"));
  // A value hangs from a question and the question from a factor, so both codes are carried. For
  // question "P3" of factor "F1" the pairs supply CNSFTE = "F1" and CNSFTEG = "P3"; neither has an
  // entry on the form.
  form.parent_keys = {{"CNSFTE", "FTE:CNSFTE"}, {"CNSFTEG", "FTEG:CNSFTEG"}};
  platform::GlobalResponse() = form.Run();
}

}  // namespace qxev
