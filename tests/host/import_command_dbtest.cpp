// qxev import, run as the program itself: each CSV case with its exact outcome, and a bad file
// leaves the table as it was.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/db/statement.h"
#include "tests/support/program.h"
#include "tests/support/testdb.h"

namespace {

using namespace std::string_literals;

using platform::db::Query;

// Every row of a table, in key order, one line each.
std::string dump(platform::db::Database& db, const std::string& table, const std::string& order) {
  // Used for before-and-after comparisons: because the columns are joined with "|" and a row ends
  // with a line break, one changed, added or missing row makes the strings differ. The order has
  // to cover the whole key, as "CNSFTE, CNSFTEG" does for FTEG, or two equal tables could come out
  // as different texts.
  std::string out;
  Query(db, "SELECT * FROM " + table + " ORDER BY " + order).each([&](const soci::row& row) {
    for (size_t i = 0; i < row.size(); ++i) out += (i ? "|" : "") + platform::db::row_text(row, i);
    out += '\n';
    return true;
  });
  return out;
}

// Starts each test with employees E001 and E002 and the factor F1. The row counts in the tests
// build on these two employees, so another row here changes the expected numbers.
class ImportCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the generated name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/qxev-import-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    // HIJOS is 2 and NOMBRES is Ana so that the upsert test can show that columns missing from its
    // file keep their values.
    Query(tdb.db(), "INSERT INTO EMP (EMPLEADO, APELLIDOS, NOMBRES, HIJOS) VALUES (?, ?, ?, ?)")
        .bind("E001").bind("García").bind("Ana").bind(2).execute();
    Query(tdb.db(), "INSERT INTO EMP (EMPLEADO, APELLIDOS, NOMBRES) VALUES (?, ?, ?)")
        .bind("E002").bind("López").bind("Luis").execute();
    // The only factor. FTEG rows that name F1 have a parent, and those that name F9 do not.
    Query(tdb.db(), "INSERT INTO FTE (CNSFTE, DESCRIPCION) VALUES (?, ?)").bind("F1").bind("Factor").execute();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The counter gives each call a new name (f1.csv, f2.csv, ...), so a test can import several
  // files. Binary mode keeps the bytes as given, "\r\n" and invalid UTF-8 included, and the
  // temporary stream is closed at the end of its statement, before the program opens the file.
  std::string file(const std::string& bytes) {
    const std::string path = dir_ + "/f" + std::to_string(++files_) + ".csv";
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Writes the bytes to a new file and runs the program on the test's own database, so the tests
  // can read the result through tdb afterwards. Extra options go last, after --db.
  qxtest::ProgramRun import(const std::string& table, const std::string& bytes,
                            std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"import", table, file(bytes), "--db", tdb.url()};
    args.insert(args.end(), extra.begin(), extra.end());
    return qxtest::run_qxev(args);
  }
  std::string employees() { return dump(tdb.db(), "EMP", "EMPLEADO"); }

  qxtest::TestDatabase tdb;
  std::string dir_;
  int files_ = 0;
};

// The cases share one database and each adds a single row under a key of its own, E100 to E104.
// That is why each run reports one new row and no updated one.
TEST_F(ImportCommand, GoodFilesAsSpreadsheetsWriteThem) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* employee;
    const char* column;
    const char* stored;
  };
  // Some literals are split in two because a hex escape takes in all the hex digits that follow:
  // "\xF1ez" would read the e as part of the escape, and "\xBF" has the same trouble with the E of
  // EMPLEADO. The bytes FA and F1 are ú and ñ in Windows-1252, and the stored text is expected in
  // UTF-8.
  const Case cases[] = {
      {"UTF-8 with BOM", "\xEF\xBB\xBF" "EMPLEADO,APELLIDOS,NOMBRES\r\nE100,Pérez,Ana\r\n", "E100",
       "APELLIDOS", "Pérez"},
      {"Windows-1252", "EMPLEADO;APELLIDOS\r\nE101;N\xFA\xF1" "ez\r\n", "E101", "APELLIDOS", "Núñez"},
      {"semicolons, a comma inside a field, a decimal comma date", "EMPLEADO;APELLIDOS;FECHAINGRESO\nE102;Gómez, hijo;05/03/2020\n",
       "E102", "APELLIDOS", "Gómez, hijo"},
      {"quoted line break", "EMPLEADO,DIRECCION\nE103,\"Calle 1\nPiso 2\"\n", "E103", "DIRECCION",
       "Calle 1\nPiso 2"},
      {"header in any order and case", "nombres,Empleado,fechaingreso\nEva,E104,2021-07-01\n", "E104",
       "FECHAINGRESO", "2021-07-01"},
  };
  for (const auto& c : cases) {
    auto r = import("EMP", c.bytes);
    EXPECT_EQ(r.rc, 0) << c.name << "\n" << r.err;
    EXPECT_EQ(r.out, "EMP: 1 fila importada (nuevas: 1, actualizadas: 0)\n") << c.name;
    std::string stored;
    // A column name cannot be bound as a parameter, so it is joined into the statement from the
    // fixed table above; the key is bound.
    Query(tdb.db(), std::string("SELECT ") + c.column + " FROM EMP WHERE EMPLEADO = ?")
        .bind(c.employee)
        .each([&](const soci::row& row) {
          stored = platform::db::row_text(row, 0);
          return false;
        });
    EXPECT_EQ(stored, c.stored) << c.name;
  }
  // The two employees of SetUp and one from each of the five cases.
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM EMP"), 7);
}

