// SlcFTE: picks a factor from the three-level factor list; what was highlighted in each list
// stays in the factor, question and value buffers for the caller.
#include "platform/classes/window_manager.h"
#include "platform/session/request.h"
#include "qxev/catalogues/catalogues.h"
#include "qxev/catalogues/factor_window.h"
#include "qxev/frame/exports.h"
#include "qxev/frame/procedures.h"
#include "suite/dictionary/dictionary.h"

namespace qxev {

void SlcFTE() {
  platform::WindowManager w(procedure_key("SlcFTE"), factor_window(false));
  auto& factors = w.add_list("?BROWSE:1", suite::table("FTE"));
  factors.order({"FTELLAVE", "?Tab:1", "?FTE:CNSFTE"})
      .order({"FTELLAVE1", "?Tab:2", "?FTE:DESCRIPCION"})
      .select_button("?Select:2");
  auto& questions = w.add_list("?LIST", suite::table("FTEG"));
  questions.follow(factors).order({.key = "FTEGLLAVE"}).sortable_headers();
  w.add_list("?LIST:2", suite::table("FTEV")).follow(questions).order({.key = "FTEVLLAVE"});
  w.customisable = {"?Select:2", "?FTE:CNSFTE", "?FTE:DESCRIPCION", "?Close", "?Help"};
  platform::GlobalResponse() = w.Run();
}

QXEV_EXPORT("QXEV:SLCFTE", Procedure, SlcFTE);

}  // namespace qxev
