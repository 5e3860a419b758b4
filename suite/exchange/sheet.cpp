/*
 * Writes rows out cell by cell, either as semicolon-separated text or as an Excel workbook, behind
 * the one SheetWriter interface. A caller runs begin with the columns, then one text, number or
 * date call per column and end_row for each row, and finish at the end. Both writers count the
 * current column themselves, so a blank cell still needs its call or the rest of the row shifts
 * left. Failures come out as exceptions, the last of them from finish; the destructors report
 * nothing.
 */
#include "suite/exchange/sheet.h"

#include <xlsxwriter.h>

#include <cstdio>
#include <map>
#include <filesystem>
#include <stdexcept>

#include "platform/db/schema.h"
#include "platform/text/dates.h"
#include "suite/exchange/values.h"

namespace suite::exchange {

namespace {

class CsvWriter final : public SheetWriter {
 public:
  explicit CsvWriter(const std::string& path) : path_(path) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) throw std::runtime_error("no se puede crear el archivo " + path);
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
    // The byte-order mark has to come before the headings, since it only counts as the very first
    // bytes of the file.
    std::fputs("\xEF\xBB\xBF", file_);
  }
  // file_ is null once finish has run, so the file is closed once. A failed close here goes
  // unreported.
  ~CsvWriter() override {
    if (file_) std::fclose(file_);
  }

  void begin(const std::vector<SheetColumn>& columns) override {
    kinds_.clear();
    for (const auto& c : columns) {
      kinds_.push_back(c.kind);
      // Headings go through text, so they are guarded and quoted as other text cells are.
      text(c.heading);
    }
    end_row();
  }
  void text(std::string_view value) override {
    separate();
    // The guard comes before the quoting test, so that the test sees what will be written: =A1;B1
    // becomes '=A1;B1 and then goes between quotes.
    const std::string v = guard_formula(value);
    bool quote = v.find_first_of(";\"\r\n") != std::string::npos ||
                 (!v.empty() && (v.front() == ' ' || v.front() == '\t' || v.back() == ' ' ||
                                    v.back() == '\t'));
    if (!quote) {
      std::fwrite(v.data(), 1, v.size(), file_);
      return;
    }
    std::fputc('"', file_);
    for (char c : v) {
      if (c == '"') std::fputc('"', file_);
      std::fputc(c, file_);
    }
    std::fputc('"', file_);
  }
  void number(double value, std::string_view shown) override {
    if (!shown.empty()) {
      shown_value(shown);
      return;
    }
    separate();
    // separate has already counted this cell, so cell_ is at least 1 and the column's kind sits at
    // cell_ - 1. A cell beyond the headings is taken as Real, which keeps its decimals.
    CellKind k = cell_ <= kinds_.size() ? kinds_[cell_ - 1] : CellKind::Real;
    const std::string s =
        format_number(value, k == CellKind::Integer ? platform::db::Type::Long : platform::db::Type::Real);
    std::fwrite(s.data(), 1, s.size(), file_);
  }
  void date(int day_number, std::string_view shown) override {
    if (!shown.empty()) {
      shown_value(shown);
      return;
    }
    separate();
    // Day number 0 gives an empty string, but the separator is already out, so the blank date
    // keeps its place in the row.
    const std::string s = format_date(day_number);
    std::fwrite(s.data(), 1, s.size(), file_);
  }
  void end_row() override {
    std::fputs("\r\n", file_);
    cell_ = 0;
  }
  void finish() override {
    // The error flag is read before fclose ends the stream. fclose flushes the last buffer, so a
    // full disk may show up only in its result.
    bool bad = std::ferror(file_) != 0;
    bad |= std::fclose(file_) != 0;
    // Cleared before the throw, or the destructor would close the file a second time.
    file_ = nullptr;
    if (bad) throw std::runtime_error("no se pudo escribir el archivo " + path_);
  }

