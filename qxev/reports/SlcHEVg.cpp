// SlcHEVg: every evaluation, open or closed, to look at or to choose one and one of its
// evaluators.
#include "qxev/frame/exports.h"
#include "qxev/reports/evaluation_selectors.h"
#include "qxev/reports/reports.h"

namespace qxev {

QXEV_PROCEDURE(SlcHEVg);

void SlcHEVg() { run_evaluation_selector(this_procedure, EvaluationsListed::kAll); }

}  // namespace qxev
