// The calculation log: its header, the detail lines of each method, the detail flag, its
// re-creation at every call, where it lives, and when it is shown.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "platform/text/dates.h"
#include "tests/qxev/scoring/calc_fixture.h"

namespace {

using qxtest::LineRow;

std::string today_dotted() {
  auto d = platform::text::civil(platform::text::today());
  // The ten characters of a date such as 05.03.2024 and the closing null fit in 16 bytes, and
  // snprintf would cut the text sooner than write past them.
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d.day, d.month, d.year);
  return buf;
}

bool contains(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

// A statement's description: the statement and its values, whatever its exact text.
struct Described {
  // Each part may stand anywhere in the line. Their order is not checked, so a statement can be
  // reworded as long as it keeps its table and its values.
  std::vector<std::string> parts;
};

using Expected = std::vector<std::variant<std::string, Described>>;

// Checks the log line by line. A plain string must equal the whole line, blanks included, while a
// Described asks only that the line contain each of its parts.
void expect_log(const std::vector<std::string>& actual, const Expected& expected) {
  // Equal sizes make the indexing below valid. A fatal failure here leaves only this helper and
  // the calling test goes on, so a test that indexes the body afterwards has to check its size
  // again.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    if (auto* text = std::get_if<std::string>(&expected[i])) {
      EXPECT_EQ(actual[i], *text) << "line " << i;
    } else {
      for (const auto& part : std::get<Described>(expected[i]).parts)
        EXPECT_TRUE(contains(actual[i], part)) << "line " << i << ": " << actual[i];
    }
  }
}

// Each test starts with evaluation EV, its employee E1 and the direct method. A test that needs
// the grouped method, the detail lines or another log path sets them before it calls calculate.
class CalcLogTest : public qxtest::CalcTest {
 protected:
  void SetUp() override {
    CalcTest::SetUp();
    standard_catalogue();
    evaluation("EV");
    employee("EV", "E1");
    // The direct method, whose unanswered lines are gaps the log names.
    method("DI");
  }
};

// Sets an environment variable for the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    // The text is copied before setenv runs, because the pointer getenv returned may no longer
    // hold the old value afterwards.
    if (had_) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  // Puts the variable back as it was. One that did not exist is removed rather than set to an
  // empty string, since the two differ for whoever reads it.
  ~ScopedEnv() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object, as a string literal does.
  const char* name_;
  bool had_;
  std::string old_;
};

TEST_F(CalcLogTest, TheHeaderNamesTheModeAsGivenTheDateTheUserAndTheCompany) {
  suite::glo().EMPRESA = "EMP01   ";
  // A zero answer with a blank table counts as not answered, and that gap gives the log a line
  // even without the detail flag. A calculation with nothing to report leaves the file empty,
  // without the header this test reads.
  line("EV", {.empleado = "E1", .cnshevm = "L1", .tabla = "", .answer = 0});
  calculate("p  ", "EV", "E1");
  auto log = log_lines();
  ASSERT_GE(log.size(), 2u);
  // The mode "p  " appears without its trailing blanks but still in lower case, although the
  // calculation itself treats it as P. The company loses its padding in the same way.
  EXPECT_EQ(log[0],
            "-------- Para El Calculo de Calificaciones - Proceso O_calificacion por tipo p " +
                today_dotted());
  EXPECT_EQ(log[1], "        El Usuario JUAN De la Empresa EMP01");
}

// Follows one line through the direct method. The weight 10 over 3 questions gives the factor
// 3.33, and an answer of 4 on 5 levels gives 3.33 x 4 / 5 = 2.664, logged as 2.66.
TEST_F(CalcLogTest, TheDirectMethodWritesItsDetailLinesWhenTheFlagIsOn) {
  detail(true);
  method("DI");
  line("EV", {.empleado = "E1", .cnshevm = "L1", .answer = 4});
  calculate("P", "EV", "E1");
  // The competency buffer shows the last competency looked up: C3, the job's last question's
  // and last weighted competency.
  expect_log(log_body(),
             {Described{{"FROM HEVM", "'EV'", "'E1'"}}, " ", Described{{"FROM HETP", "'T5'"}},
              " Numero de Escalas 5 HEVM:HABILIDAD C1", Described{{"FROM OHAV", "'J1'"}},
              " Nro de Preguntas 3 HEMV:HABILIDAD C1 HAB:HABILIDAD C3 HAB:TIPOCOMP GEN",
              Described{{"FROM OHA ", "'J1'"}},
              " Nro de compretenciAS 2 HEMV:HABILIDAD C1 HAB:TIPOCOMP GEN pONDERADOR$ 10",
              " Calificacion$ 2.66 pONDERADOR$ 10 NROPREGUNTAS# 3 NROCOMPETENCIAS# 2 FACTOR$ 3.33 "
              "NROESCALAS# 5 MEVM:HABILIDAD C1",
              " "});
  EXPECT_EQ(shown, std::vector<std::string>{log_file()});
}

