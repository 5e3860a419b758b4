// SlcFTE: picks a factor from the three-level factor list; what was highlighted in each list
// stays in the factor, question and value buffers for the caller.
#include "platform/session/request.h"
#include "qxev/catalogues/catalogues.h"
#include "qxev/catalogues/factor_lists.h"
#include "qxev/frame/exports.h"

namespace qxev {

QXEV_PROCEDURE(SlcFTE);

void SlcFTE() {
  platform::WindowManager w(this_procedure, factor_window(false));
  add_factor_lists(w);
  w.customisable = {"?Select:2", "?FTE:CNSFTE", "?FTE:DESCRIPCION", "?Close", "?Help"};
  platform::GlobalResponse() = w.Run();
}

}  // namespace qxev
