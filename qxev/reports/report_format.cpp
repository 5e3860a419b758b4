/*
 * Reads the evaluation formats and their items for the report window and the printing. The queries
 * go through the database that holds FMT, and codes come back without trailing blanks so that they
 * compare equal elsewhere. The chosen code itself is kept in the suite's globals, not here.
 */
#include "qxev/reports/report_format.h"

#include "platform/db/record.h"
#include "platform/db/rejected.h"
#include "platform/db/statement.h"
#include "platform/db/table.h"
#include "platform/text/text.h"
#include "suite/dictionary/dictionary.h"
#include "suite/globals/globals.h"

namespace qxev::reports {

namespace db = platform::db;
namespace text = platform::text;

namespace {

constexpr const char* kEvaluationFormat = "Ev";

db::Database& database() { return db::file(suite::table("FMT")).database(); }

std::string cell(const soci::row& r, size_t i) { return std::string(text::clip(db::row_text(r, i))); }

}  // namespace

long evaluation_format_count() {
  db::Query q(database(), "SELECT COUNT(*) FROM FMT WHERE TP_FMT = ?");
  q.bind(kEvaluationFormat);
  long n = 0;
  // COUNT yields a single row, so the reading ends after it.
  db::each_or_halt(q, [&](const soci::row& r) {
    n = static_cast<long>(db::row_number(r, 0));
    return false;
  });
  return n;
}

std::string first_evaluation_format() {
  db::Query q(database(), "SELECT CNSFMT FROM FMT WHERE TP_FMT = ? ORDER BY CNSFMT");
  q.bind(kEvaluationFormat);
  std::string code;
  // Stopping at the first row of the ordered query gives the lowest code: with "02" and "01"
  // stored, the result is "01". With no row, code stays empty.
  db::each_or_halt(q, [&](const soci::row& r) {
    code = cell(r, 0);
    return false;
  });
  return code;
}

bool format_exists(const std::string& code) {
  const db::Table& fmt = suite::table("FMT");
  db::Record r(fmt);
  // The key field must be in the record before the fetch, which looks the format up by key
  // FMTLLAVE.
  r.set("CNSFMT", text::clip(code));
  db::FileManager file(fmt, r);
  return file.fetched("FMTLLAVE");
}

std::vector<InformationItem> format_items(const std::string& code) {
  db::Query q(database(),
              "SELECT CNSFMTM, DESCRIPCION FROM FMTM WHERE CNSFMT = ? ORDER BY PRIORIDAD, CNSFMTM");
  q.bind(std::string(text::clip(code)));
  std::vector<InformationItem> items;
  db::each_or_halt(q, [&](const soci::row& r) {
    // CNSFMTM breaks ties between equal priorities, so the list keeps a stable order from one
    // reading to the next.
    items.push_back({.PROCESO = 0,
                     .TEXTO = cell(r, 1),
                     .CNSFMT = std::string(text::clip(code)),
                     .CNSFMTM = cell(r, 0)});
    return true;
  });
  return items;
}

// Returns a reference into the globals, so assigning to it changes the format the next report
// request picks up.
std::string& evaluation_format_code() { return suite::glo().FORMATOEV; }

}  // namespace qxev::reports
