// qxev calc, run as the program itself against the test's database, in a folder of its own
// (where the module keeps its settings file and, without a setting, its log).
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/db/statement.h"
#include "platform/db/table.h"
#include "suite/dictionary/dictionary.h"
#include "suite/query/variables.h"
#include "tests/support/program.h"
#include "tests/support/testdb.h"

namespace {

using Outcome = qxtest::ProgramRun;

// Checks what a run of the calc command leaves behind: its exit code, its two output streams, its
// log and the scores in HEVM. SetUp makes a scratch folder and a small evaluation whose lines all
// start with the score 99, a value that no expected result uses, so a line still at 99 was not
// stored. The command is a separate process, so a test must change settings or add a trigger
// before it calls calc(), and reads the scores back through tdb afterwards.
class CalcCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string t = (std::filesystem::temp_directory_path() / "qxev-calc-cmd-XXXXXX").string();
    // mkdtemp writes the folder's real name over the X's in t itself, so t has to be a writable
    // string.
    dir_ = mkdtemp(t.data());
    // A relative log file, taken from the program's working folder.
    std::ofstream(dir_ / "Qxev.INI") << "[RRU]\nArchivo=registro.txt\n";
    // Starting values for the tests; one that needs the direct method or the log overrides them
    // before its run.
    suite::set_variable("HEVem:TPcalifica", "GR");
    suite::set_variable("HEVem:ClcCalifDebug", "0");
    fixture();
  }
  void TearDown() override {
    std::error_code ec;
    // With an error code remove_all does not throw, so a file that cannot be deleted does not fail
    // the test.
    std::filesystem::remove_all(dir_, ec);
  }

  static void insert(const std::string& code,
                     const std::vector<std::pair<std::string, std::string>>& texts,
                     const std::vector<std::pair<std::string, double>>& numbers = {}) {
    auto& t = suite::table(code);
    auto& rec = platform::db::buffer(t);
    // The insert takes its values from the table's buffer, so a column set for an earlier row
    // would otherwise carry over into a row that does not name it.
    rec.clear();
    for (const auto& [c, v] : texts) rec.set(c, v);
    for (const auto& [c, v] : numbers) rec.set(c, v);
    // A failed ASSERT leaves only this helper, and needs it to return void. The rest of the
    // fixture still runs, but gtest then skips the test's body.
    ASSERT_EQ(platform::db::file(t).insert(), platform::db::Outcome::Done) << code;
  }
  static void line(const std::string& empleado, const std::string& cnshevm,
                   const std::string& pregunta, const std::string& tabla, double answer) {
    // The answer goes into LIMITE_INF; PUNTAJE gets the 99 that a stored score replaces.
    insert("HEVM",
           {{"CNSHEV", "EV"},
            {"EMPLEADO", empleado},
            {"CNSHEVM", cnshevm},
            {"INDEVALUACION", "C"},
            {"OFICIO", "J1"},
            {"HABILIDAD", "C1"},
            {"CODPREGUNTA", pregunta},
            {"CNSHETV", tabla},
            {"EVALUADOR", "V1"}},
           {{"LIMITE_INF", answer}, {"PUNTAJE", 99}});
  }
  // Two employees of evaluation EV, each with two answered lines of one competency.
  static void fixture() {
    insert("HETV", {{"CNSHETV", "T5"}, {"TIPOESCALA", "C"}});
    // Five levels without overlap: 1 to 1.99, 2 to 2.99 and so on up to 5 to 5.99.
    for (int i = 1; i <= 5; ++i)
      insert("HETP", {{"CNSHETV", "T5"}}, {{"LIMITE_INF", i}, {"LIMITE_SUP", i + 0.99}});
    insert("HAB", {{"HABILIDAD", "C1"}, {"TIPOCOMP", "TEC"}});
    insert("OHA", {{"OFICIO", "J1"}, {"HABILIDAD", "C1"}}, {{"PONDERADOR", 10}});
    // Both questions have the same factor, so each counts for half of the competency.
    insert("OHAV", {{"OFICIO", "J1"}, {"HABILIDAD", "C1"}, {"CODPREGUNTA", "Q1"}}, {{"FACTOR", 1}});
    insert("OHAV", {{"OFICIO", "J1"}, {"HABILIDAD", "C1"}, {"CODPREGUNTA", "Q2"}}, {{"FACTOR", 1}});
    insert("HEV", {{"CNSHEV", "EV"}, {"DESCRIPCION", "Evaluacion"}});
    for (const char* e : {"E1", "E2"}) {
      insert("HEVE", {{"CNSHEV", "EV"}, {"EMPLEADO", e}, {"EVALUADOR", "V1"}});
      line(e, "L1", "Q1", "T5", 3);
      line(e, "L2", "Q2", "T5", 5);
    }
  }

  // Runs build/bin/qxev calc with `args` and the test's database, in the test's folder.
  Outcome calc(std::vector<std::string> args) {
    // The command's name must come first: {"--evaluation", "EV"} becomes calc --db <url>
    // --evaluation EV.
    args.insert(args.begin(), {"calc", "--db", tdb.url()});
    qxtest::ProgramOptions options;
    options.workdir = dir_.string();
    options.env = {{"TMPDIR", dir_.string()}};
    return qxtest::run_qxev(std::move(args), options);
  }

  double score(const std::string& empleado, const std::string& cnshevm) {
    return tdb.scalar("SELECT PUNTAJE FROM HEVM WHERE CNSHEV = 'EV' AND EMPLEADO = '" + empleado +
                      "' AND CNSHEVM = '" + cnshevm + "'");
  }

  qxtest::TestDatabase tdb;
  std::filesystem::path dir_;
};

