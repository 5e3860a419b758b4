#pragma once
// Export of a table's rows, in the order of its primary key, to CSV or to an Excel workbook,
// read page by page so that memory does not grow with the rows. The headings are the
// dictionary's column names, so that the file imports back as it is.
#include <functional>
#include <string>

#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "suite/exchange/sheet.h"

namespace suite::exchange {

struct ExportOptions {
  Format format = Format::Csv;
  long page_rows = 5000;
  // Rows written so far, and the rows the table had when the export began.
  std::function<void(long rows, long total)> progress;
};

// Writes the table to `path`, which appears only when it is complete (written next to it
// first). Returns the rows written. Throws std::runtime_error with a Spanish reason.
long export_table(platform::db::Database& db, const platform::db::Table& t,
                  const std::string& path, const ExportOptions& options);

}  // namespace suite::exchange
