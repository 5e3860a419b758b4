// SlcHETVc: picks a rating table (kind "C") and one of its levels.
#include "platform/session/request.h"
#include "qxev/catalogues/catalogues.h"
#include "qxev/catalogues/table_lists.h"
#include "qxev/frame/exports.h"

namespace qxev {

QXEV_PROCEDURE(SlcHETVc);

void SlcHETVc() {
  platform::WindowManager w(this_procedure, table_window(TableWindow::kRatingSelector));
  add_table_lists(w).tables.filter(
      "TIPOESCALA", platform::Compare::kEqual, [] { return platform::Value("C"); }, true);
  w.customisable = {"?Select:2", "?HETV:CNSHETV", "?Close", "?Help"};
  platform::GlobalResponse() = w.Run();
}

}  // namespace qxev
