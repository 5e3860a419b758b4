/*
 * Looks up display names for employee and evaluator codes. Both public functions go through one
 * keyed read into a local record. A blank code returns early without touching the database, and a
 * code not found gives an empty name.
 */
#include "qxev/preparation/assignment_names.h"

#include "platform/db/record.h"
#include "platform/db/table.h"
#include "platform/text/text.h"
#include "suite/dictionary/dictionary.h"

namespace qxev {

namespace {

namespace db = platform::db;
namespace text = platform::text;

constexpr int kNameWidth = 45;

// The row of `table` whose key `key` begins with `code`, read into `row`; false when none.
bool read(db::Record& row, const std::string& key, std::string_view code) {
  const db::Table& table = row.table();
  // Only the first column of the key is set, so the keys passed here must be identified by that
  // column.
  row.set(table.key(key).columns.front(), code);
  db::FileManager file(table, row);
  return file.fetch(key) == db::Outcome::Done;
}

}  // namespace

std::string employee_name(std::string_view code) {
  if (text::clip(code).empty()) return {};
  db::Record employee(suite::table("EMP"));
  if (!read(employee, "EMPLLAVE", code)) return {};
  return text::cut(std::string(text::clip(employee.text("APELLIDOS"))) + " " +
                       std::string(text::clip(employee.text("NOMBRES"))),
                   kNameWidth);
}

std::string evaluator_name(std::string_view kind, std::string_view code) {
  // The kind is clipped and upper-cased first, so "e " counts as "E"; a blank kind goes to PRO.
  if (text::upper(text::clip(kind)) == "E") return employee_name(code);
  if (text::clip(code).empty()) return {};
  db::Record person(suite::table("PRO"));
  if (!read(person, "PROLLAVE", code)) return {};
  return text::cut(person.text("NOMBRE"), kNameWidth);
}

}  // namespace qxev
