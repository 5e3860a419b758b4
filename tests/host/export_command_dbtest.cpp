// qxev export: a company's tables go out and come back into an empty database unchanged, and
// a workbook reads back in an independent reader with real numbers and dates.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/db/statement.h"
#include "platform/text/dates.h"
#include "suite/demo/demo.h"
#include "suite/dictionary/dictionary.h"
#include "suite/exchange/tables.h"
#include "tests/support/program.h"
#include "tests/support/testdb.h"

// Checks the export command by reading its files back in two ways. CSV files go through the import
// command into a second database, and dump() turns a table on each side into one text, so that a
// single comparison covers every row and column. Workbooks go through a small Python script that
// prints each cell with its type, and the test compares those lines. The files lie in a scratch
// folder that each test gets anew, and python() passes the environment declared here on to its
// child process.
extern char** environ;

namespace {

using platform::db::Query;

// Gives the whole table as text, one line per row with cells split by "|". Sorting by the full
// primary key makes the text independent of the order in which rows were inserted.
std::string dump(platform::db::Database& db, const platform::db::Table& t) {
  std::string order;
  for (const auto& k : t.primary().columns) order += (order.empty() ? "" : ", ") + k;
  std::string out;
  Query(db, "SELECT " + platform::db::select_list(t) + " FROM " + t.code + " ORDER BY " + order)
      .each([&](const soci::row& row) {
        for (size_t i = 0; i < row.size(); ++i) out += (i ? "|" : "") + platform::db::row_text(row, i);
        out += '\n';
        return true;
      });
  return out;
}

std::string read_file(const std::string& path) {
  // Binary mode keeps the byte order mark and line breaks as written. A file that cannot be opened
  // gives an empty string.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ExportCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // An array rather than a pointer to the literal, since mkdtemp changes the name in place.
    char dir[] = "/tmp/qxev-export-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

TEST_F(ExportCommand, ExportEditImportRoundTripsIntoAnEmptyDatabase) {
  qxtest::TestDatabase source;
  suite::demo::Options o;
  o.employees = 40;
  suite::demo::fill(source.db(), o);
  // Texts that a careless export would lose: separators, quotes, line breaks, leading blanks,
  // a formula-looking text, letters outside ASCII, a value with many decimals.
  Query(source.db(), "UPDATE EMP SET DIRECCION = ?, NOMBRES = ?, TELEFONO = ? WHERE EMPLEADO = "
                     "(SELECT MIN(EMPLEADO) FROM EMP)")
      .bind("  Calle \"8\"; 4,5\nPiso")
      .bind("Ñandú Ü")
      .bind("=1+2")
      .execute();
  // Two thirds has no finite decimal form, so the dumps agree only if the file carries enough
  // digits.
  Query(source.db(), "UPDATE OHA SET PESO = ? WHERE OFICIO = (SELECT MIN(OFICIO) FROM OHA)")
      .bind(2.0 / 3.0)
      .execute();

  // One target takes all the tables in the order of the list, so each import finds the earlier
  // tables already filled.
  qxtest::TestDatabase target;
  long tables = 0;
  for (const auto& code : suite::exchange::importable_tables()) {
    const auto& t = suite::table(code);
    const std::string path = dir_ + "/" + code + ".csv";
    auto r = qxtest::run_qxev({"export", code, "--db", source.url(), "--out", path});
    ASSERT_EQ(r.rc, 0) << code << ": " << r.err;
    auto i = qxtest::run_qxev({"import", code, path, "--db", target.url()});
    ASSERT_EQ(i.rc, 0) << code << ": " << i.err;
    EXPECT_EQ(dump(target.db(), t), dump(source.db(), t)) << code;
    // Adds 1 for a table with rows. Two empty tables would compare equal too, so the count below
    // proves that real data made the trip.
    tables += source.scalar("SELECT COUNT(*) FROM " + code) > 0;
  }
  EXPECT_GE(tables, 15);  // the demo company fills most of them

  // An edit in the exported file (as a spreadsheet saves it again) comes back as an update.
  std::string csv = read_file(dir_ + "/EMP.csv");
  const std::string name = "Ñandú Ü";
  size_t at = csv.find(name);
  ASSERT_NE(at, std::string::npos);
  // Lengths are in bytes: the old name has 7 letters and blanks but 10 bytes in UTF-8, and size()
  // covers all 10.
  csv.replace(at, name.size(), "Ñandú Editado");
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // import reads it.
  std::ofstream(dir_ + "/EMP.csv", std::ios::binary) << csv;
  auto r = qxtest::run_qxev({"import", "EMP", dir_ + "/EMP.csv", "--db", target.url(), "--mode", "upsert"});
  ASSERT_EQ(r.rc, 0) << r.err;
  // Only one row differs, yet all 40 count as updated: upsert counts each row whose key exists,
  // changed or not.
  EXPECT_EQ(r.out, "EMP: 40 filas importadas (nuevas: 0, actualizadas: 40)\n");
  EXPECT_EQ(target.scalar("SELECT COUNT(*) FROM EMP WHERE NOMBRES = 'Ñandú Editado'"), 1);
  EXPECT_EQ(target.scalar("SELECT COUNT(*) FROM EMP"), 40);
}

TEST_F(ExportCommand, WritesTheModulesOwnTablesAndNotTheFrameworks) {
  qxtest::TestDatabase tdb;
  suite::demo::Options o;
  o.employees = 5;
  suite::demo::fill(tdb.db(), o);
  // The table is named in lower case and without --out; the file must still be HEVM.csv, in the
  // working folder.
  auto r = qxtest::run_qxev({"export", "hevm", "--db", tdb.url()}, {"", dir_, {}});
  ASSERT_EQ(r.rc, 0) << r.err;
  const long lines = static_cast<long>(tdb.scalar("SELECT COUNT(*) FROM HEVM"));
  ASSERT_GT(lines, 0);
  EXPECT_EQ(r.out, "HEVM: " + std::to_string(lines) + " filas exportadas a HEVM.csv\n");
  const std::string csv = read_file(dir_ + "/HEVM.csv");
  // The literal is split after the byte order mark because the C of CNSHEV is a hex digit and
  // would be read as part of the \xBF escape.
  EXPECT_EQ(csv.rfind("\xEF\xBB\xBF" "CNSHEV;EMPLEADO;CNSHEVM;", 0), 0u);
  long rows = 0;
  for (char c : csv) rows += c == '\n';
  // At least the heading and one line per row; a quoted text with a line break in it would add
  // more.
  EXPECT_GE(rows, lines + 1);

  r = qxtest::run_qxev({"export", "USR", "--db", tdb.url()}, {"", dir_, {}});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err.rfind("qxev: no se puede exportar la tabla USR; se exportan: EMP,", 0), 0u) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/USR.csv"));
}

// Runs Debian's python3 (whose openpyxl the setup installs) with the script and arguments,
// without a shell; its standard output.
std::string python(const std::string& script, const std::vector<std::string>& args, int& rc) {
  // The output lands beside the script: read.py gives read.out.
  const std::string out = std::filesystem::path(script).replace_extension(".out").string();
  std::vector<std::string> a = {"/usr/bin/python3", script};
  a.insert(a.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of a, so a must not change from here until the child is started.
  for (auto& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // Opens the file as descriptor 1 in the child only; the test's own standard output stays as it
  // is.
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid;
  // Stays -1 when the process cannot be started; a child ended by a signal gives -1 as well.
  rc = -1;
  if (posix_spawn(&pid, "/usr/bin/python3", &fa, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    // Waiting first means that the output is complete when it is read below.
    waitpid(pid, &status, 0);
    rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&fa);
  return read_file(out);
}

TEST_F(ExportCommand, AWorkbookReadsBackWithHeadingsNumbersAndDates) {
  qxtest::TestDatabase tdb;
  Query(tdb.db(),
        "INSERT INTO EMP (EMPLEADO, APELLIDOS, FECHAINGRESO, HIJOS, TELEFONO) VALUES (?, ?, ?, ?, ?)")
      .bind("E1").bind("Núñez").bind(platform::db::DateValue{platform::text::day_number(2019, 11, 4)})
      .bind(3).bind("=HIPERV(1)").execute();
  // A row with nothing but its key, to see how empty cells come out.
  Query(tdb.db(), "INSERT INTO EMP (EMPLEADO) VALUES (?)").bind("E2").execute();
  Query(tdb.db(), "INSERT INTO HETV (CNSHETV, DESCRIPCION) VALUES (?, ?)").bind("T1").bind("Tabla").execute();
  Query(tdb.db(), "INSERT INTO HETP (CNSHETV, LIMITE_INF, LIMITE_SUP, NIVEL) VALUES (?, ?, ?, ?)")
      .bind("T1").bind(2.5).bind(3.75).bind("Alto").execute();

  for (const char* table : {"EMP", "HETP"}) {
    // Only the ending .xlsx in --out asks for a workbook here.
    auto r = qxtest::run_qxev({"export", table, "--db", tdb.url(), "--out", dir_ + "/" + table + ".xlsx"});
    ASSERT_EQ(r.rc, 0) << r.err;
  }
  const std::string script = dir_ + "/read.py";
  // Prints sheet name and row count, then the headings, then each row. The prefix date:, number:
  // or text: shows the type the cell really has, which its bare value would hide.
  std::ofstream(script) << R"(import sys, datetime, openpyxl
for path in sys.argv[1:]:
    ws = openpyxl.load_workbook(path).active
    rows = list(ws.iter_rows(values_only=True))
    print(ws.title, len(rows) - 1)
    print('|'.join(rows[0]))
    for row in rows[1:]:
        cells = []
        for v in row:
            if isinstance(v, datetime.datetime): cells.append('date:' + v.strftime('%Y-%m-%d'))
            elif isinstance(v, (int, float)): cells.append('number:' + repr(v))
            elif v is None: cells.append('')
            else: cells.append('text:' + v)
        print('|'.join(cells))
)";
  int rc = 0;
  std::string out = python(script, {dir_ + "/EMP.xlsx", dir_ + "/HETP.xlsx"}, rc);
  ASSERT_EQ(rc, 0) << out;
  std::istringstream lines(out);
  std::string line;
  std::vector<std::string> got;
  while (std::getline(lines, line)) got.push_back(line);
  // Four lines for EMP (title, headings, E1, E2) and three for HETP (title, headings, one row).
  ASSERT_EQ(got.size(), 7u) << out;
  EXPECT_EQ(got[0], "EMP 2");
  std::string headings;
  for (const auto& c : suite::table("EMP").columns) headings += (headings.empty() ? "" : "|") + c.name;
  EXPECT_EQ(got[1], headings);
  // EMPLEADO, APELLIDOS, NOMBRES, SEXO, FECHAINGRESO, ... HIJOS is the 15th column, TELEFONO the 18th.
  auto cell = [](const std::string& row, int i) {
    std::vector<std::string> cells;
    std::string c;
    std::istringstream s(row);
    while (std::getline(s, c, '|')) cells.push_back(c);
    // getline yields no cell after a final "|", so a row may come out short; a missing cell reads
    // as empty instead of going past the end.
    return i < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(i)] : std::string();
  };
  EXPECT_EQ(cell(got[2], 0), "text:E1");
  EXPECT_EQ(cell(got[2], 1), "text:Núñez");
  EXPECT_EQ(cell(got[2], 4), "date:2019-11-04");
  EXPECT_EQ(cell(got[2], 14), "number:3");
  EXPECT_EQ(cell(got[2], 17), "text:=HIPERV(1)");  // a text, not a formula
  EXPECT_EQ(cell(got[3], 0), "text:E2");
  EXPECT_EQ(cell(got[3], 4), "");  // no date: an empty cell
  EXPECT_EQ(got[4], "HETP 1");
  EXPECT_EQ(got[5].rfind("CNSHETV|LIMITE_INF|LIMITE_SUP|NIVEL", 0), 0u) << got[5];
  // Only the start is compared, since the columns after NIVEL were not filled.
  EXPECT_EQ(got[6].rfind("text:T1|number:2.5|number:3.75|text:Alto", 0), 0u) << got[6];
}

}  // namespace
