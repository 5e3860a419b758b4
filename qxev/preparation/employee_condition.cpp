#include "qxev/preparation/employee_condition.h"

#include "platform/text/text.h"
#include "qxev/preparation/classification.h"

namespace qxev {

EmployeeCondition employee_condition(const std::vector<suite::QclEntry>& criteria) {
  using platform::text::clip;
  using platform::text::upper;
  EmployeeCondition c;
  for (const auto& q : criteria) {
    if (q.CNS <= 0) continue;
    // Joining this term upper-cases the limits of the terms already there.
    if (c.criteria++ > 0) {
      for (auto& v : c.values) v = upper(v);
      c.sql += " AND ";
    }
    const std::string column = upper(clip(q.CAMPO));
    const ClassificationAttribute* a = classification_attribute_of(column);
    if (!a) {
      // Named by nothing of the list: no employee has it.
      c.unknown_columns.emplace_back(clip(q.CAMPO));
      c.sql += "(1 = 0)";
      continue;
    }
    c.sql += std::string("(") + a->column + " >= ? AND " + a->column + " <= ?)";
    c.values.emplace_back(clip(q.DESDE));
    c.values.emplace_back(clip(q.HASTA));
  }
  return c;
}

}  // namespace qxev
