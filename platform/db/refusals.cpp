/*
 * Words the Spanish sentences that tell a user why a row could not be written, built from the
 * table's nouns and the row's key values. refusal_sentence chooses by the kind of refusal. For a
 * foreign key it queries the database to name the dependent tables or the missing parents, and
 * uses a general sentence when those lookups explain nothing. The lookups share has_row, which
 * counts a failed query as no match, so a database error met while explaining a refusal does not
 * replace the message.
 */
#include "platform/db/refusals.h"

#include "platform/db/statement.h"
#include "platform/db/table.h"
#include "platform/text/picture.h"
#include "platform/text/text.h"

namespace platform::db {

namespace {

// The noun carries its article, as in "el factor"; feminine reads the gender from it, so the
// fallback text counts as masculine.
std::string singular(const Table& t) {
  return t.singular.empty() ? "el registro de " + t.description : t.singular;
}

std::string plural(const Table& t) {
  return t.plural.empty() ? "registros de " + t.description : t.plural;
}

// The trailing blank in the prefix matters: "la pregunta" matches, while a noun that merely begins
// with those letters does not.
bool feminine(const Table& t) {
  const std::string s = singular(t);
  return s.rfind("la ", 0) == 0 || s.rfind("las ", 0) == 0;
}

// "lo" or "la", as the table's noun asks.
std::string pronoun(const Table& t) { return feminine(t) ? "la" : "lo"; }

// Raises only an ASCII first letter, which covers the articles; a text that starts with an
// accented letter is left as it is.
std::string capitalised(std::string s) {
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

std::string field_text(const Record& r, int i) {
  const Column& c = r.table().columns[static_cast<size_t>(i)];
  std::string s;
  if (c.type == Type::Date) {
    s = text::format(text::Picture::parse("@d6"), r.real(i));
  } else {
    s = r.as_string(i);
  }
  s = std::string(text::clip(s));
  // An empty key part is spelled out, so a two-part key still shows both places: "F01 / (en
  // blanco)".
  return s.empty() ? "(en blanco)" : s;
}

// "a", "a y b", "a, b y c".
std::string joined(const std::vector<std::string>& items) {
  std::string s;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) s += i + 1 == items.size() ? " y " : ", ";
    s += items[i];
  }
  return s;
}

// Whether `table` has a row whose `columns` hold `from`'s values of `from_columns`. A lookup
// that fails answers "no": the message then falls back on its general form.
bool has_row(Database& db, const Table& table, const std::vector<std::string>& columns,
             const Record& from, const std::vector<std::string>& from_columns) {
  // `columns` and `from_columns` pair up by position: the marks are written in the order of the
  // first and bound in the order of the second. Columns A and B give "A = ? AND B = ?".
  std::string where;
  for (const auto& c : columns) where += (where.empty() ? "" : " AND ") + c + " = ?";
  try {
    Query q(db, "SELECT 1 FROM " + table.code + " WHERE " + where + " LIMIT 1");
    for (const auto& c : from_columns) bind_field(q, from, from.index(c));
    bool found = false;
    q.each([&](const soci::row&) {
      found = true;
      return false;
    });
    return found;
  } catch (const soci::soci_error&) {
    return false;
  }
}

// The plural nouns of the tables whose rows hang from `row` and keep it from going away.
std::vector<std::string> dependents(Database& db, const Record& row) {
  std::vector<std::string> found;
  const Dictionary* d = row.table().dictionary();
  // Relations are found through the dictionary; a table without one yields an empty list, and the
  // caller words the general sentence.
  if (!d) return found;
  for (const auto& child : d->tables()) {
    for (const auto& r : child->parents) {
      // Cascading relations are skipped, because their rows are deleted along with the parent and
      // do not hold it back.
      if (r.parent != row.table().code || r.on_delete != OnDelete::Refuse) continue;
      if (has_row(db, *child, r.child_columns, row, r.parent_columns)) {
        found.push_back(plural(*child));
        // A child table may refer to this one through several relations; stopping at the first
        // match names it once.
        break;
      }
    }
  }
  return found;
}

// The names of the parents that `row` names and that do not exist.
std::vector<std::string> missing_parents(Database& db, const Record& row) {
  std::vector<std::string> missing;
  const Dictionary* d = row.table().dictionary();
  if (!d) return missing;
  for (const auto& r : row.table().parents) {
    const Table* parent = d->find(r.parent);
    // A parent that the dictionary does not know is passed over, since there is no table to query
    // or to take a noun from.
    if (!parent || has_row(db, *parent, r.parent_columns, row, r.child_columns)) continue;
    // The missing parent has no row to read, so a record of its table is filled from the child's
    // foreign key values, just so that row_name can name it.
    Record named(*parent);
    for (size_t i = 0; i < r.parent_columns.size(); ++i) {
      const int from = row.index(r.child_columns[i]);
      if (row.is_text(from)) {
        named.set(r.parent_columns[i], row.text(from));
      } else {
        named.set(r.parent_columns[i], row.real(from));
      }
    }
    missing.push_back(row_name(named));
  }
  return missing;
}

// Compares the key fields by their text form, looking the columns up by name in both records; `b`
// must have the key columns of `a`'s table or index throws.
bool same_key(const Record& a, const Record& b) {
  for (const auto& c : a.table().primary().columns)
    if (a.as_string(a.index(c)) != b.as_string(b.index(c))) return false;
  return true;
}

std::string cannot(Write write, const Record& row) {
  return std::string(write == Write::Delete ? "No se puede borrar " : "No se puede guardar ") +
         row_name(row);
}

}  // namespace

