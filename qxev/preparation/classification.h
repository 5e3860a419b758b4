#pragma once
// The classification attributes by which employees are chosen for an evaluation, each with
// the employee-master column it stands for. They are the only columns an employee condition
// may name.
#include <span>
#include <string_view>

namespace qxev {

struct ClassificationAttribute {
  const char* name;    // as the criteria list shows it ("Relacion laboral")
  const char* column;  // "EMP.REL_LABORAL"
};

// In the order in which an empty criteria list receives them.
std::span<const ClassificationAttribute> classification_attributes();

// The attribute whose column is `column` (as "EMP.AREA", compared exactly); null when none.
const ClassificationAttribute* classification_attribute_of(std::string_view column);

}  // namespace qxev
