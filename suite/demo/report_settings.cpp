// The user variable that lets the evaluation report print: the report prints once for the
// variable "Rpt:Logo", and without it prints nothing.
#include "suite/demo/parts.h"
#include "suite/query/variables.h"

namespace suite::demo::detail {

void write_report_settings() { suite::set_variable("Rpt:Logo", ""); }

}  // namespace suite::demo::detail
