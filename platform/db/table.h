#pragma once
// Table access (FileManager): fetch by key, ordered scans of a key within a range, insert,
// update with the changed-by-another-user check, delete. Each thread has its own record
// buffer and access object per table, created on first use and released when the thread ends;
// a callee on the same thread shares them with its caller (that is how a lookup returns its
// choice). Errors of these operations are reported through the table's error reporter and
// returned as an outcome; they never halt.
#include <memory>
#include <string>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/record.h"
#include "platform/db/refusals.h"

namespace platform::db {

enum class Outcome { Done, NotFound, Duplicate, Changed, Refused };

class Query;

class FileManager {
 public:
  FileManager(const Table& table, Record& buffer);

  const Table& table() const { return table_; }
  Record& record() { return buffer_; }
  // The database of the calling thread's session.
  Database& database() const;

  // Reads the row whose key columns equal the buffer's. Found: the buffer holds the row and
  // it is remembered as read. Not found: the buffer is left as it was. Returns Done or
  // NotFound; a refusal by the database is reported and returned as Refused.
  Outcome fetch(const std::string& key);
  bool fetched(const std::string& key) { return fetch(key) == Outcome::Done; }

  // Writes of the buffer. Failures are reported through the table's reporter.
  Outcome insert();
  Outcome update();  // fails as Changed when the row no longer holds what was read
  Outcome remove();  // by primary key
  // Insert that reports nothing on a duplicate key (for callers that retry with a new number).
  Outcome insert_quiet();

  // The row as last read or written through this object (the reference of the changed check).
  const Record& as_read() const { return as_read_; }
  void remember_read() { as_read_ = buffer_; has_read_ = true; }

 private:
  // Reports `message` to the user; the data source's text and the statement go to the log.
  Outcome report(Outcome outcome, const std::string& message, const std::string& source = {},
                 const std::string& statement = {});
  Outcome refused(Write write, const Record& read, const Query& q, const soci::soci_error& e);
  Outcome do_insert(bool quiet);

  const Table& table_;
  Record& buffer_;
  Record as_read_;
  bool has_read_ = false;
};

// Scans a key's order within a range: the first `fixed` components of the key equal the
// buffer's values when the scan starts; the scan starts at the buffer's values of the
// remaining components (or at the start of the range when `from_buffer` is false). Rows are
// read a page at a time by key, so a scan over a big table costs what it returns.
class Scan {
 public:
  Scan(FileManager& file, const std::string& key, int fixed, bool from_buffer = false,
       int page_rows = 200);
  // Next row into the file's buffer (remembered as read); false at the end of the range.
  bool next();

 private:
  void load_page();

  FileManager& file_;
  const Key& key_;
  std::vector<std::string> order_;  // key components then primary key tie-breakers
  int fixed_;
  Record fixed_values_;
  Record position_;
  bool have_position_;
  bool inclusive_;
  int page_rows_;
  std::vector<Record> page_;
  size_t at_ = 0;
  bool exhausted_ = false;
};

// Binds the record's field `i` to the next parameter of `q`.
void bind_field(Query& q, const Record& r, int i);

// This thread's record buffer and access object of a table.
Record& buffer(const Table& table);
FileManager& file(const Table& table);

// Releases every buffer and access object of this thread (they are created again on use).
void release_thread_tables();

}  // namespace platform::db
