/*
 * Chooses which evaluations the report covers and words the range for its header. One ordered
 * query gives the pairs, and the printing relies on that order to start pages and cut chunks.
 */
#include "qxev/reports/report_selection.h"

#include "platform/db/rejected.h"
#include "platform/db/statement.h"
#include "platform/db/table.h"
#include "platform/text/picture.h"
#include "platform/text/text.h"
#include "suite/dictionary/dictionary.h"

namespace qxev::reports {

namespace db = platform::db;
namespace text = platform::text;

std::vector<QheveEntry> select_evaluations(const ReportRange& range) {
  std::string sql =
      "SELECT HEVE.EMPLEADO, HEVE.CNSHEV FROM HEVE JOIN HEV ON HEVE.CNSHEV = HEV.CNSHEV "
      "WHERE HEV.CNSHEV BETWEEN ? AND ?";
  // The date condition and its two bound values depend on the same flag; they must be added
  // together, and after the codes, to keep the question marks and values in step.
  if (range.dates) sql += " AND HEV.FIV BETWEEN ? AND ?";
  // Employee comes first so that each one's evaluations are adjacent; the duplicate check below
  // compares only with the last entry and depends on this too.
  sql += " ORDER BY HEVE.EMPLEADO, HEV.CNSHEV, HEV.FIV";
  db::Query q(db::file(suite::table("HEVE")).database(), sql);
  q.bind(std::string(text::clip(range.from))).bind(std::string(text::clip(range.to)));
  if (range.dates) q.bind(db::DateValue{range.start}).bind(db::DateValue{range.end});
  std::vector<QheveEntry> entries;
  db::each_or_halt(q, [&](const soci::row& r) {
    QheveEntry e{std::string(text::clip(db::row_text(r, 0))),
                 std::string(text::clip(db::row_text(r, 1))), {}};
    // The pairs are the table's key, so each comes once; the check keeps the list a set
    // whatever the join gives.
    if (entries.empty() || entries.back().EMPLEADO != e.EMPLEADO ||
        entries.back().CNSHEV != e.CNSHEV)
      entries.push_back(std::move(e));
    return true;
  });
  return entries;
}

std::string report_date(int day) {
  // Zero and negative day numbers count as no date and give an empty string.
  return day > 0 ? text::format(text::Picture::parse("@d6"), day) : std::string();
}

std::string range_line(const ReportRange& range) {
  std::string line = "Evaluaciones Del " + std::string(text::clip(range.from)) + " Al " +
                     std::string(text::clip(range.to));
  if (range.dates) line += " Del " + report_date(range.start) + " Al " + report_date(range.end);
  return line;
}

}  // namespace qxev::reports
