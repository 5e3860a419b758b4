#pragma once
// The sheet writers of the program: CSV and Excel workbooks, cell by cell. Both stream: the
// memory they hold does not grow with the rows. A table export and a list window's export
// write through them.
#include <memory>
#include <string>

#include "platform/classes/list_export.h"

namespace suite::exchange {

using platform::CellKind;
using platform::SheetColumn;
using platform::SheetWriter;

enum class Format { Csv, Xlsx };

// The most rows of data a worksheet holds (below its heading row).
constexpr long kXlsxMaxRows = 1048575;

// CSV as Spanish spreadsheets read it: UTF-8 with a byte-order mark, semicolons, decimal
// commas, dd/mm/yyyy dates, CRLF line ends, quotes where a field needs them; a number or a
// date given with the text it is shown as is written as that text.
std::unique_ptr<SheetWriter> csv_writer(const std::string& path);
// An Excel workbook of one worksheet named `sheet`: bold frozen headings, numbers as numbers
// (with the column's decimals when it has them), dates as dates shown dd/mm/yyyy, texts as
// texts (never formulas).
std::unique_ptr<SheetWriter> xlsx_writer(const std::string& path, const std::string& sheet);

// Installs these writers for the export of list windows.
void install_list_export();

}  // namespace suite::exchange