std::string row_name(const Record& row) {
  std::string key;
  for (const auto& c : row.table().primary().columns)
    key += (key.empty() ? "" : " / ") + field_text(row, row.index(c));
  return singular(row.table()) + " " + key;
}

std::string duplicate_sentence(const Record& row) { return "Ya existe " + row_name(row) + "."; }

std::string gone_sentence(const Record& row) {
  return capitalised(row_name(row)) + " ya no existe.";
}

// Pronoun and participle follow the noun's gender: for "la pregunta F01 / P1" the sentence ends
// "mientras usted la tenía abierta."
std::string changed_sentence(const Record& row) {
  return "Otro usuario cambió " + row_name(row) + " mientras usted " + pronoun(row.table()) +
         " tenía abiert" + (feminine(row.table()) ? "a" : "o") + ".";
}

std::string refusal_sentence(Database& db, Refusal refusal, Write write, const Record& row,
                             const Record& read) {
  switch (refusal) {
    case Refusal::Duplicate:
      return duplicate_sentence(row);
    case Refusal::TooLong:
      return cannot(write, row) + ": un valor no cabe en su campo.";
    case Refusal::BadText:
      // Names the first text column, in column order, that holds a refused character; numeric
      // columns have no text to check.
      for (size_t i = 0; i < row.table().columns.size(); ++i) {
        const Column& c = row.table().columns[i];
        if (!is_text_type(c.type)) continue;
        const text::BadCharacter bad = text::refused_character(row.text(static_cast<int>(i)), true);
        if (bad)
          return cannot(write, row) + ": el campo " + c.name + " contiene " +
                 text::character_name(bad.code) + ", que no se puede guardar.";
      }
      // Reached when the check finds no such character in the row, so no field can be named.
      return cannot(write, row) + ": un texto contiene un carácter de control, que no se puede guardar.";
    case Refusal::Related: {
      // A delete, or an update that changes the key, leaves the dependents of the old row
      // without their parent; an insert or any update may name a parent that is missing.
      if (write == Write::Delete || (write == Write::Update && !same_key(row, read))) {
        // Looks up `read`, not `row`: when a key changes from F01 to F02, the dependents still
        // refer to F01.
        const std::vector<std::string> rows = dependents(db, read);
        if (!rows.empty()) return cannot(write, read) + ": tiene " + joined(rows) + ".";
      }
      // An update whose key change found no dependents goes on to this check, as it may also name
      // a missing parent.
      if (write != Write::Delete) {
        const std::vector<std::string> parents = missing_parents(db, row);
        if (!parents.empty()) return cannot(write, row) + ": no existe " + joined(parents) + ".";
      }
      if (write == Write::Delete)
        return cannot(write, read) + ": otros registros dependen de " +
               (feminine(row.table()) ? "ella." : "él.");
      return cannot(write, row) + ": falta el registro del que depende.";
    }
    case Refusal::Other:
      break;
  }
  // A delete names the row as it was read; an insert or update names the row it tried to store.
  return cannot(write, write == Write::Delete ? read : row) +
         ": la base de datos rechazó la operación.";
}

}  // namespace platform::db
