// BrwHETV: the valuation and rating tables and, below them, the levels of the highlighted
// table, each list updated through its own form.
#include "platform/session/request.h"
#include "qxev/catalogues/catalogues.h"
#include "qxev/catalogues/table_lists.h"
#include "qxev/frame/exports.h"

namespace qxev {

QXEV_PROCEDURE(BrwHETV);

void BrwHETV() {
  platform::WindowManager w(this_procedure, table_window(TableWindow::kCatalogue));
  TableLists lists = add_table_lists(w);
  lists.tables.buttons("?Insert:3", "?Change:3", "?Delete:3", FrmHETV);
  lists.levels.buttons("?Insert", "?Change", "?Delete", FrmHETP);
  w.customisable = {"?Select:2", "?Insert:3", "?Change:3", "?Delete:3", "?HETV:CNSHETV",
                    "?Close",    "?Help",     "?Insert",   "?Change",   "?Delete"};
  platform::GlobalResponse() = w.Run();
}

}  // namespace qxev
