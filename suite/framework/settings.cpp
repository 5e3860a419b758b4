/*
 * Turns rows of the customisation tables into short texts coded by position, and hands a
 * procedure's document address to the host's presenter. The LEER functions normalise their codes,
 * take one row through first_row and pad or convert its columns; a missing row still gives a text
 * of full length. The presenter is shared by the whole process and guarded by a mutex.
 */
#include "suite/framework/settings.h"

#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/db/statement.h"
#include "platform/text/text.h"
#include "suite/framework/statement_guard.h"

namespace suite {

using platform::db::Query;

namespace {

std::string code_of(std::string_view s) { return platform::text::upper(platform::text::clip(s)); }

// `s` cut to `width` characters and filled with blanks up to it.
std::string fixed(std::string_view s, int width) {
  std::string out = platform::text::cut(s, width);
  // Cutting first keeps this difference from going negative, which the cast would turn into a huge
  // count. At width 20, a six-character label gets 14 blanks.
  out.append(static_cast<size_t>(width - platform::text::length(out)), ' ');
  return out;
}

char flag(double v) { return v != 0 ? '1' : '0'; }

// The first row of `q`, as texts; empty when there is none.
std::vector<std::string> first_row(Query& q) {
  std::vector<std::string> values;
  detail::run_or_halt(q, [&](Query& query) {
    query.each([&](const soci::row& r) {
      for (size_t i = 0; i < r.size(); ++i) values.push_back(platform::db::row_text(r, i));
      return false;
    });
  });
  return values;
}

// Text that does not start with a number converts to 0, so a blank column reads as '0'.
char flag(const std::string& stored) { return flag(std::strtod(stored.c_str(), nullptr)); }

std::mutex g_presenter_mutex;
DocumentPresenter g_presenter;

}  // namespace

std::string LEERSFL(const std::string& table) {
  std::string code = code_of(table);
  Query q(detail::session_database(),
          "SELECT CAMPOS, PORGRUPO, BLOQUEADA FROM SFL WHERE TABLA = ?");
  q.bind(code);
  std::vector<std::string> row = first_row(q);
  std::string out = fixed(code, 18);
  if (row.empty()) return out + "000";
  return out + flag(row[0]) + flag(row[1]) + flag(row[2]);
}

std::string LEERSFC(const std::string& table, const std::string& control,
                    const std::string& group) {
  // A group's own row sorts after the blank one of every group, so it wins when both exist.
  Query q(detail::session_database(),
          "SELECT ETIQUETA, DESHABILITA, NOREQUERIDO, REQUERIDO, OCULTA, NOCAMBIA FROM SFC "
          "WHERE TABLA = ? AND CONTROL = ? AND GRUPO IN ('', ?) ORDER BY GRUPO DESC");
  q.bind(code_of(table)).bind(code_of(control)).bind(code_of(group));
  std::vector<std::string> row = first_row(q);
  if (row.empty()) return fixed("", 20) + "00000";
  std::string out = fixed(row[0], 20);
  // Column i lands at position 20 + i, so OCULTA, column 4, is character 24; the order of the
  // SELECT is part of the format.
  for (size_t i = 1; i <= 5; ++i) out += flag(row[i]);
  return out;
}

std::string LEERSPR(const std::string& application, const std::string& key) {
  Query q(detail::session_database(),
          "SELECT CONTROLES FROM SPR WHERE APLICACION = ? AND PROCESO = ?");
  q.bind(code_of(application)).bind(code_of(key));
  std::vector<std::string> row = first_row(q);
  return std::string(1, row.empty() ? '0' : flag(row[0]));
}

std::string LEERSCC(const std::string& application, const std::string& key,
                    const std::string& control, const std::string& group) {
  // As in LEERSFC, descending order puts the group's own row first. That row is used whole: a
  // blank LETRA in it is not filled from the common row.
  Query q(detail::session_database(),
          "SELECT TIPO, LETRA FROM SCC WHERE APLICACION = ? AND PROCESO = ? AND CONTROL = ? "
          "AND GRUPO IN ('', ?) ORDER BY GRUPO DESC");
  q.bind(code_of(application)).bind(code_of(key)).bind(code_of(control)).bind(code_of(group));
  std::vector<std::string> row = first_row(q);
  if (row.empty()) return "  ";
  return fixed(row[0], 1) + fixed(row[1], 1);
}

std::string O_TRAERTF(const std::string& name, const std::string& application, const std::string&,
                      const std::string& key) {
  Query q(detail::session_database(),
          "SELECT DOCUMENTO FROM SPR WHERE APLICACION = ? AND PROCESO = ?");
  q.bind(code_of(application)).bind(code_of(key));
  std::vector<std::string> row = first_row(q);
  std::string address = row.empty() ? std::string() : std::string(platform::text::clip(row[0]));
  if (address.empty()) return address;
  DocumentPresenter presenter;
  {
    // Only the copy is made under the lock, so a slow presenter does not hold up other sessions,
    // and one that calls set_document_presenter does not deadlock on this mutex.
    std::lock_guard guard(g_presenter_mutex);
    presenter = g_presenter;
  }
  if (presenter) presenter(std::string(platform::text::clip(name)), address);
  return address;
}

// A call already under way keeps its own copy, so the old presenter may still run after this
// returns; what it captures has to live that long.
void set_document_presenter(DocumentPresenter presenter) {
  std::lock_guard guard(g_presenter_mutex);
  g_presenter = std::move(presenter);
}

}  // namespace suite
