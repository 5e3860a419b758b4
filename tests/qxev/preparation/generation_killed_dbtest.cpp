// A process killed in the middle of a result-line generation: the evaluation is found exactly
// as it was before, its old lines (which the generation had deleted) included.
#include "qxev/preparation/classification.cpp"
#include "qxev/preparation/employee_condition.cpp"
#include "qxev/preparation/generate_competencies.cpp"
// The test.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "platform/db/statement.h"
#include "platform/ui/driver.h"
#include "tests/support/killed.h"
#include "tests/support/testdb.h"

namespace {

using platform::db::Query;

// The child's work: never returns. It runs the generation on a session thread, as a window
// would, and says "mid" on `out` once the progress shows part of the work done.
[[noreturn]] void generate_until_killed(const std::string& url, int out) {
  try {
    auto db = std::make_shared<platform::db::Database>(url);
    platform::Session session(db, "clerk", platform::Session::Kind::Web);
    // This thread stays out of the session, so that it watches the progress while the
    // session's thread works.
    platform::ui::Driver d(session, std::chrono::seconds(60));
    const int stack = d.launch(
        [] {
          suite::glo().EVALUACION = "EV1";
          suite::glo().BORRACLA = 1;
          suite::glo().GENFACTORES = 1;
          qxev::generate_competencies();
        },
        "generation");
    for (;;) {
      d.settle(std::chrono::milliseconds(2));
      if (d.halted()) {
        std::fprintf(stderr, "halted: %s\n", d.view().halt_message.c_str());
        _exit(3);
      }
      const platform::ui::StackView* s = d.view().stack(stack);
      if (!d.running(stack)) _exit(4);  // it ended before it could be killed
      if (s && s->progress.shown && s->progress.percent > 0 && s->progress.percent < 100) {
        // The progress counts the employees done of all of the evaluation's.
        if (s->progress.text.rfind("Asignacion Global de Competencias: ", 0) != 0 ||
            s->progress.text.find(" de 8000 empleados") == std::string::npos)
          _exit(7);
        break;
      }
    }
    if (::write(out, "mid\n", 4) != 4) _exit(5);
    for (;;) ::pause();
  } catch (...) {
    _exit(2);
  }
}

std::vector<std::string> all_rows(platform::db::Database& db, const std::string& sql) {
  std::vector<std::string> out;
  Query(db, sql).each([&](const soci::row& r) {
    std::string s;
    for (size_t i = 0; i < r.size(); ++i) s += (i ? "|" : "") + platform::db::row_text(r, i);
    out.push_back(std::move(s));
    return true;
  });
  return out;
}

TEST(KilledGeneration, TheEvaluationIsFoundExactlyAsItWasBefore) {
  qxtest::TestDatabase tdb;
  auto& db = tdb.db();
  Query(db, "INSERT INTO HEV (CNSHEV, DESCRIPCION) VALUES ('EV1', 'Evaluacion')").execute();
  // 8,000 employees of one job with 20 questions, and 5 factor questions: 200,000 lines in
  // five slices.
  Query(db,
        "INSERT INTO HEVE (CNSHEV, EMPLEADO, EVALUADOR, OFICIO) WITH RECURSIVE N(I) AS (SELECT 1 "
        "UNION ALL SELECT I + 1 FROM N WHERE I < 8000) SELECT 'EV1', 'E' || CAST(10000 + I AS "
        "TEXT), 'V1', 'J1' FROM N")
      .execute();
  Query(db,
        "INSERT INTO OHAV (OFICIO, HABILIDAD, CODPREGUNTA, PREGUNTA) WITH RECURSIVE N(I) AS "
        "(SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 20) SELECT 'J1', 'H1', 'P' || CAST(I "
        "AS TEXT), 'Una pregunta de la competencia' FROM N")
      .execute();
  Query(db, "INSERT INTO FTE (CNSFTE, DESCRIPCION) VALUES ('F1', 'Factor')").execute();
  for (const char* q : {"1", "2", "3", "4", "5"})
    Query(db, "INSERT INTO FTEG (CNSFTE, CNSFTEG) VALUES ('F1', ?)").bind(q).execute();
  // The lines rated before: the generation deletes them first.
  Query(db,
        "INSERT INTO HEVM (CNSHEV, EMPLEADO, CNSHEVM, INDEVALUACION, OFICIO, CNSHETV, "
        "LIMITE_INF) SELECT CNSHEV, EMPLEADO, '1', 'C', OFICIO, 'T5', 4 FROM HEVE WHERE EMPLEADO "
        "< 'E10100'")
      .execute();
  const std::string lines =
      "SELECT EMPLEADO, CNSHEVM, CNSHETV FROM HEVM ORDER BY EMPLEADO, CNSHEVM";
  const std::string employees = "SELECT EMPLEADO, EVALUADOR, OFICIO FROM HEVE ORDER BY EMPLEADO";
  const auto lines_before = all_rows(db, lines), employees_before = all_rows(db, employees);
  ASSERT_EQ(lines_before.size(), 99u);
  db.close_thread_connection();

  const qxtest::Killed killed =
      qxtest::kill_in_the_middle([&](int out) { generate_until_killed(tdb.url(), out); });
  ASSERT_TRUE(killed.reached_middle)
      << "the child stopped before the middle of the generation (7: its progress "
         "did not count employees), status "
      << killed.exit_code;
  ASSERT_TRUE(killed.by_sigkill);

  EXPECT_EQ(all_rows(db, lines), lines_before);
  EXPECT_EQ(all_rows(db, employees), employees_before);
}

}  // namespace
