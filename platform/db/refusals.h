#pragma once
// What a user is told when a write of a table's row fails: a Spanish sentence that names the
// row and the reason. The data source's own text never reaches the user; it goes to the log.
#include <string>

#include "platform/db/dialect.h"
#include "platform/db/record.h"

namespace platform::db {

class Database;

enum class Write { Insert, Update, Delete };

// The row as messages name it: its table's noun and its primary key's values, "el factor F01",
// "la pregunta F01 / P1".
std::string row_name(const Record& row);

// "Ya existe el factor F01."
std::string duplicate_sentence(const Record& row);
// "El factor F01 ya no existe."
std::string gone_sentence(const Record& row);
// "Otro usuario cambió el factor F01 mientras usted lo tenía abierto."
std::string changed_sentence(const Record& row);

// The sentence for a refusal of `write` on `row`. For a foreign key it looks in the database
// for what explains it: the rows that depend on `read` (the row as it was read; deletes and
// key changes) or the parent that `row` names and that is missing (inserts and updates).
std::string refusal_sentence(Database& db, Refusal refusal, Write write, const Record& row,
                             const Record& read);

}  // namespace platform::db