TEST_F(ImportCommand, BadFilesChangeNothingAndSayWhereAndWhy) {
  struct Case {
    const char* name;
    std::string table;
    // A std::string, since one case holds a zero byte that would cut a C string short.
    std::string bytes;
    // Only the lines that follow the common heading.
    std::string err;
  };
  // Written for EMP; the loop puts the case's table in place of these first three letters.
  const std::string head = "EMP: el archivo tiene errores; no se importó nada:\n";
  const Case cases[] = {
      {"missing required column", "EMP", "APELLIDOS,NOMBRES\nRuiz,Eva\n",
       "  línea 1, columna EMPLEADO: falta la columna, que es obligatoria: forma parte de la llave EMPLLAVE\n"},
      {"unknown column", "EMP", "EMPLEADO,APELLIDO\nE200,Ruiz\n",
       "  línea 1, columna APELLIDO: la tabla EMP no tiene esa columna\n"},
      {"bad number and bad date, after a quoted line break", "EMP",
       "EMPLEADO;HIJOS;FECHANAC;DIRECCION\nE200;1;01/01/1990;\"a\nb\"\nE201;dos;02/02/1991;\nE202;0;31/02/1990;\n",
       "  línea 4, columna HIJOS: \"dos\" no es un número\n"
       "  línea 5, columna FECHANAC: \"31/02/1990\" no es una fecha válida (dd/mm/aaaa o aaaa-mm-dd)\n"},
      {"duplicate keys in insert mode", "EMP", "EMPLEADO,APELLIDOS\nE300,Sol\nE001,Otra\nE300,Luna\n",
       "  línea 3, columna EMPLEADO: ya existe en la tabla EMP una fila con la llave \"E001\"\n"
       "  línea 4, columna EMPLEADO: la llave \"E300\" ya está en la línea 2\n"},
      {"text too long, blank key, wrong field count", "EMP",
       "EMPLEADO,SEXO\nE400,MF\n,F\nE401,F,x\n",
       "  línea 2, columna SEXO: el texto tiene 2 caracteres y el máximo es 1\n"
       "  línea 3, columna EMPLEADO: la llave EMPLLAVE está en blanco\n"
       "  línea 4: la línea tiene 3 campos y el encabezado 2\n"},
      {"a question of a factor that does not exist", "FTEG", "CNSFTE,CNSFTEG,PESO\nF1,P1,1\nF9,P1,2\n",
       "  línea 3, columna CNSFTE: no existe en la tabla FTE una fila con \"F9\"\n"},
      {"unclosed quote", "EMP", "EMPLEADO,APELLIDOS\nE500,\"Ruiz\nE501,Sol\n",
       "  línea 2: unas comillas abiertas en la línea 2 no se cierran antes del final del archivo\n"},
      {"control characters in texts, a line break is text", "EMP",
       "EMPLEADO,APELLIDOS,NOMBRES\nE600,Ru\x01iz,Eva\nE601,Sol,A"s + '\0' +
           "b\nE602,Luna,\x7f\nE603,\"Mar\nSol\",\xC2\x85x\n",
       "  línea 2, columna APELLIDOS: el texto contiene un carácter de control (código 1) en el carácter 3, que no se puede guardar\n"
       "  línea 3, columna NOMBRES: el texto contiene el carácter nulo (código 0) en el carácter 2, que no se puede guardar\n"
       "  línea 4, columna NOMBRES: el texto contiene un carácter de control (código 127) en el carácter 1, que no se puede guardar\n"
       "  línea 5, columna NOMBRES: el texto contiene un carácter de control (código 133) en el carácter 1, que no se puede guardar\n"},
      {"empty file", "EMP", "",
       "  archivo: el archivo está vacío: la primera línea debe nombrar las columnas\n"},
  };
  // Taken once, before the loop: no run may change anything, so the same two texts serve for all
  // the cases.
  const std::string before = employees(), factors = dump(tdb.db(), "FTEG", "CNSFTE, CNSFTEG");
  for (const auto& c : cases) {
    // Replace is the harder mode, since it empties the table: a bad file must still leave the old
    // rows there.
    for (const char* mode : {"insert", "replace"}) {
      // The expected text counts E001 as taken by a row already in the table, which fits insert
      // but not a mode that empties the table first.
      if (c.name == std::string("duplicate keys in insert mode") && mode == std::string("replace")) continue;
      auto r = import(c.table, c.bytes, {"--mode", mode});
      EXPECT_EQ(r.rc, 1) << c.name << " " << mode;
      std::string expected = head + c.err;
      // For FTEG the heading becomes "FTEG: el archivo tiene errores; ...".
      expected.replace(0, 3, c.table);
      EXPECT_EQ(r.err, expected) << c.name << " " << mode;
      EXPECT_EQ(r.out, "") << c.name;
      EXPECT_EQ(employees(), before) << c.name << " " << mode;
      EXPECT_EQ(dump(tdb.db(), "FTEG", "CNSFTE, CNSFTEG"), factors) << c.name << " " << mode;
    }
  }
}

