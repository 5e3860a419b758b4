/*
 * Splits rows into one array per column and passes them to the dialect's bulk insert a batch at a
 * time. add() checks each value against its column's type and stores it; once a batch is full,
 * flush() writes the arrays and empties them, so memory holds about one batch. Callers must end
 * with finish(), because destroying the object writes nothing that is still pending.
 */
#include "suite/demo/rows.h"

#include <soci/soci.h>

#include <stdexcept>

#include "platform/db/record.h"
#include "platform/db/rejected.h"
#include "platform/text/dates.h"

namespace suite::demo {

using platform::db::Type;

namespace {
bool holds_text(Type t) { return platform::db::is_text_type(t) || t == Type::Date; }
}  // namespace

BulkRows::BulkRows(platform::db::Database& db, const platform::db::Table& table,
                   const std::vector<std::string>& columns, size_t batch)
    : db_(db), table_(table), batch_(batch == 0 ? 1 : batch) {
  for (const auto& name : columns) {
    platform::db::BulkColumn c;
    // Points into the caller's table, which must outlive this object.
    c.column = &table.column(name);
    columns_.push_back(std::move(c));
  }
}

void BulkRows::add(std::span<const Value> values) {
  if (values.size() != columns_.size())
    throw std::logic_error("BulkRows " + table_.code + ": " + std::to_string(values.size()) +
                           " values for " + std::to_string(columns_.size()) + " columns");
  size_t i = 0;
  for (const Value& v : values) {
    auto& c = columns_[i++];
    Type t = c.column->type;
    bool ok = t == Type::Date                 ? v.kind == Value::Kind::Date
              : platform::db::is_text_type(t) ? v.kind == Value::Kind::Text
                                              : v.kind == Value::Kind::Number;
    if (!ok)
      throw std::logic_error("BulkRows: wrong kind of value for " + table_.code + "." +
                             c.column->name);
    // Tested before holds_text, which is also true for dates and would store the Day's empty text.
    if (t == Type::Date)
      c.texts.push_back(platform::text::iso_date(static_cast<int>(v.number)));
    else if (holds_text(t))
      c.texts.push_back(v.text);
    else
      c.numbers.push_back(v.number);
  }
  if (++pending_ >= batch_) flush();
}

void BulkRows::flush() {
  if (pending_ == 0) return;
  try {
    written_ += db_.dialect().bulk_insert(db_.sql(), table_, columns_);
  } catch (const soci::soci_error& e) {
    std::string names;
    for (const auto& c : columns_) names += (names.empty() ? "" : ", ") + c.column->name;
    platform::db::halt_rejected_table(platform::db::refusal_error_text(e), table_.code,
                                      "INSERT INTO " + table_.code + " (" + names + ")",
                                      platform::db::refusal_source_text(db_, e));
  }
  // Without this the next batch would insert these rows again.
  for (auto& c : columns_) {
    c.texts.clear();
    c.numbers.clear();
  }
  pending_ = 0;
}

long BulkRows::finish() {
  flush();
  return written_;
}

}  // namespace suite::demo
