#pragma once
// What the selectors of closed evaluations (SlcHEVc) and of all evaluations (SlcHEVg) share:
// one window over the headers by code or description with, for the highlighted header, its
// evaluators and its complementary information, and nothing to update. Opened to select, it
// leaves the chosen header in the HEV buffer and the evaluator highlighted below it in the HEVV
// buffer.
#include "platform/classes/procedure_id.h"

namespace qxev {

enum class EvaluationsListed {
  kClosed,  // only the headers whose state is "1"
  kAll,
};

// Runs the selector as procedure `procedure` and leaves its response in GlobalResponse.
// Opened to select with an evaluation code in the HEVV buffer, it opens on that evaluation,
// and on the buffer's evaluator when it is one of the evaluation's.
void run_evaluation_selector(platform::ProcedureId procedure, EvaluationsListed listed);

}  // namespace qxev