TEST_F(CalcLogTest, TheGroupedMethodWritesItsDetailLinesWhenTheFlagIsOn) {
  detail(true);
  method("GR");
  line("EV", {.empleado = "E1", .cnshevm = "L1", .answer = 3});
  line("EV", {.empleado = "E1", .cnshevm = "L2", .pregunta = "Q2", .answer = 5});
  calculate("P", "EV", "E1");
  auto body = log_body();
  expect_log(body,
             {Described{{"FROM HEVM", "'EV'", "'E1'"}}, " ", Described{{"FROM HETP", "'T5'"}},
              " HEVM:HABILIDAD C1 QHEVM:OBTENIDO 3 QHEVM:NROPREGUNTAS 1 QHEVM:MAXIMO 5 "
              "QHEVM:vlrpregunta 5 NROPGUANTASOHAV# 2 HEVM:EVALUADOR V1",
              " ", Described{{"FROM HETP", "'T5'"}},
              " HEVM:HABILIDAD C1 QHEVM:OBTENIDO 8 QHEVM:NROPREGUNTAS 2 QHEVM:MAXIMO 10 "
              "QHEVM:vlrpregunta 5 NROPGUANTASOHAV# 2 HEVM:EVALUADOR V1",
              " ", Described{{"FROM HEVM", "'EV'", "'E1'"}},
              " HEVM:HABILIDAD C1 HEVM:PUNTAJE 1.5 HEVM:LIMITE_INF 3 QHEVM:vlrpregunta 5 MAXIMO# 5 "
              "HEVM:FACTOR 0.4 HEVM:EVALUADOR V1",
              " HEVM:HABILIDAD C1 HEVM:PUNTAJE 2.5 HEVM:LIMITE_INF 5 QHEVM:vlrpregunta 5 MAXIMO# 5 "
              "HEVM:FACTOR 0.6 HEVM:EVALUADOR V1"});
  // Repeated here because a size mismatch inside expect_log would not stop this test before
  // body[8] is read.
  ASSERT_EQ(body.size(), 11u);
  const std::string tail = " Inicia Puntaje  Loc:filtrado ";
  // Without this check a shorter line would make the unsigned subtraction below wrap round, and
  // substr would throw.
  ASSERT_GE(body[8].size(), tail.size());
  EXPECT_EQ(body[8].substr(body[8].size() - tail.size()), tail);
}

TEST_F(CalcLogTest, TheDetailFlagIsTakenAsAByte) {
  struct Case {
    const char* value;
    bool on;
  };
  // The fraction is dropped and the low byte kept: 256 becomes 0 and 257 becomes 1, 0.9 becomes 0
  // and 2.5 becomes 2. Whatever is left other than zero turns the detail on.
  const std::vector<Case> cases = {{"0", false},  {"1", true},    {"256", false},
                                   {"257", true}, {"0.9", false}, {"2.5", true}};
  // A fully answered line has no gap to report, so whatever appears in the body comes from the
  // flag alone.
  line("EV", {.empleado = "E1", .cnshevm = "L1", .answer = 4});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    suite::set_variable("HEVem:ClcCalifDebug", c.value);
    shown.clear();
    calculate("P", "EV", "E1");
    EXPECT_EQ(!log_body().empty(), c.on);
    EXPECT_EQ(!shown.empty(), c.on);
  }
}

