/*
 * Keeps named settings as rows of the VSV table. Both typed readers pass through read(), which
 * creates a missing row with its default, while find_variable() and set_variable() look the row up
 * directly. Each of these paths first cleans the name and then calls fetch(), whose result lands
 * in the thread's VSV buffer. The values are taken from that buffer, so they must be copied out
 * before another fetch() replaces them.
 */
#include "suite/query/variables.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "platform/db/statement.h"
#include "platform/db/table.h"
#include "platform/text/text.h"
#include "suite/dictionary/dictionary.h"
#include "suite/framework/statement_guard.h"

namespace suite {

using platform::db::Query;

namespace {

const platform::db::Table& vsv() { return table("VSV"); }

// Returns the clipped name, and callers use this result as the key from then on. The width is
// checked after clipping, so blanks that are clipped off do not count towards the limit.
std::string checked_name(const std::string& name) {
  std::string n(platform::text::clip(name));
  if (n.empty()) throw std::invalid_argument("el nombre de la variable no puede estar en blanco");
  if (platform::text::length(n) > vsv().column("IDVARIABLE").width)
    throw std::invalid_argument("nombre de variable demasiado largo: " + n);
  return n;
}

// Cuts the text to the column's width instead of refusing it, unlike set_variable(), which throws
// on a value that is too long.
std::string fit(const char* column, const std::string& value) {
  return platform::text::cut(value, vsv().column(column).width);
}

// Reads the row into this thread's VSV buffer; false when there is none (buffer cleared but
// for the name).
bool fetch(const std::string& name) {
  platform::db::Record& rec = platform::db::buffer(vsv());
  rec.clear();
  rec.set("IDVARIABLE", name);
  Query q(detail::session_database(),
          "SELECT " + platform::db::select_list(vsv()) + " FROM VSV WHERE IDVARIABLE = ?");
  q.bind(name);
  bool found = false;
  detail::run_or_halt(q, [&](Query& query) {
    query.each([&](const soci::row& r) {
      platform::db::load_record(rec, r);
      found = true;
      // Returning false ends the iteration. ON CONFLICT (IDVARIABLE) in the inserts relies on a
      // unique key, so there is no second row to read.
      return false;
    });
  });
  if (found) platform::db::file(vsv()).remember_read();
  return found;
}

std::string read(const std::string& name, const std::string& description, const char* kind,
                 const std::string& default_value) {
  std::string n = checked_name(name);
  if (!fetch(n)) {
    // Two sessions may read a new variable at once: the first insert wins, both read it.
    Query q(detail::session_database(),
            "INSERT INTO VSV (IDVARIABLE, VALOR, DESCRIPCION, TIPO, DEFECTO) "
            "VALUES (?, ?, ?, ?, ?) ON CONFLICT (IDVARIABLE) DO NOTHING");
    q.bind(n).bind(fit("VALOR", default_value)).bind(fit("DESCRIPCION", description));
    q.bind(kind).bind(fit("DEFECTO", default_value));
    detail::execute_or_halt(q);
    // The insert may have given way to another session's row, so the value is read back rather
    // than assumed. This also loads the buffer for the return below.
    if (!fetch(n)) return default_value;  // only when the row was deleted in between
  }
  return std::string(platform::db::buffer(vsv()).text("VALOR"));
}

}  // namespace

// The number must use up the whole clipped text: "12abc" stops at the "a" and fails, and "1e999"
// overflows to infinity and fails too. On failure `value` is left untouched.
bool is_number(const std::string& text, double* value) {
  std::string s(platform::text::clip(text));
  if (s.empty()) return false;
  char* end = nullptr;
  double d = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !std::isfinite(d)) return false;
  if (value) *value = d;
  return true;
}

std::string LEERVSV_TEXTO(const std::string& name, const std::string& description,
                          const std::string& default_value) {
  return read(name, description, kAlfanumerica, default_value);
}

double LEERVSV_NUMERO(const std::string& name, const std::string& description,
                      double default_value) {
  // Preset to the default because is_number() writes to it only on success.
  double v = default_value;
  is_number(read(name, description, kNumerica, platform::text::plain_number(default_value)), &v);
  return v;
}

std::optional<Variable> find_variable(const std::string& name) {
  if (!fetch(checked_name(name))) return std::nullopt;
  const platform::db::Record& r = platform::db::buffer(vsv());
  return Variable{std::string(r.text("IDVARIABLE")), std::string(r.text("VALOR")),
                  std::string(r.text("DESCRIPCION")), std::string(r.text("TIPO")),
                  std::string(r.text("DEFECTO"))};
}

SetOutcome set_variable(const std::string& name, const std::string& value) {
  std::string n = checked_name(name);
  std::string v(platform::text::clip(value));
  if (platform::text::length(v) > vsv().column("VALOR").width)
    throw std::invalid_argument("valor demasiado largo para la variable " + n);
  auto& db = detail::session_database();
  // The kind is checked on the row as read; the write itself is one statement, so a variable
  // created meanwhile by a reading program is updated, not duplicated.
  bool existed = fetch(n);
  // A variable that is not stored yet has no kind to check, so any text that fits is accepted for
  // it.
  if (existed && platform::db::buffer(vsv()).text("TIPO") == kNumerica && !is_number(v))
    return SetOutcome::NotANumber;
  // The conflict branch sets VALOR alone, so an existing description, kind and default survive the
  // change.
  Query q(db,
          "INSERT INTO VSV (IDVARIABLE, VALOR) VALUES (?, ?) "
          "ON CONFLICT (IDVARIABLE) DO UPDATE SET VALOR = excluded.VALOR");
  q.bind(n).bind(v);
  detail::execute_or_halt(q);
  return existed ? SetOutcome::Changed : SetOutcome::Created;
}

}  // namespace suite
