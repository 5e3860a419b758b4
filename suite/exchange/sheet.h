#pragma once
// Writers of a sheet of rows, cell by cell, to CSV or to an Excel workbook. Both stream: the
// memory they hold does not grow with the rows. A table export and a list window's export
// write through them.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace suite::exchange {

enum class Format { Csv, Xlsx };

enum class CellKind { Text, Integer, Real, Date };

struct SheetColumn {
  std::string heading;
  CellKind kind = CellKind::Text;
  int width = 0;  // characters the column is made wide enough for (0: the heading's)
};

class SheetWriter {
 public:
  virtual ~SheetWriter() = default;
  // The headings; called once, first.
  virtual void begin(const std::vector<SheetColumn>& columns) = 0;
  // The cells of one row, left to right, then end_row().
  virtual void text(std::string_view value) = 0;
  virtual void number(double value) = 0;
  virtual void date(int day_number) = 0;  // 0: no date (an empty cell)
  virtual void end_row() = 0;
  // Completes the file; nothing of it is valid before. Throws std::runtime_error with a Spanish
  // reason when the file cannot be written.
  virtual void finish() = 0;
};

// The most rows of data a worksheet holds (below its heading row).
constexpr long kXlsxMaxRows = 1048575;

// CSV as Spanish spreadsheets read it: UTF-8 with a byte-order mark, semicolons, decimal
// commas, dd/mm/yyyy dates, CRLF line ends, quotes where a field needs them.
std::unique_ptr<SheetWriter> csv_writer(const std::string& path);
// An Excel workbook of one worksheet named `sheet`: bold frozen headings, numbers as numbers,
// dates as dates shown dd/mm/yyyy, texts as texts (never formulas).
std::unique_ptr<SheetWriter> xlsx_writer(const std::string& path, const std::string& sheet);

}  // namespace suite::exchange
