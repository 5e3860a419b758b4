#pragma once
// The classification attributes by which employees are chosen for an evaluation, each with
// the employee-master column it stands for. They are the only columns an employee condition
// may name. And the criteria list GLO:QCL as the classification windows edit it.
#include <cstddef>
#include <span>
#include <string_view>

#include "platform/db/schema.h"

namespace qxev {

struct ClassificationAttribute {
  const char* name;    // as the criteria list shows it ("Relacion laboral")
  const char* column;  // "EMP.REL_LABORAL"
};

// In the order in which an empty criteria list receives them.
std::span<const ClassificationAttribute> classification_attributes();

// The attribute whose column is `column` (as "EMP.AREA", compared exactly); null when none.
const ClassificationAttribute* classification_attribute_of(std::string_view column);

// One entry of GLO:QCL as a record, so that a window can bind its fields: QCL:CNS,
// QCL:CLASIFICA, QCL:DESDE, QCL:HASTA, QCL:CAMPO, QCL:ORDEN (order key), QCL:NOMBRE (name
// copy) and QCL:PORCOMPANIA (per-company flag). It is no table of the database; this
// thread's buffer of it is the current entry.
const platform::db::Table& criterion_table();

// An empty GLO:QCL receives every attribute, in order, unused, with blank limits and its
// name copied; a list with entries is left as it is.
void fill_criteria();
// GLO:QCL in ascending order of the order key; entries with equal keys keep their order.
void sort_criteria();
// Entry `index` of GLO:QCL becomes the current entry (copied into the buffer); false, with
// the buffer cleared, when there is no such entry.
bool get_criterion(size_t index);
// The current entry written back over the entry it was taken from, and the list sorted
// again; false when no entry was taken or the list no longer holds it.
bool put_criterion();

}  // namespace qxev
