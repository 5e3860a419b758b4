#pragma once
// The names the employee assignment shows beside a code: of an employee (EMP) and of an
// evaluator, who is an employee or an external person (PRO) by the kind of its evaluator row.
// Each is blank when its code is not found. They read into records of their own, so that the
// employee and person buffers of the thread stay as they were.
#include <string>
#include <string_view>

namespace qxev {

// The surnames and the names, one blank between them, cut to 45 characters.
std::string employee_name(std::string_view code);

// The employee's name when `kind` (an evaluator row's TPEVALUADOR, in any case) is "E",
// otherwise the external person's, cut to 45 characters.
std::string evaluator_name(std::string_view kind, std::string_view code);

}  // namespace qxev
