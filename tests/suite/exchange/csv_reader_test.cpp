// The CSV reader: encodings, separators, quotes and the line each record starts on.
#include <gtest/gtest.h>

#include <sstream>

#include "suite/exchange/csv_reader.h"

namespace {

using suite::exchange::CsvReader;
using suite::exchange::CsvRecord;

// What one run of the reader leaves behind, copied out so that a test can check it after the
// reader and its stream are gone.
struct Read {
  std::vector<CsvRecord> records;
  std::string fault;
  char separator = 0;
};

// Drains the reader over a string. A false from `next` ends the loop both at the end of the input
// and at a fault, so the fault is asked for afterwards and the tests compare it themselves.
Read read(const std::string& bytes) {
  std::istringstream in(bytes);
  CsvReader reader(in);
  Read r;
  CsvRecord rec;
  while (reader.next(rec)) r.records.push_back(rec);
  r.fault = reader.fault();
  r.separator = reader.separator();
  return r;
}

using Fields = std::vector<std::string>;

TEST(CsvReader, FilesAsSpreadsheetsWriteThem) {
  struct Case {
    const char* name;
    std::string bytes;
    char separator;
    std::vector<std::pair<long, Fields>> records;
  };
  // Some literals are split in two because a hex escape takes every hex digit after it: written in
  // one piece, \xF1 followed by "ez" would swallow the e, and \xBF followed by "A" the A.
  const Case cases[] = {
      {"plain commas, LF", "A,B\n1,2\n", ',', {{1, {"A", "B"}}, {2, {"1", "2"}}}},
      {"UTF-8 BOM, CRLF", "\xEF\xBB\xBF" "A,B\r\nÑu,é\r\n", ',', {{1, {"A", "B"}}, {2, {"Ñu", "é"}}}},
      {"Windows-1252", "A;B\r\nN\xFA\xF1" "ez;\x80\r\n", ';', {{1, {"A", "B"}}, {2, {"Núñez", "€"}}}},
      {"semicolons with commas inside", "A;B\n1,5;x,y\n", ';', {{1, {"A", "B"}}, {2, {"1,5", "x,y"}}}},
      {"quoted separators, quotes and line breaks",
       "A,B\n\"a,b\",\"dijo \"\"sí\"\"\"\n\"uno\r\ndos\n\ntres\",x\nz,w",
       ',',
       {{1, {"A", "B"}}, {2, {"a,b", "dijo \"sí\""}}, {3, {"uno\r\ndos\n\ntres", "x"}}, {7, {"z", "w"}}}},
      {"blank lines skipped, counted", "A,B\n\n  \r\n1,2\n\n", ',', {{1, {"A", "B"}}, {4, {"1", "2"}}}},
      {"empty fields", "A,B,C\n,,\n", ',', {{1, {"A", "B", "C"}}, {2, {"", "", ""}}}},
      {"blanks around unquoted fields, kept inside quotes", "A,B\n  x  ,\"  y \"\n", ',',
       {{1, {"A", "B"}}, {2, {"x", "  y "}}}},
  };
  for (const auto& c : cases) {
    Read r = read(c.bytes);
    EXPECT_EQ(r.fault, "") << c.name;
    EXPECT_EQ(r.separator, c.separator) << c.name;
    // An assertion, because the loop below indexes both vectors with the same counter.
    ASSERT_EQ(r.records.size(), c.records.size()) << c.name;
    for (size_t i = 0; i < c.records.size(); ++i) {
      EXPECT_EQ(r.records[i].line, c.records[i].first) << c.name << " record " << i;
      EXPECT_EQ(r.records[i].fields, c.records[i].second) << c.name << " record " << i;
      EXPECT_EQ(r.records[i].problem, "") << c.name;
    }
  }
}

TEST(CsvReader, TheEncodingIsDecidedByTheFirstLineThatNeedsIt) {
  // A UTF-8 file with one Windows-1252 line: that line is refused, not misread.
  Read r = read("A\nPérez\nN\xFA\xF1" "ez\n");
  // A bad line still yields a record, with its `problem` set; the reading goes on and `fault` is
  // not involved.
  ASSERT_EQ(r.records.size(), 3u);
  EXPECT_EQ(r.records[1].fields, Fields{"Pérez"});
  EXPECT_EQ(r.records[2].problem, "la línea 3 no es texto UTF-8 válido");
  // A Windows-1252 file with one of the bytes the code page leaves undefined.
  r = read("A\n\xF1\n\x81x\n");
  ASSERT_EQ(r.records.size(), 3u);
  EXPECT_EQ(r.records[1].fields, Fields{"ñ"});
  EXPECT_EQ(r.records[2].problem, "la línea 3 tiene caracteres que no existen en Windows-1252");
}

// Unlike a record's `problem`, a fault belongs to the whole reading.
TEST(CsvReader, FaultsThatEndTheReading) {
  Read r = read("A,B\n1,\"abierto\n2,3\n");
  EXPECT_EQ(r.fault, "unas comillas abiertas en la línea 2 no se cierran antes del final del archivo");
  r = read("A,B\n1,\"x\"y\n");
  // `rfind` with position 0 can match only at the start, which makes this a prefix test; the rest
  // of the message is left free.
  EXPECT_EQ(r.fault.rfind("la línea 2 tiene comillas mal puestas", 0), 0u) << r.fault;
  r = read("\xFF\xFE" "A\0,\0");
  EXPECT_EQ(r.fault, "el archivo está en UTF-16: guárdelo como CSV (UTF-8 o delimitado por comas)");
  EXPECT_TRUE(r.records.empty());
}

}  // namespace
