#pragma once
// The action-plan generation that the valuation window starts with "Llevar a Plan de Accion":
// every employee with result lines marked for the plan (HEVM:INDAPLANACCION "1") gets one plan
// (HEPA) and one aspect to improve (HEPD) per marked line, and each marked line is linked back
// to its plan and aspect (HEVM:CNSHEPA, HEVM:CNSHEPD).
#include <string>

#include "platform/db/database.h"

namespace qxev {

// The whole of it, for the evaluation GLO:EVALUACION: with `valuation_type` "M" (in any case,
// trailing blanks aside) for `employee` only, after the user marked the employee's lines in
// SlcTagHEVM; with any other type for every employee of the evaluation, with the marks as
// they stand. WinGenHEPA asks whether the plans made before are deleted first. A cancelled
// window, or a cancel during the work, tells the user "Proceso Cancelado " and keeps nothing
// of the generation. At the end the plan list BrwHEPA opens for `employee`. Runs on the
// calling window's thread.
void generate_action_plans(const std::string& valuation_type, const std::string& employee);

namespace plans {

enum class Outcome { kDone, kCancelled, kNoEvaluation };

// The writing part, in one transaction and a few set-based statements, with its progress
// (employees done of those selected), which the user may cancel: the evaluation's employees
// in code order, or only `employee` when it is not empty.
//   - `delete_previous`: their plans and aspects are deleted first;
//   - otherwise each employee's plans without aspects, in plan-number order up to the first
//     plan that has aspects, are deleted; an employee left with a plan that has aspects gets
//     nothing new.
// kCancelled and kNoEvaluation (the header does not exist) leave everything as it was. A
// statement the database rejects halts the session and rolls all of it back.
Outcome generate(platform::db::Database& db, const std::string& evaluation,
                 const std::string& employee, bool delete_previous);

}  // namespace plans

}  // namespace qxev