TEST_F(ImportCommand, TheListOfProblemsHasALimit) {
  std::string bytes = "EMPLEADO,HIJOS\n";
  for (int i = 0; i < 130; ++i) bytes += "X" + std::to_string(i) + ",x\n";
  auto r = import("EMP", bytes);
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find("  línea 101, columna HIJOS: \"x\" no es un número\n  ... y 30 errores más\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("línea 102"), std::string::npos);
}

// The steps build on one another: the dry run must leave the table as it was for the upsert to
// count the same rows, and the upsert leaves the three rows that replace reports as deleted.
TEST_F(ImportCommand, UpsertReplaceAndDryRun) {
  const std::string before = employees();
  // A dry run checks and writes nothing.
  auto r = import("EMP", "EMPLEADO,APELLIDOS\nE001,Gil\nE009,Paz\n", {"--mode", "upsert", "--dry-run"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "EMP: 2 filas revisadas sin errores (nuevas: 1, actualizadas: 1); no se escribió nada (--dry-run)\n");
  EXPECT_EQ(employees(), before);

  // Upsert updates the file's columns of the rows it finds and leaves their other columns.
  r = import("EMP", "EMPLEADO,APELLIDOS\nE001,Gil\nE009,Paz\n", {"--mode", "upsert"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "EMP: 2 filas importadas (nuevas: 1, actualizadas: 1)\n");
  EXPECT_EQ(tdb.scalar("SELECT HIJOS FROM EMP WHERE EMPLEADO = 'E001'"), 2);
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM EMP WHERE APELLIDOS = 'Gil' AND NOMBRES = 'Ana'"), 1);
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM EMP"), 3);

  // Replace empties the table in the same transaction.
  r = import("EMP", "EMPLEADO,APELLIDOS\nE001,Ruiz\n", {"--mode", "replace"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "EMP: 1 fila importada (nuevas: 1, actualizadas: 0, borradas antes: 3)\n");
  // The whole row is compared: the old Ana and the 2 in HIJOS are gone, so replace inserted a new
  // E001 and did not update the old one.
  EXPECT_EQ(employees(), "E001|Ruiz|||||||||||||0|||||||||||||||||||\n");

  // A table whose rows others hang from is not emptied.
  Query(tdb.db(), "INSERT INTO FTEG (CNSFTE, CNSFTEG, PESO) VALUES (?, ?, ?)").bind("F1").bind("P1").bind(1.0).execute();
  r = import("FTE", "CNSFTE,DESCRIPCION\nF2,Otro\n", {"--mode", "replace"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err,
            "FTE: el archivo tiene errores; no se importó nada:\n"
            "  archivo: no se puede vaciar la tabla FTE: la tabla FTEG tiene filas que dependen de las "
            "suyas; importe en modo upsert\n");
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM FTE"), 1);
}

TEST_F(ImportCommand, RefusesWhatItCannotImport) {
  auto r = qxtest::run_qxev({"import", "USR", file("USUARIO\nx\n"), "--db", tdb.url()});
  EXPECT_EQ(r.rc, 1);
  // rfind with position 0 matches only at the start of the text, which leaves the rest of the
  // table list free to grow.
  EXPECT_EQ(r.err.rfind("qxev: no se puede importar la tabla USR; se importan: EMP, OFI,", 0), 0u) << r.err;
  // Runs the program directly because the import helper would create the file.
  r = qxtest::run_qxev({"import", "EMP", dir_ + "/no-existe.csv", "--db", tdb.url()});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err, "qxev: no se puede abrir el archivo " + dir_ + "/no-existe.csv\n");
  r = import("EMP", "EMPLEADO\nE1\n", {"--mode", "merge"});
  EXPECT_NE(r.rc, 0);
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM EMP"), 2);
}

}  // namespace