TEST_F(CalcLogTest, TheLogHoldsOnlyTheLastCalculationAndAnEmptyOneIsNotShown) {
  line("EV", {.empleado = "E1", .cnshevm = "L1", .tabla = "", .answer = 0});
  calculate("P", "EV", "E1");
  EXPECT_EQ(log_body().size(), 1u);
  EXPECT_EQ(shown.size(), 1u);

  // E2 is answered and leaves no gap, so the second calculation has nothing to log. The file must
  // then lose the line E1 left in it.
  employee("EV", "E2");
  line("EV", {.empleado = "E2", .cnshevm = "L1", .answer = 4});
  shown.clear();
  calculate("P", "EV", "E2");
  EXPECT_TRUE(shown.empty());
  ASSERT_TRUE(std::filesystem::exists(log_file()));
  // Zero bytes means that the header is missing too: the file is created at each call, but the
  // header is not written when no line follows it.
  EXPECT_EQ(std::filesystem::file_size(log_file()), 0u);
}

TEST_F(CalcLogTest, WithoutASettingEachUserHasALogOfItsOwnInTheTemporaryFolder) {
  settings().remove("RRU", "Archivo");
  // Points the temporary folder at the test's own directory until the test ends, so the default
  // log path can be foretold and the real folder stays clear.
  ScopedEnv tmpdir("TMPDIR", dir().string());
  line("EV", {.empleado = "E1", .cnshevm = "L1", .tabla = "", .answer = 0});

  calculate("P", "EV", "E1");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], (dir() / "qxev-calificacion-prueba.txt").string());

  // A name that would climb out of the folder, or hide its file, stays a plain name in it.
  for (const auto& [user, file] : std::vector<std::pair<std::string, std::string>>{
           {"ana/../x", "qxev-calificacion-ana%2F..%2Fx.txt"},
           {".oculto", "qxev-calificacion-%2Eoculto.txt"}}) {
    auto other = tdb.new_session(user);
    std::vector<std::string> other_shown;
    other->set_document_handler([&](const std::string& p) { other_shown.push_back(p); });
    {
      // The calculation works for the session in scope, so its document reaches other_shown and
      // not the fixture's shown.
      platform::SessionScope scope(*other);
      calculate("P", "EV", "E1");
    }
    ASSERT_EQ(other_shown.size(), 1u) << user;
    EXPECT_EQ(other_shown[0], (dir() / file).string());
    EXPECT_TRUE(std::filesystem::is_regular_file(dir() / file));
  }
}

TEST_F(CalcLogTest, TheLogIsCreatedAnewNeverThroughALinkAndReadableOnlyByItsOwner) {
  const std::string victim = (dir() / "victim.txt").string();
  { std::ofstream(victim) << "keep\n"; }
  // The log's path is now a link to the victim file. Opening it for writing in the ordinary way
  // would follow the link and overwrite "keep".
  ASSERT_EQ(symlink(victim.c_str(), log_file().c_str()), 0);
  line("EV", {.empleado = "E1", .cnshevm = "L1", .tabla = "", .answer = 0});
  calculate("P", "EV", "E1");
  std::ifstream in(victim);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "keep\n");
  EXPECT_FALSE(std::filesystem::is_symlink(log_file()));
  EXPECT_EQ(log_body().size(), 1u);
  // The word struct is needed because the function stat has the same name and hides the type.
  struct stat st;
  ASSERT_EQ(stat(log_file().c_str(), &st), 0);
  // The mask leaves only the permission bits, and 0600 lets the owner read and write and gives
  // group and others nothing.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(CalcLogTest, ALogThatCannotBeCreatedIsReportedAndTheLinesAreStillRated) {
  // The folder no-existe is not created, so the log file cannot be created in it.
  settings().update("RRU", "Archivo", (dir() / "no-existe" / "rru.txt").string());
  std::vector<std::string> messages;
  tdb.session().set_message_sink(
      [&](const std::string&, const std::string& text) { messages.push_back(text); });
  line("EV", {.empleado = "E1", .cnshevm = "L1", .tabla = "", .answer = 0});
  line("EV", {.empleado = "E1", .cnshevm = "L2", .pregunta = "Q2", .answer = 4});
  calculate("P", "EV", "E1");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(contains(messages[0], "No se pudo crear el registro del calculo"));
  EXPECT_TRUE(shown.empty());
  // L2 comes after the gap of L1, which had a line to log. Its usual 2.66 shows that the failure
  // stopped neither the rating nor the storing.
  auto s = stored("EV", "E1", "L2");
  ASSERT_TRUE(s.has_value());
  EXPECT_DOUBLE_EQ(s->puntaje, 2.66);
}

}  // namespace
