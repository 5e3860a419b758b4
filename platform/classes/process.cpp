/*
 * Walks the rows of a table's view in key order and passes them to a callback through the table's
 * record buffer. Ranges and filters are gathered first by chained calls; run() then evaluates the
 * range values, counts the rows for the progress and reads page after page, each starting from the
 * last row of the one before.
 */
#include "platform/classes/process.h"

#include <stdexcept>

#include "platform/db/table.h"
#include "platform/ui/channel.h"

namespace platform {

namespace {
int column_of(const db::Table& t, const std::string& column) {
  int i = t.column_index(column);
  if (i < 0) throw std::logic_error("table " + t.code + " has no column " + column);
  return i;
}
}  // namespace

ProcessClass::ProcessClass(const db::Table& table, const std::string& key)
    : table_(table), view_(table) {
  view_.set_order(ViewManager::key_order(table, key.empty() ? table.primary() : table.key(key)));
}

ProcessClass& ProcessClass::range(const std::string& column, std::function<Value()> value) {
  ranges_.emplace_back(column_of(table_, column), std::move(value));
  return *this;
}

ProcessClass& ProcessClass::filter(const std::string& column, Compare op,
                                   std::function<Value()> value) {
  view_.add_filter(column_of(table_, column), op, std::move(value));
  return *this;
}

ProcessClass& ProcessClass::text(std::string progress_text) {
  text_ = std::move(progress_text);
  return *this;
}

long ProcessClass::run(const std::function<bool(db::Record&)>& take_record) {
  // The range functions are called afresh on each run, so a repeated run takes their current
  // values.
  std::vector<std::pair<int, Value>> range;
  for (const auto& [column, value] : ranges_) range.emplace_back(column, value());
  view_.set_range(std::move(range));
  const long total = view_.count();
  long done = 0;
  ui::progress(0, text_);
  db::Record& buffer = db::buffer(table_);
  std::vector<db::Record> page = view_.first(page_rows_);
  while (!page.empty()) {
    for (const auto& row : page) {
      buffer = row;
      db::file(table_).remember_read();
      ++done;
      // The refused row is already counted, and the closing 100% is not reported.
      if (!take_record(buffer)) return done;
    }
    ui::progress(total > 0 ? static_cast<int>(done * 100 / total) : 100, text_);
    // A short page is the last one: 1200 rows come as 500, 500 and 200, with progress 41, 83 and
    // 100.
    if (static_cast<int>(page.size()) < page_rows_) break;
    db::Record last = page.back();
    page = view_.after(last, false, page_rows_);
  }
  ui::progress(100, text_);
  return done;
}

}  // namespace platform
