// SlcHEPA: the action plans and their aspects to consult or to choose a plan, without changes.
// The first text fixes the employee (and keeps the caller's evaluation); a second text that
// is not blank offers the choice of open, closed or all evaluations.
#include <string>

#include "platform/session/request.h"
#include "platform/text/text.h"
#include "qxev/actionplans/actionplans.h"
#include "qxev/actionplans/plan_window.h"
#include "qxev/frame/exports.h"

namespace qxev {

QXEV_PROCEDURE(SlcHEPA);

void SlcHEPA(const std::string& employee, const std::string& consult) {
  PlansWindow w(this_procedure, false, employee, !platform::text::clip(consult).empty());
  platform::GlobalResponse() = w.Run();
}

}  // namespace qxev
