#pragma once
// Rows written in bulk as a calculation produces them, one value at a time, without building
// columns of values first. How they travel is the back end's: SQLite steps one prepared
// statement with the values bound where they lie; PostgreSQL sends them with COPY, numbers in
// their shortest exact text, and joins them to the table in one statement.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/schema.h"

namespace soci {
class session;
}  // namespace soci

namespace platform::db {

class RowSink {
 public:
  virtual ~RowSink() = default;
  // The next value of the current row, in the order of the sink's columns. A text must stay
  // valid until end_row().
  virtual void text(std::string_view value) = 0;
  virtual void number(double value) = 0;
  virtual void end_row() = 0;
  // Writes whatever is still held and returns the number of rows loaded or changed. A refusal
  // throws soci::soci_error, here or at any row before.
  virtual long finish() = 0;
};

// A temporary table of the connection: the given columns, typed as the table's own, with an
// optional primary key over its first `key_columns` columns.
struct TempTable {
  std::string name;
  std::vector<const Column*> columns;
  size_t key_columns = 0;
};

}  // namespace platform::db
