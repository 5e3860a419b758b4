/*
 * Writes a table to a CSV or Excel file page by page. The row count comes first, to refuse a table
 * too long for a sheet before any file exists and to give the progress its total. write_table()
 * then declares the columns to the SheetWriter and feeds it cells and row ends, carrying the last
 * key of each page into the next query. The output goes to a partial file that takes the final
 * name only after finish(); on an exception it is removed.
 */
#include "suite/exchange/export.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "platform/db/record.h"
#include "platform/db/statement.h"
#include "platform/text/dates.h"

namespace suite::exchange {

using platform::db::Column;
using platform::db::Query;
using platform::db::Table;
using platform::db::Type;

namespace {

CellKind kind_of(Type t) {
  switch (t) {
    case Type::Text:
    case Type::Memo:
      return CellKind::Text;
    case Type::Real:
      return CellKind::Real;
    case Type::Date:
      return CellKind::Date;
    default:
      // Types without a case of their own, Time among them, go out as integers.
      return CellKind::Integer;
  }
}

// The last key of a page, bound as the lower bound of the next one.
struct KeyValue {
  // Only the member that fits the key column's type is set and bound.
  std::string text;
  double number = 0;
  int day = 0;
};

long count_rows(platform::db::Database& db, const Table& t) {
  long n = 0;
  Query(db, "SELECT COUNT(*) FROM " + t.code).each([&](const soci::row& row) {
    n = static_cast<long>(platform::db::row_number(row, 0));
    return false;
  });
  return n;
}

void write_table(platform::db::Database& db, const Table& t, SheetWriter& w,
                 const ExportOptions& o, long total, long& written) {
  std::vector<SheetColumn> columns;
  for (const auto& c : t.columns) columns.push_back({c.name, kind_of(c.type), c.width});
  w.begin(columns);

  const auto& key = t.primary().columns;
  std::vector<size_t> key_at;
  // For a key of A and B these become "A, B" and "?, ?", so the next page asks for (A, B) > (?,
  // ?).
  std::string order, tuple, marks;
  for (const auto& k : key) {
    key_at.push_back(static_cast<size_t>(t.column_index(k)));
    order += (order.empty() ? "" : ", ") + k;
    marks += marks.empty() ? "?" : ", ?";
  }
  const std::string select = "SELECT " + platform::db::select_list(t) + " FROM " + t.code;
  const std::string limit = " ORDER BY " + order + " LIMIT " + std::to_string(o.page_rows);
  // Pages follow the key (a row value comparison on both back ends), so each page is one short
  // query whatever the table's size, and the back end never holds more than a page for us.
  const std::string next_page = select + " WHERE (" + order + ") > (" + marks + ")" + limit;
  std::vector<KeyValue> last(key.size());
  bool first = true;
  for (;;) {
    Query q(db, first ? select + limit : next_page);
    if (!first)
      for (size_t i = 0; i < key.size(); ++i) {
        const Column& c = t.columns[key_at[i]];
        if (platform::db::is_text_type(c.type))
          q.bind(last[i].text);
        else if (c.type == Type::Date)
          q.bind(platform::db::DateValue{last[i].day});
        else if (c.type == Type::Real)
          q.bind(last[i].number);
        else
          q.bind_integer(static_cast<long long>(last[i].number));
      }
    long page = 0;
    q.each([&](const soci::row& row) {
      // Position i serves both the row and t.columns, so select_list() has to keep the table's
      // column order.
      for (size_t i = 0; i < t.columns.size(); ++i) {
        const Column& c = t.columns[i];
        if (platform::db::is_text_type(c.type))
          w.text(platform::db::row_text(row, i));
        else if (c.type == Type::Date)
          w.date(platform::db::row_date(row, i));
        else
          w.number(platform::db::row_number(row, i));
      }
      w.end_row();
      // Each row overwrites the key, so after the page last holds that of its final row.
      for (size_t i = 0; i < key.size(); ++i) {
        const Column& c = t.columns[key_at[i]];
        if (platform::db::is_text_type(c.type))
          last[i].text = platform::db::row_text(row, key_at[i]);
        else if (c.type == Type::Date)
          last[i].day = platform::db::row_date(row, key_at[i]);
        else
          last[i].number = platform::db::row_number(row, key_at[i]);
      }
      ++page;
      return true;
    });
    written += page;
    if (o.progress) o.progress(written, total);
    // A short page is the last. With 5000 rows a page, a table of 10000 takes a third query that
    // returns nothing; page_rows must be at least 1 for the loop to end.
    if (page < o.page_rows) break;
    first = false;
  }
}

}  // namespace

long export_table(platform::db::Database& db, const Table& t, const std::string& path,
                  const ExportOptions& o) {
  const long total = count_rows(db, t);
  if (o.format == Format::Xlsx && total > kXlsxMaxRows)
    throw std::runtime_error("la tabla " + t.code + " tiene " + std::to_string(total) +
                             " filas y una hoja de Excel como máximo " +
                             std::to_string(kXlsxMaxRows) + ": exporte a CSV");
  const std::filesystem::path target(path);
  std::filesystem::path partial = target;
  // The same directory keeps the rename within one file system, and the process id keeps two
  // processes exporting to one path apart.
  partial += ".parcial-" + std::to_string(getpid());
  if (o.format == Format::Xlsx) partial += ".xlsx";
  long written = 0;
  try {
    std::unique_ptr<SheetWriter> w =
        o.format == Format::Xlsx ? xlsx_writer(partial.string(), t.code) : csv_writer(partial.string());
    write_table(db, t, *w, o, total, written);
    w->finish();
    std::filesystem::rename(partial, target);
  } catch (...) {
    std::error_code ec;
    // The error_code form does not throw, so the first exception is the one that reaches the
    // caller.
    std::filesystem::remove(partial, ec);
    throw;
  }
  return written;
}

}  // namespace suite::exchange
