#pragma once
// The batch process (ProcessClass): every row of a data view in its order, handed one at a
// time in this thread's record buffer of the table, with the progress told to whoever watches
// the thread (platform::ui::progress). Rows are read a page at a time by key, so a process
// over a big table holds only a page in memory. The process opens no transaction: a caller
// whose work must happen wholly or not at all wraps the run in one.
#include <functional>
#include <string>

#include "platform/classes/view.h"
#include "platform/db/record.h"

namespace platform {

class ProcessClass {
 public:
  // The rows of `table` in the order of `key` (its primary key when empty).
  explicit ProcessClass(const db::Table& table, const std::string& key = {});

  ProcessClass& range(const std::string& column, std::function<Value()> value);
  ProcessClass& filter(const std::string& column, Compare op, std::function<Value()> value);
  // The text the progress shows; "Procesando" when none is given.
  ProcessClass& text(std::string progress_text);

  // Hands every row to `take_record` until it returns false; returns the rows handed.
  long run(const std::function<bool(db::Record&)>& take_record);

  ViewManager& view() { return view_; }

 private:
  const db::Table& table_;
  ViewManager view_;
  std::vector<std::pair<int, std::function<Value()>>> ranges_;
  std::string text_ = "Procesando";
  int page_rows_ = 500;
};

}  // namespace platform
