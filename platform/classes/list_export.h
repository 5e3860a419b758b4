#pragma once
// The export of a list's rows to a file the user takes away: an Excel workbook or a CSV file.
// A list writes its rows cell by cell to a sheet writer, which streams them to the file, so
// that memory does not grow with the rows. The writers themselves (libxlsxwriter, CSV as
// Spanish spreadsheets read it) belong to the program, which installs them once; a program
// that installs none offers no export.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class SheetFormat { kCsv, kXlsx };

enum class CellKind { Text, Integer, Real, Date };

struct SheetColumn {
  std::string heading;
  CellKind kind = CellKind::Text;
  int width = 0;      // characters the column is made wide enough for (0: the heading's)
  int decimals = -1;  // of a Real column shown with a fixed number of decimals; -1 as it comes
};

class SheetWriter {
 public:
  virtual ~SheetWriter() = default;
  // The headings; called once, first.
  virtual void begin(const std::vector<SheetColumn>& columns) = 0;
  // The cells of one row, left to right, then end_row(). A number or a date comes with the
  // text it is shown as, which a CSV file holds; a workbook holds the value itself. An empty
  // `shown` leaves the writer to write the value its own way.
  virtual void text(std::string_view value) = 0;
  virtual void number(double value, std::string_view shown = {}) = 0;
  virtual void date(int day_number, std::string_view shown = {}) = 0;  // 0: no date
  virtual void end_row() = 0;
  // Completes the file; nothing of it is valid before. Throws std::runtime_error with a Spanish
  // reason when the file cannot be written.
  virtual void finish() = 0;
};

// Makes the writer of a new file at `path`; `sheet` names a workbook's worksheet.
using SheetWriterFactory = std::function<std::unique_ptr<SheetWriter>(
    SheetFormat format, const std::string& path, const std::string& sheet)>;

void install_sheet_writers(SheetWriterFactory factory);
// The installed factory; empty when none was installed.
const SheetWriterFactory& sheet_writers();

// The folder this process writes exported lists into (made on first use, for the process's
// user only), and its removal with every file in it, when the program ends.
std::string list_export_folder();
void remove_list_exports();

// "xlsx" or "csv", as the export event names them.
std::string_view sheet_format_name(SheetFormat format);
bool sheet_format_of(std::string_view name, SheetFormat& format);

}  // namespace platform
