#pragma once
// Rows read in bulk straight from the back end's own buffers, for the long reads of a
// calculation: no value is copied into the database library's objects on the way, so a row
// costs what the caller keeps of it. A statement is run again and again with new values, and
// each run's rows are read one at a time.
#include <string>
#include <string_view>
#include <vector>

namespace platform::db {

class RowSource {
 public:
  virtual ~RowSource() = default;
  // Runs the statement with these values, one for each "?" in order; the rows follow with
  // next(). A refusal throws soci::soci_error.
  virtual void run(const std::vector<std::string_view>& values) = 0;
  // The next row; false after the last, when the statement lets go of what it read.
  virtual bool next() = 0;
  // The current row's value in `column` (from 0); valid until next(). A null is an empty
  // text and the number 0.
  virtual std::string_view text(int column) const = 0;
  virtual double number(int column) const = 0;
};

}  // namespace platform::db
