/*
 * Turns a CSV stream into records of UTF-8 fields, one per call of next(). When no finished record
 * is waiting, next() has feed_line() read a physical line, settle its encoding and separator, and
 * push it through libcsv. The callbacks collect fields in fields_ and close records into ready_,
 * from which next() hands them out in file order. A record may span several lines, so in_record_
 * and record_start_ carry its state from one line to the next.
 */
#include "suite/exchange/csv_reader.h"

#include <csv.h>

namespace suite::exchange {

namespace {

void field_cb(void* data, size_t size, void* self) {
  static_cast<CsvReader*>(self)->on_field(static_cast<const char*>(data), size);
}
void record_cb(int, void* self) { static_cast<CsvReader*>(self)->on_record(); }

// Only a line feed ends a record; the carriage return before it is a blank, taken off an
// unquoted field and allowed after a closing quote. A quoted line break keeps what the file has.
int is_term(unsigned char c) { return c == CSV_LF; }
int is_space(unsigned char c) { return c == CSV_SPACE || c == CSV_TAB || c == CSV_CR; }

// The separator the line uses more, outside quotes: semicolon or comma.
char detect_separator(const std::string& line) {
  // A doubled quote flips the state twice, so it changes nothing. A tie, or a line with neither
  // character, gives the comma; "a;b,c;d" has two semicolons to one comma and gives the semicolon.
  long commas = 0, semicolons = 0;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == ',') ++commas;
    if (c == ';') ++semicolons;
  }
  return semicolons > commas ? ';' : ',';
}

bool blank_line(const std::string& line) {
  for (char c : line)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

// Windows-1252 0x80..0x9F; 0 marks the undefined bytes.
const char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void put_utf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool ascii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

// The lead byte gives the length and the first bits of cp; each continuation byte adds six more.
// Windows-1252 "año" is 61 F1 6F: F1 announces four bytes, but only two remain counting itself, so
// it fails.
bool valid_utf8(std::string_view s) {
  size_t i = 0, n = s.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len;
    char32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4, cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point are not UTF-8.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
        (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
      return false;
    i += len;
  }
  return true;
}

bool cp1252_to_utf8(std::string_view s, std::string& out) {
  out.clear();
  out.reserve(s.size() + s.size() / 8);
  bool ok = true;
  for (unsigned char c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0xA0) {
      char16_t cp = kCp1252High[c - 0x80];
      if (!cp) {
        ok = false;
        cp = 0xFFFD;
      }
      put_utf8(cp, out);
    } else {
      // From A0 up the code page and Unicode agree, so the byte is the code point: F1 goes out as
      // C3 B1.
      put_utf8(c, out);
    }
  }
  return ok;
}

struct CsvReader::Parser {
  csv_parser p;
};

CsvReader::CsvReader(std::istream& in) : in_(in), parser_(std::make_unique<Parser>()) {
  // Strict mode makes csv_parse stop at a misplaced quote, and the second flag makes csv_fini fail
  // on a quote still open; feed_line() relies on both to find faults.
  csv_init(&parser_->p, CSV_STRICT | CSV_STRICT_FINI);
  csv_set_term_func(&parser_->p, is_term);
  csv_set_space_func(&parser_->p, is_space);
}

CsvReader::~CsvReader() { csv_free(&parser_->p); }

void CsvReader::on_field(const char* data, size_t size) { fields_.emplace_back(data, size); }

// Files the record under the line where it began; clearing in_record_ lets the next line that is
// not blank start a new one.
void CsvReader::on_record() {
  CsvRecord r;
  r.line = record_start_;
  r.fields = std::move(fields_);
  r.problem = std::move(problem_);
  fields_.clear();
  problem_.clear();
  ready_.push_back(std::move(r));
  in_record_ = false;
}

bool CsvReader::decode(std::string& line) {
  // Plain ASCII reads the same in both encodings, so it decides nothing; without a byte-order
  // mark, the first line with a higher byte settles the encoding for the rest of the file.
  if (ascii(line)) return true;
  if (encoding_ == Encoding::Undecided)
    encoding_ = valid_utf8(line) ? Encoding::Utf8 : Encoding::Cp1252;
  if (encoding_ == Encoding::Utf8) return valid_utf8(line);
  std::string out;
  bool ok = cp1252_to_utf8(line, out);
  line = std::move(out);
  return ok;
}

// Reads one line of the file and gives it to the parser; false at the end of the file.
bool CsvReader::feed_line() {
  if (!std::getline(in_, raw_)) {
    // csv_fini closes a last record that has no line feed, so ready_ may gain a record though this
    // returns false; ended_ keeps it from running twice.
    if (!ended_) {
      ended_ = true;
      if (csv_fini(&parser_->p, field_cb, record_cb, this) != 0 && fault_.empty()) {
        fault_line_ = record_start_;
        fault_ = "unas comillas abiertas en la línea " + std::to_string(record_start_) +
                 " no se cierran antes del final del archivo";
      }
    }
    return false;
  }
  bytes_ += raw_.size() + (in_.eof() ? 0 : 1);
  ++line_;
  if (line_ == 1) {
    if (raw_.rfind("\xEF\xBB\xBF", 0) == 0) {
      raw_.erase(0, 3);
      encoding_ = Encoding::Utf8;
    } else if (raw_.rfind("\xFF\xFE", 0) == 0 || raw_.rfind("\xFE\xFF", 0) == 0) {
      fault_line_ = 1;
      fault_ = "el archivo está en UTF-16: guárdelo como CSV (UTF-8 o delimitado por comas)";
      ended_ = true;
      return false;
    }
  }
  if (!in_record_) {
    // libcsv reports no record for a blank line, so starting one here would leave record_start_
    // behind. Inside a quoted field a blank line is data and goes through.
    if (blank_line(raw_)) return true;
    in_record_ = true;
    record_start_ = line_;
  }
  // The line is parsed even so, to keep the records in step; the first problem of a record travels
  // with it.
  if (!decode(raw_) && problem_.empty())
    problem_ = encoding_ == Encoding::Utf8
                   ? "la línea " + std::to_string(line_) + " no es texto UTF-8 válido"
                   : "la línea " + std::to_string(line_) + " tiene caracteres que no existen en Windows-1252";
  if (separator_ == 0) {
    separator_ = detect_separator(raw_);
    csv_set_delim(&parser_->p, static_cast<unsigned char>(separator_));
  }
  if (!in_.eof()) raw_ += '\n';
  size_t done = csv_parse(&parser_->p, raw_.data(), raw_.size(), field_cb, record_cb, this);
  if (done != raw_.size()) {
    fault_line_ = line_;
    fault_ = "la línea " + std::to_string(line_) +
             " tiene comillas mal puestas: un campo entre comillas debe cerrarlas justo antes del "
             "separador, y una comilla dentro del campo se escribe doble";
    ended_ = true;
    return false;
  }
  return true;
}

bool CsvReader::next(CsvRecord& record) {
  while (ready_at_ >= ready_.size()) {
    ready_.clear();
    ready_at_ = 0;
    if (!fault_.empty()) return false;
    // At the end of the file csv_fini may have left a last record, hence the second test.
    if (!feed_line() && ready_.empty()) return false;
  }
  if (!fault_.empty() && ready_at_ >= ready_.size()) return false;
  record = std::move(ready_[ready_at_++]);
  return true;
}

}  // namespace suite::exchange
