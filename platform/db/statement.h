#pragma once
// Statements with bound values only: the SQL text is fixed by the program and every value
// travels as a parameter. Values are marked "?" in the text and bound in order.
#include <soci/soci.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/record.h"

namespace platform::db {

// "?" marks become `prefix` and their number: ":p1", ":p2", ... (both back ends take named
// marks through the database library, bound in order), or "$1", "$2", ... for libpq itself.
// Marks inside quoted literals are left alone.
std::string number_marks(const std::string& text, const char* prefix = ":p");

// A NULL-able date value for binding: a day number, 0 for no date.
struct DateValue {
  int day = 0;
};

// A value that no column can hold: a text with a control character (platform/text/text.h).
// One back end would keep a NUL inside a key and the other cut the text short at it without
// a word; the other control characters are refused alike, since no screen shows them and no
// report prints them. Refused before anything is sent.
class ValueRefused : public soci::soci_error {
 public:
  explicit ValueRefused(long code);
  error_category get_error_category() const override { return constraint_violation; }
  long code() const { return code_; }

 private:
  long code_;
};

class Query {
 public:
  Query(Database& db, std::string text);

  Query& bind(std::string value);
  Query& bind(const char* value) { return bind(std::string(value)); }
  Query& bind(double value);
  Query& bind(int value) { return bind_integer(value); }
  Query& bind(long long value) { return bind_integer(value); }
  Query& bind_integer(long long value);
  Query& bind(DateValue value);

  // Runs a statement that returns no rows; returns the number of rows it changed. A refusal
  // throws soci::soci_error (ValueRefused for a value that cannot be sent): callers decide
  // between reporting and halting.
  long execute();

  // Runs a query and hands each row to `on_row`; stops early when it returns false.
  void each(const std::function<bool(const soci::row&)>& on_row);

  const std::string& text() const { return text_; }
  Database& database() { return db_; }

 private:
  void bind_all(soci::statement& st);
  void refuse_bad_values() const;

  Database& db_;
  std::string text_;
  enum class Kind { Text, Real, Integer, Date };
  struct Param {
    Kind kind;
    size_t index;
  };
  std::vector<Param> params_;
  std::deque<std::string> texts_;
  std::deque<double> reals_;
  std::deque<long long> integers_;
  std::deque<soci::indicator> indicators_;
  long refused_code_ = -1;  // the first control character met in a text parameter
};

// Values of a row as the record buffer keeps them: text, or a number (day number for dates).
std::string row_text(const soci::row& row, size_t i);
double row_number(const soci::row& row, size_t i);
int row_date(const soci::row& row, size_t i);

// Loads the record's columns from a row whose columns are the table's columns in order.
void load_record(Record& record, const soci::row& row);

// The table's column names, "A, B, C".
std::string select_list(const Table& t);

}  // namespace platform::db
