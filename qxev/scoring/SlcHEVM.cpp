// SlcHEVM: the result lines of the current employee of the current evaluation, to look at or
// to choose one; the line chosen is left in the HEVM buffer.
#include "platform/session/request.h"
#include "qxev/frame/exports.h"
#include "qxev/scoring/result_lists.h"
#include "qxev/scoring/scoring.h"

namespace qxev {

QXEV_PROCEDURE(SlcHEVM);

void SlcHEVM() {
  ResultDescriptions descriptions;
  platform::WindowManager w(this_procedure, results_window(false));
  add_result_list(w, false, descriptions);
  w.on_opened([&w] { show_result_header(w); });
  w.customisable = {"?SELECT:2", "?CLOSE", "?HELP"};
  platform::GlobalResponse() = w.Run();
}

}  // namespace qxev