 private:
  // Runs once per cell, before its content: the first cell of a row gets no semicolon, and
  // afterwards cell_ is the one-based number of the cell being written.
  void separate() {
    if (cell_++ > 0) std::fputc(';', file_);
  }
  // A value as a list shows it: pictures pad numbers to their width, which a file does not
  // need. A shown number may start with a minus sign; it is a number, not a formula.
  void shown_value(std::string_view shown) {
    while (!shown.empty() && shown.front() == ' ') shown.remove_prefix(1);
    while (!shown.empty() && shown.back() == ' ') shown.remove_suffix(1);
    separate();
    const bool quote = shown.find_first_of(";\"\r\n") != std::string_view::npos;
    if (quote) std::fputc('"', file_);
    for (char c : shown) {
      if (c == '"') std::fputc('"', file_);
      std::fputc(c, file_);
    }
    if (quote) std::fputc('"', file_);
  }
  std::string path_;
  std::FILE* file_ = nullptr;
  std::vector<CellKind> kinds_;
  size_t cell_ = 0;
};

// A worksheet's name has at most 31 characters and none of : \\ / ? * [ ].
std::string sheet_name(const std::string& wanted) {
  std::string name;
  // Counts characters, not bytes. The first byte of a UTF-8 sequence gives its length, so 31
  // letters ñ are all kept although they take 62 bytes, and no letter is cut in half.
  int chars = 0;
  for (size_t i = 0; i < wanted.size() && chars < 31;) {
    size_t len = 1;
    const auto c = static_cast<unsigned char>(wanted[i]);
    if (c >= 0xF0) len = 4;
    else if (c >= 0xE0) len = 3;
    else if (c >= 0xC0) len = 2;
    std::string one = wanted.substr(i, len);
    // A forbidden character becomes a blank, so A/B is named A B.
    if (one.size() == 1 && std::string_view(":\\/?*[]").find(one[0]) != std::string_view::npos) one = " ";
    name += one;
    ++chars;
    i += len;
  }
  while (!name.empty() && (name.back() == ' ' || name.back() == '\'')) name.pop_back();
  while (!name.empty() && (name.front() == ' ' || name.front() == '\'')) name.erase(0, 1);
  // A name such as /// turns into blanks, is trimmed to nothing and ends up as Hoja1.
  return name.empty() ? "Hoja1" : name;
}

class XlsxWriter final : public SheetWriter {
 public:
  XlsxWriter(const std::string& path, const std::string& sheet) : path_(path) {
    tmpdir_ = std::filesystem::path(path).parent_path().string();
    // A bare file name has no parent path; the temporary file then goes to the current directory.
    if (tmpdir_.empty()) tmpdir_ = ".";
    lxw_workbook_options options{};
    // In this mode the library holds only the current row, so rows must be written in ascending
    // order; row_ only ever moves forward.
    options.constant_memory = LXW_TRUE;
    // The worksheet's rows wait in a temporary file next to the workbook, not in memory and
    // not in a /tmp that may live in memory.
    options.tmpdir = tmpdir_.data();
    book_ = workbook_new_opt(path.c_str(), &options);
    if (!book_) throw std::runtime_error("no se puede crear el archivo " + path);
    sheet_ = workbook_add_worksheet(book_, sheet_name(sheet).c_str());
    bold_ = workbook_add_format(book_);
    format_set_bold(bold_);
    date_ = workbook_add_format(book_);
    format_set_num_format(date_, "dd/mm/yyyy");
  }
  // Without a finish the book is closed here to free it. Closing also writes the workbook, so an
  // abandoned export can leave a file behind.
  ~XlsxWriter() override {
    if (book_) workbook_close(book_);
  }

