#pragma once
// The employee condition of the bulk employee assignment, composed from the classification
// criteria. Only the columns of the classification attributes can be named: a criterion whose
// column is any other matches no employee and is given back so that the user can be told.
// The limits travel as bound values; the SQL text holds nothing the user typed.
#include <string>
#include <vector>

#include "suite/globals/globals.h"

namespace qxev {

struct EmployeeCondition {
  std::string sql;                           // over table EMP, with "?" for each value, in order
  std::vector<std::string> values;           // the limits, two per criterion
  std::vector<std::string> unknown_columns;  // as the criteria name them
  int criteria = 0;                          // the criteria with a priority above 0
};

// The criteria are taken in list order; those whose priority is 0 or less are left out. Each
// gives "column >= from AND column <= to", its limits without trailing blanks. Every term
// but the last compares its limits upper-cased: joining a term to the condition upper-cases
// the limits of the terms already in it.
EmployeeCondition employee_condition(const std::vector<suite::QclEntry>& criteria);

}  // namespace qxev
