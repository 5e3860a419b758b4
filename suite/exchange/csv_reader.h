#pragma once
// Records of a CSV file as spreadsheets write it: UTF-8 with or without a byte-order mark, or
// Windows-1252; fields separated by commas or semicolons (whichever the first line uses more);
// fields in double quotes may hold separators, doubled quotes and line breaks. The parsing
// itself is libcsv's; this reader adds the encodings, the separator and line numbers.
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace suite::exchange {

struct CsvRecord {
  long line = 0;  // the line of the file where the record starts (the first line is 1)
  std::vector<std::string> fields;  // UTF-8
  std::string problem;              // non-empty when the record's text cannot be read
};

class CsvReader {
 public:
  explicit CsvReader(std::istream& in);
  ~CsvReader();
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;

  // The next record; false at the end of the file or after a fault that ends the reading
  // (see fault()).
  bool next(CsvRecord& record);

  // Set when the file cannot be read on: the line and the reason in Spanish.
  const std::string& fault() const { return fault_; }
  long fault_line() const { return fault_line_; }

  char separator() const { return separator_; }
  uint64_t bytes_read() const { return bytes_; }

  // Internal: the parser's callbacks.
  void on_field(const char* data, size_t size);
  void on_record();

 private:
  enum class Encoding { Undecided, Utf8, Cp1252 };
  bool feed_line();
  bool decode(std::string& line);

  struct Parser;
  std::istream& in_;
  std::unique_ptr<Parser> parser_;
  Encoding encoding_ = Encoding::Undecided;
  char separator_ = 0;
  long line_ = 0, record_start_ = 0;
  bool in_record_ = false, ended_ = false;
  uint64_t bytes_ = 0;
  std::string raw_, problem_;
  std::vector<std::string> fields_;
  std::vector<CsvRecord> ready_;
  size_t ready_at_ = 0;
  std::string fault_;
  long fault_line_ = 0;
};

// True when the text is well-formed UTF-8.
bool valid_utf8(std::string_view s);
// Windows-1252 text as UTF-8; false when it holds one of the five bytes the code page leaves
// undefined.
bool cp1252_to_utf8(std::string_view s, std::string& out);

}  // namespace suite::exchange
