// FrmFTEG: one question of the highlighted factor, shown with its factor.
#include "platform/classes/builders.h"
#include "platform/classes/form.h"
#include "platform/session/request.h"
#include "qxev/catalogues/catalogues.h"
#include "qxev/frame/exports.h"
#include "suite/dictionary/dictionary.h"

namespace qxev {

QXEV_PROCEDURE(FrmFTEG);

void FrmFTEG() {
  platform::FormManager form(this_procedure,
                             platform::FormWindow()
                                 .with_status_bar()
                                 .show("FTE:CNSFTE", "@s20", "Factor :")
                                 .show("FTE:DESCRIPCION", "@s60")
                                 .entry("Peso :", "FTEG:PESO", "@n10.2")
                                 .entry("Pregunta :", "FTEG:CNSFTEG", "@s20")
                                 .text("Texto :", "FTEG:DESCRIPCION"),
                             suite::table("FTEG"));
  // FTE is bound beside the form's own table because the window shows its code and description and
  // the parent key below reads FTE:CNSFTE.
  form.bind(suite::table("FTE"));
  // Pairs a column of FTEG with the factor field that supplies it. The window only shows the
  // factor code and has no entry for it, so this pair is what ties the question to its factor.
  form.parent_keys = {{"CNSFTE", "FTE:CNSFTE"}};
  form.redisplay_when_opened = true;
  platform::GlobalResponse() = form.Run();
}

}  // namespace qxev
