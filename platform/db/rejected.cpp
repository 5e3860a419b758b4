/*
 * Turns a statement that the database rejects into a halt of the current session. The
 * execute_or_halt and each_or_halt wrappers catch soci_error and pass its wording to
 * halt_rejected; the halt forms differ in the parts they show and their order, and all end in
 * stop. Exceptions of other types pass through the wrappers untouched.
 */
#include "platform/db/rejected.h"

#include <iostream>

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/session/session.h"
#include "platform/text/text.h"

namespace platform::db {

namespace {

// A null `clipboard` means nothing is copied. The copy must come before the halt, which does not
// return; with no current session, Halt is thrown and no clipboard is set.
[[noreturn]] void stop(const std::string& message, const std::string* clipboard) {
  Session* s = Session::current();
  if (!s) throw Halt(message);
  if (clipboard) s->set_clipboard(std::string(text::clip(*clipboard)));
  s->halt(message);
}

std::string clipped(const std::string& s) { return std::string(text::clip(s)); }

}  // namespace

void halt_rejected(const std::string& error_text, const std::string& statement,
                   const std::string& source_text) {
  stop(error_text + " " + clipped(statement) + " " + source_text, &statement);
}

void halt_rejected_table(const std::string& error_text, const std::string& table,
                         const std::string& statement, const std::string& source_text) {
  stop(error_text + " " + table + " " + source_text + " " + clipped(statement), &statement);
}

void halt_rejected_without_statement(const std::string& error_text,
                                     const std::string& source_text) {
  stop(error_text + " " + source_text, nullptr);
}

void halt_rejected_source_first(const std::string& error_text, const std::string& statement,
                                const std::string& source_text) {
  stop(error_text + " " + source_text + " " + clipped(statement), &statement);
}

long execute_or_halt(Query& q) {
  try {
    return q.execute();
  } catch (const soci::soci_error& e) {
    // halt_rejected does not return, so this path needs no result value.
    halt_rejected(refusal_error_text(e), q.text(), refusal_source_text(q.database(), e));
  }
}

// A soci_error thrown by `on_row` is caught here too and reported as a refusal of this query.
void each_or_halt(Query& q, const std::function<bool(const soci::row&)>& on_row) {
  try {
    q.each(on_row);
  } catch (const soci::soci_error& e) {
    halt_rejected(refusal_error_text(e), q.text(), refusal_source_text(q.database(), e));
  }
}

void each_or_halt(Database& db, std::unique_ptr<RowSource>& source, const std::string& text,
                  const std::vector<std::string_view>& values,
                  const std::function<void(const RowSource&)>& on_row) {
  try {
    // `text` builds the source only while `source` is empty. Later calls must pass the same text,
    // because the kept source ignores it while the halt message quotes it. Creating the source
    // inside the try makes a refusal at that point halt as well.
    if (!source) source = db.dialect().row_source(db.sql(), text);
    source->run(values);
    while (source->next()) on_row(*source);
  } catch (const soci::soci_error& e) {
    halt_rejected(refusal_error_text(e), text, refusal_source_text(db, e));
  }
}

// A lost connection of the session's database takes precedence over the error's category; without
// a current session the category alone decides.
std::string refusal_error_text(const soci::soci_error& e) {
  // A statement sent straight to the driver meets a lost connection as a plain refusal.
  Session* s = Session::current();
  if (s && s->has_database() && s->database().connection_lost())
    return "Error de conexión con la base de datos";
  switch (e.get_error_category()) {
    case soci::soci_error::connection_error:
      return "Error de conexión con la base de datos";
    case soci::soci_error::constraint_violation:
      return "Violación de una restricción de la base de datos";
    case soci::soci_error::no_privilege:
      return "Sin privilegios sobre la base de datos";
    default:
      return "Error en la sentencia";
  }
}

std::string refusal_source_text(Database& db, const soci::soci_error& e) {
  return db.dialect().source_text(e);
}

}  // namespace platform::db