TEST_F(CalcCommand, RatesTheWholeEvaluationAndPrintsNothingWhenTheLogStaysEmpty) {
  Outcome r = calc({"--evaluation", "EV"});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "");
  for (const char* e : {"E1", "E2"}) {
    // Half of each answer, as the two factors are equal: 3 gives 1.5 and 5 gives 2.5.
    EXPECT_DOUBLE_EQ(score(e, "L1"), 1.5) << e;
    EXPECT_DOUBLE_EQ(score(e, "L2"), 2.5) << e;
  }
}

TEST_F(CalcCommand, PrintsTheLogsAbsolutePathWhenTheLogWasKept) {
  suite::set_variable("HEVem:ClcCalifDebug", "1");
  Outcome r = calc({"--evaluation", "EV"});
  EXPECT_EQ(r.rc, 0) << r.err;
  // The settings file names only registro.txt, so the full path shows that the program resolved it
  // against its working folder.
  EXPECT_EQ(r.out, (dir_ / "registro.txt").string() + "\n");
  std::ifstream log(dir_ / "registro.txt");
  std::string first;
  std::getline(log, first);
  // rfind with position 0 matches only at the start of the line; what follows the prefix is left
  // open.
  EXPECT_EQ(
      first.rfind("-------- Para El Calculo de Calificaciones - Proceso O_calificacion por tipo G ",
                  0),
      0u)
      << first;
}

TEST_F(CalcCommand, WithAnEmployeeRatesOnlyThatEmployee) {
  Outcome r = calc({"--evaluation", "EV", "--employee", "E2"});
  EXPECT_EQ(r.rc, 0) << r.err;
  // E1 has the same answers as E2, so only the --employee filter can explain its untouched 99.
  EXPECT_DOUBLE_EQ(score("E1", "L1"), 99);
  EXPECT_DOUBLE_EQ(score("E2", "L1"), 1.5);
  EXPECT_DOUBLE_EQ(score("E2", "L2"), 2.5);
}

TEST_F(CalcCommand, ModeIOfTheDirectMethodStoresNothing) {
  suite::set_variable("HEVem:TPcalifica", "DI");
  // The mode is given in lower case here and must still be accepted. The run succeeds although it
  // stores nothing, so the score is what tells the two modes apart.
  Outcome r = calc({"--evaluation", "EV", "--employee", "E1", "--mode", "i"});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_DOUBLE_EQ(score("E1", "L1"), 99);
  r = calc({"--evaluation", "EV", "--employee", "E1", "--mode", "P"});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_DOUBLE_EQ(score("E1", "L1"), 3);  // 5 x 3 / 5
}

TEST_F(CalcCommand, RefusesWhatItCannotRate) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  for (const auto& c :
       std::vector<Case>{{{"--evaluation", "NOEXISTE"}, "la evaluación NOEXISTE no existe"},
                         {{"--evaluation", "EV", "--employee", "E9"},
                          "el empleado E9 no está en la evaluación EV"},
                         {{"--evaluation", "EV", "--mode", "P"}, "indique --employee"}}) {
    Outcome r = calc(c.args);
    EXPECT_NE(r.rc, 0) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // Read once after the loop, this covers all three refusals: none of them may have stored a score
  // first.
  EXPECT_DOUBLE_EQ(score("E1", "L1"), 99);
}

TEST_F(CalcCommand, AHaltEndsTheCommandWithAnErrorAndNothingStored) {
  auto& db = tdb.db();
  if (tdb.postgresql()) {
    // PostgreSQL needs a function for the trigger, where SQLite takes the body inline. RETURN NEW
    // lets the other employee's updates through; a BEFORE trigger that returned null would
    // silently skip them.
    platform::db::Query(db,
                        "CREATE FUNCTION qx_refuse() RETURNS trigger AS $$ BEGIN "
                        "IF NEW.EMPLEADO = 'E2' THEN RAISE EXCEPTION 'linea bloqueada'; END IF; "
                        "RETURN NEW; END $$ LANGUAGE plpgsql")
        .execute();
    platform::db::Query(db,
                        "CREATE TRIGGER qx_refuse BEFORE UPDATE ON HEVM FOR EACH ROW "
                        "EXECUTE FUNCTION qx_refuse()")
        .execute();
  } else {
    platform::db::Query(db,
                        "CREATE TRIGGER qx_refuse BEFORE UPDATE ON HEVM WHEN NEW.EMPLEADO = 'E2' "
                        "BEGIN SELECT RAISE(ABORT, 'linea bloqueada'); END")
        .execute();
  }
  Outcome r = calc({"--evaluation", "EV"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find("UPDATE HEVM SET PUNTAJE"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("linea bloqueada"), std::string::npos) << r.err;
  // The trigger never refuses E1, so its 99 shows that the failure on E2 also kept the other
  // employee's scores from being stored.
  EXPECT_DOUBLE_EQ(score("E1", "L1"), 99);
}

}  // namespace
