#pragma once
// A record buffer: one row of a table in memory, fields in column order. Text fields hold
// clipped text cut to the column's width; numeric fields (long, short, byte, real, date, time)
// hold a number. A cleared record is all blanks and zeros.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/schema.h"

namespace platform::db {

class Record {
 public:
  explicit Record(const Table& table);

  const Table& table() const { return *table_; }
  void clear();

  int index(const std::string& column) const;  // throws for an unknown column

  std::string_view text(int i) const { return values_[static_cast<size_t>(i)].text; }
  std::string_view text(const std::string& column) const { return text(index(column)); }
  double real(int i) const { return values_[static_cast<size_t>(i)].number; }
  double real(const std::string& column) const { return real(index(column)); }
  int64_t integer(int i) const { return static_cast<int64_t>(values_[static_cast<size_t>(i)].number); }
  int64_t integer(const std::string& column) const { return integer(index(column)); }
  int date(const std::string& column) const { return static_cast<int>(integer(column)); }

  // Text for text columns; numbers are converted to the column's type (a long keeps the
  // integer part, a byte wraps to 0..255 as the type does).
  void set(int i, std::string_view value);
  void set(const std::string& column, std::string_view value) { set(index(column), value); }
  void set(const std::string& column, const char* value) { set(index(column), std::string_view(value)); }
  void set(int i, double value);
  void set(const std::string& column, double value) { set(index(column), value); }
  void set(const std::string& column, int value) { set(index(column), static_cast<double>(value)); }
  void set(const std::string& column, int64_t value) { set(index(column), static_cast<double>(value)); }

  bool is_text(int i) const;

  // The field as a display-neutral text: the text, or the number in plain decimal form.
  std::string as_string(int i) const;

  bool operator==(const Record& other) const;
  bool operator!=(const Record& other) const { return !(*this == other); }

  Record& operator=(const Record& other);
  Record(const Record&) = default;

 private:
  struct Value {
    std::string text;
    double number = 0;
    bool operator==(const Value&) const = default;
  };
  const Table* table_;
  std::vector<Value> values_;
};

bool is_text_type(Type t);

}  // namespace platform::db
