/*
 * Holds one row as typed fields and keeps each value in the form its column allows. Field values
 * enter through set: text for a numeric column is parsed and passed to the numeric overload, which
 * does the narrowing, so readers and comparisons see values already converted. The column type
 * decides whether a field's text or its number counts. The record only points to its table, so the
 * table must outlive it.
 */
#include "platform/db/record.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "platform/text/text.h"

namespace platform::db {

bool is_text_type(Type t) { return t == Type::Text || t == Type::Memo; }

Record::Record(const Table& table) : table_(&table), values_(table.columns.size()) {}

void Record::clear() {
  for (auto& v : values_) {
    v.text.clear();
    v.number = 0;
  }
}

// Throwing here keeps a -1 from reaching the casts to size_t, which would turn it into a huge
// offset.
int Record::index(const std::string& column) const {
  int i = table_->column_index(column);
  if (i < 0) throw std::logic_error("table " + table_->code + " has no column " + column);
  return i;
}

bool Record::is_text(int i) const {
  return is_text_type(table_->columns[static_cast<size_t>(i)].type);
}

void Record::set(int i, std::string_view value) {
  const Column& c = table_->columns[static_cast<size_t>(i)];
  if (is_text_type(c.type)) {
    values_[static_cast<size_t>(i)].text = text::cut(value, c.width);
  } else {
    // A number given as text: what does not read as a number is zero, as in a numeric field.
    std::string s(text::clip(value));
    char* end = nullptr;
    // strtod reads the longest numeric prefix: "12abc" gives 12, "abc" gives 0.
    double d = s.empty() ? 0 : std::strtod(s.c_str(), &end);
    set(i, d);
  }
}

void Record::set(int i, double value) {
  const Column& c = table_->columns[static_cast<size_t>(i)];
  Value& v = values_[static_cast<size_t>(i)];
  // Must precede the casts below: clamp lets NaN through, and converting NaN to an integer is
  // undefined.
  if (!std::isfinite(value)) value = 0;
  switch (c.type) {
    case Type::Text:
    case Type::Memo:
      v.text = text::cut(text::plain_number(value), c.width);
      return;
    case Type::Real:
      v.number = value;
      return;
    case Type::Long:
    case Type::Date:
    case Type::Time:
      // Saturates, then drops the fraction toward zero: 3e9 becomes 2147483647 and -2.9 becomes
      // -2.
      v.number = static_cast<double>(static_cast<int32_t>(std::trunc(std::clamp(value, -2147483648.0, 2147483647.0))));
      return;
    case Type::Short:
      v.number = static_cast<double>(static_cast<int16_t>(static_cast<int32_t>(std::trunc(std::clamp(value, -32768.0, 32767.0)))));
      return;
    case Type::Byte:
      // Wraps instead of saturating: 300 becomes 44 and -1 becomes 255. The clamp only keeps the
      // int64_t conversion defined.
      v.number = static_cast<double>(static_cast<uint8_t>(static_cast<int64_t>(std::trunc(std::clamp(value, -1e15, 1e15)))));
      return;
  }
}

std::string Record::as_string(int i) const {
  const Value& v = values_[static_cast<size_t>(i)];
  if (is_text(i)) return v.text;
  return text::plain_number(v.number);
}

bool Record::operator==(const Record& other) const {
  return table_ == other.table_ && values_ == other.values_;
}

Record& Record::operator=(const Record& other) {
  // The same code is taken to mean the same column layout; only the values are copied and table_
  // stays.
  if (table_ != other.table_ && table_->code != other.table_->code)
    throw std::logic_error("record of " + other.table_->code + " assigned to " + table_->code);
  values_ = other.values_;
  return *this;
}

}  // namespace platform::db
