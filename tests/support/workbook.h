#pragma once
// A workbook read back by an independent reader, Debian's python3-openpyxl, so that tests see
// what a spreadsheet sees: each worksheet's title and rows, every cell with its type.
#include <string>
#include <vector>

namespace qxtest {

struct Worksheet {
  std::string title;
  // Rows from the first (the headings), cells as "text:...", "number:2.5", "number:2.5 #,##0.00"
  // (with its number format when it has one), "date:2024-03-15", or "" for an empty cell.
  std::vector<std::vector<std::string>> rows;
};

// The first worksheet of the workbook at `path`; throws std::runtime_error when the reader
// cannot read it.
Worksheet read_workbook(const std::string& path);

}  // namespace qxtest
