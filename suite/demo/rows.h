#pragma once
// Rows gathered in memory and written with the dialect's bulk insert: on PostgreSQL one
// round trip per batch instead of one per row, which is what makes a company of tens of
// thousands of employees, or an evaluation of a million result lines, a matter of seconds.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/dialect.h"
#include "platform/db/schema.h"

namespace suite::demo {

// A day number for a date column; 0 for no date.
struct Day {
  int number = 0;
};

// One value of a row: text for text columns, a number for numeric ones, a Day for dates.
struct Value {
  enum class Kind { Text, Number, Date };
  Value(const char* s) : kind(Kind::Text), text(s) {}
  Value(std::string s) : kind(Kind::Text), text(std::move(s)) {}
  Value(std::string_view s) : kind(Kind::Text), text(s) {}
  Value(int n) : kind(Kind::Number), number(n) {}
  Value(long n) : kind(Kind::Number), number(static_cast<double>(n)) {}
  Value(double n) : kind(Kind::Number), number(n) {}
  Value(Day d) : kind(Kind::Date), number(d.number) {}
  Kind kind;
  std::string text;
  double number = 0;
};

// The rows of one table, for the named columns only (the others take their defaults). Rows
// are written every `batch` rows and by finish(); a refusal halts the session, and the
// caller's transaction takes everything back.
class BulkRows {
 public:
  BulkRows(platform::db::Database& db, const platform::db::Table& table,
           const std::vector<std::string>& columns, size_t batch = 20000);

  // One row: one value per column, in the order the columns were named. A value of the wrong
  // kind for its column, or a wrong count, is a programming error (std::logic_error).
  void add(std::initializer_list<Value> values) {
    add(std::span<const Value>(values.begin(), values.size()));
  }
  void add(const std::vector<Value>& values) { add(std::span<const Value>(values)); }
  void add(std::span<const Value> values);

  // Writes what is still in memory; returns every row written by this object.
  long finish();

  const platform::db::Table& table() const { return table_; }

 private:
  void flush();

  platform::db::Database& db_;
  const platform::db::Table& table_;
  std::vector<platform::db::BulkColumn> columns_;
  size_t batch_;
  size_t pending_ = 0;
  long written_ = 0;
};

}  // namespace suite::demo