  void begin(const std::vector<SheetColumn>& columns) override {
    for (size_t i = 0; i < columns.size(); ++i) {
      const auto& c = columns[i];
      // The wider of the heading and the data wins: a heading of 6 bytes over a number of width 10
      // gives max(8, 11) = 11. Data widths are capped at 50, so a long text column asks for 51.
      double width = std::max<double>(static_cast<double>(c.heading.size()) + 2,
                                      c.kind == CellKind::Date ? 12 : std::min(c.width, 50) + 1);
      worksheet_set_column(sheet_, static_cast<lxw_col_t>(i), static_cast<lxw_col_t>(i), width,
                           c.kind == CellKind::Date ? date_ : nullptr);
      check(worksheet_write_string(sheet_, 0, static_cast<lxw_col_t>(i), c.heading.c_str(), bold_));
      // One entry per column, null where the default format serves, so that col_ can index
      // formats_ directly.
      formats_.push_back(c.kind == CellKind::Real && c.decimals >= 0 ? decimals_format(c.decimals)
                                                                    : nullptr);
    }
    worksheet_freeze_panes(sheet_, 1, 0);
    // The headings took row 0, so from here row_ is also the number of the data row being written.
    row_ = 1;
  }
  void text(std::string_view value) override {
    // An empty text writes no cell at all, yet col_ still advances.
    if (!value.empty()) {
      const std::string v(value);
      check(worksheet_write_string(sheet_, row_, col_, v.c_str(), nullptr));
    }
    ++col_;
  }
  void number(double value, std::string_view) override {
    lxw_format* f = col_ < formats_.size() ? formats_[col_] : nullptr;
    check(worksheet_write_number(sheet_, row_, col_, value, f));
    ++col_;
  }
  void date(int day_number, std::string_view) override {
    if (day_number > 0) {
      auto ymd = platform::text::civil(day_number);
      lxw_datetime dt{ymd.year, static_cast<uint8_t>(ymd.month), static_cast<uint8_t>(ymd.day), 0, 0, 0};
      check(worksheet_write_datetime(sheet_, row_, col_, &dt, date_));
    }
    ++col_;
  }
  void end_row() override {
    if (static_cast<long>(row_) > kXlsxMaxRows)
      throw std::runtime_error("una hoja de Excel tiene como máximo " + std::to_string(kXlsxMaxRows) +
                               " filas de datos: exporte a CSV");
    ++row_;
    col_ = 0;
  }
  void finish() override {
    // Closing frees the book even when it fails, so book_ is cleared before the error is looked at
    // and the destructor leaves it alone.
    lxw_error e = workbook_close(book_);
    book_ = nullptr;
    if (e != LXW_NO_ERROR) throw std::runtime_error("no se pudo escribir el archivo " + path_);
  }

 private:
  // "#,##0.00" for two decimals: the number shows as the list showed it, and stays a number.
  lxw_format* decimals_format(int decimals) {
    // Columns with the same number of decimals share one format, made on first use. 0 decimals
    // give #,##0 and 3 give #,##0.000.
    auto& f = by_decimals_[decimals];
    if (!f) {
      f = workbook_add_format(book_);
      std::string pattern = "#,##0";
      if (decimals > 0) pattern += "." + std::string(static_cast<size_t>(decimals), '0');
      format_set_num_format(f, pattern.c_str());
    }
    return f;
  }
  void check(lxw_error e) {
    if (e == LXW_NO_ERROR) return;
    throw std::runtime_error("no se pudo escribir el archivo " + path_ + " (" + lxw_strerror(e) + ")");
  }
  std::string path_, tmpdir_;
  lxw_workbook* book_ = nullptr;
  lxw_worksheet* sheet_ = nullptr;
  lxw_format *bold_ = nullptr, *date_ = nullptr;
  std::vector<lxw_format*> formats_;  // of each column's numbers; null for the default
  std::map<int, lxw_format*> by_decimals_;
  lxw_row_t row_ = 0;
  lxw_col_t col_ = 0;
};

}  // namespace

std::unique_ptr<SheetWriter> csv_writer(const std::string& path) {
  return std::make_unique<CsvWriter>(path);
}

std::unique_ptr<SheetWriter> xlsx_writer(const std::string& path, const std::string& sheet) {
  return std::make_unique<XlsxWriter>(path, sheet);
}

void install_list_export() {
  platform::install_sheet_writers(
      [](platform::SheetFormat format, const std::string& path, const std::string& sheet) {
        // Any format other than kXlsx is written as CSV, and the sheet name is then dropped.
        return format == platform::SheetFormat::kXlsx ? xlsx_writer(path, sheet) : csv_writer(path);
      });
}

}  // namespace suite::exchange
