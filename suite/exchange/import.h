#pragma once
// Import of a table's rows from a CSV file: every row is checked against the dictionary
// before anything is written, and the whole file goes in one transaction, or nothing does.
#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/schema.h"

namespace suite::exchange {

enum class Mode {
  Insert,   // every row is new; a key that exists already is a bad row
  Upsert,   // rows whose key exists are updated (the file's columns only), the rest inserted
  Replace,  // the table is emptied first, in the same transaction
};

struct ImportProgress {
  long rows = 0;         // rows read so far
  uint64_t bytes = 0;    // bytes of the file read so far
};

struct ImportOptions {
  Mode mode = Mode::Insert;
  bool dry_run = false;      // check everything, write nothing
  size_t max_problems = 100;  // problems listed; the rest are only counted
  size_t batch_rows = 10000;  // rows per bulk statement
  std::function<void(const ImportProgress&)> progress;
  // Where the data source's own texts go (the server's log): never shown to users.
  std::function<void(const std::string&)> log;
};

// A bad row or a bad file: the line of the file (0 when the file as a whole), the column (may
// be blank) and the reason, in Spanish.
struct Problem {
  long line = 0;
  std::string column;
  std::string reason;
  std::string text() const;  // "línea 7, columna FECHAINGRESO: ..."
};

struct ImportResult {
  long rows = 0;  // data rows of the file (the header and blank lines not counted)
  long inserted = 0, updated = 0, deleted = 0;
  std::vector<Problem> problems;  // up to max_problems
  long more_problems = 0;          // problems not listed
  bool written = false;            // true when the rows were committed
  bool ok() const { return problems.empty(); }
};

// Reads `in` as the CSV file of table `t` and writes its rows as `options` say. A file with any
// problem writes nothing.
ImportResult import_csv(platform::db::Database& db, const platform::db::Table& t,
                        std::istream& in, const ImportOptions& options);

}  // namespace suite::exchange
