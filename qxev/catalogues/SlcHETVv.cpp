// SlcHETVv: picks a valuation table (kind "V") and one of its levels; given a table code,
// offers that table only (when it is a valuation table).
#include "platform/session/request.h"
#include "platform/text/text.h"
#include "qxev/catalogues/catalogues.h"
#include "qxev/catalogues/table_lists.h"
#include "qxev/frame/exports.h"

namespace qxev {

QXEV_PROCEDURE(SlcHETVv);

void SlcHETVv(const std::string& code) {
  platform::WindowManager w(this_procedure, table_window(TableWindow::kValuationSelector));
  auto& tables = add_table_lists(w).tables;
  tables.filter(
      "TIPOESCALA", platform::Compare::kEqual, [] { return platform::Value("V"); }, true);
  // The code is fixed for the window's life, so a blank one simply adds no condition.
  const std::string wanted(platform::text::clip(code));
  if (!wanted.empty()) {
    tables.filter("CNSHETV", platform::Compare::kEqual,
                  [wanted] { return platform::Value(wanted); });
  }
  w.customisable = {"?Select:2", "?HETV:CNSHETV", "?Close", "?Help"};
  platform::GlobalResponse() = w.Run();
}

}  // namespace qxev
