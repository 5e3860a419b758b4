// A process killed in the middle of an action-plan generation: the evaluation is found
// exactly as it was before, the plans and aspects it had deleted first included, and no line
// linked to a plan that is not there.
#include "qxev/actionplans/plan_generation.cpp"
// The test.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "platform/db/statement.h"
#include "platform/ui/driver.h"
#include "tests/support/killed.h"
#include "tests/support/testdb.h"

namespace {

using platform::db::Query;

constexpr int kEmployees = 16000;

// The child's work: never returns. It runs the generation on a session thread, as the
// valuation window would, and says "mid" on `out` once the progress shows part of it done.
[[noreturn]] void generate_until_killed(const std::string& url, int out) {
  try {
    auto db = std::make_shared<platform::db::Database>(url);
    platform::Session session(db, "clerk", platform::Session::Kind::Web);
    // This thread stays out of the session, so that it watches the progress while the
    // session's thread works.
    platform::ui::Driver d(session, std::chrono::seconds(60));
    const int stack = d.launch(
        [] { qxev::plans::generate(platform::Session::current()->database(), "EV1", "", true); },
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
        if (s->progress.text.rfind("Generacion al Plan de Accion: ", 0) != 0 ||
            s->progress.text.find(" de " + std::to_string(kEmployees) + " empleados") ==
                std::string::npos)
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

TEST(KilledPlanGeneration, TheEvaluationIsFoundExactlyAsItWasBefore) {
  qxtest::TestDatabase tdb;
  auto& db = tdb.db();
  Query(db, "INSERT INTO HEV (CNSHEV, DESCRIPCION) VALUES ('EV1', 'Evaluacion')").execute();
  Query(db,
        "INSERT INTO HEVE (CNSHEV, EMPLEADO, EVALUADOR, PUNTAJETOT) WITH RECURSIVE N(I) AS "
        "(SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < ?) SELECT 'EV1', 'E' || CAST(100000 "
        "+ I AS TEXT), 'V1', 50 FROM N")
      .bind(kEmployees)
      .execute();
  // Two marked lines and one unmarked per employee: three slices of plans and aspects.
  for (const char* line : {"A", "B", "C"})
    Query(db, std::string("INSERT INTO HEVM (CNSHEV, EMPLEADO, CNSHEVM, INDEVALUACION, "
                          "INDAPLANACCION) SELECT CNSHEV, EMPLEADO, '") +
                  line + "', 'C', '" + (*line == 'C' ? "" : "1") + "' FROM HEVE")
        .execute();
  // The plans made before, which the generation deletes first: one with an aspect linked
  // from its line, one without aspects.
  Query(db,
        "INSERT INTO HEPA (CNSHEPA, CNSHEV, EMPLEADO, EFICACIA) VALUES ('P1', 'EV1', "
        "'E100001', 'N'), ('P2', 'EV1', 'E100002', 'S')")
      .execute();
  Query(db,
        "INSERT INTO HEPD (CNSHEV, EMPLEADO, CNSHEVM, CNSHEPA, CNSHEPD) VALUES ('EV1', "
        "'E100001', 'A', 'P1', 'D1')")
      .execute();
  Query(db,
        "UPDATE HEVM SET CNSHEPA = 'P1', CNSHEPD = 'D1' WHERE EMPLEADO = 'E100001' AND "
        "CNSHEVM = 'A'")
      .execute();
  const std::string plans = "SELECT CNSHEPA, EMPLEADO, EFICACIA FROM HEPA ORDER BY CNSHEPA";
  const std::string aspects = "SELECT CNSHEPA, CNSHEPD, CNSHEVM FROM HEPD ORDER BY CNSHEPA";
  const std::string links =
      "SELECT EMPLEADO, CNSHEVM, INDAPLANACCION, CNSHEPA, CNSHEPD FROM HEVM WHERE CNSHEPA <> '' "
      "OR EMPLEADO < 'E100010' ORDER BY EMPLEADO, CNSHEVM";
  const auto plans_before = all_rows(db, plans), aspects_before = all_rows(db, aspects),
             links_before = all_rows(db, links);
  ASSERT_EQ(plans_before.size(), 2u);
  ASSERT_EQ(links_before.size(), 27u);
  db.close_thread_connection();

  const qxtest::Killed killed =
      qxtest::kill_in_the_middle([&](int out) { generate_until_killed(tdb.url(), out); });
  ASSERT_TRUE(killed.reached_middle)
      << "the child stopped before the middle of the generation (7: its progress "
         "did not count employees), status "
      << killed.exit_code;
  ASSERT_TRUE(killed.by_sigkill);

  EXPECT_EQ(all_rows(db, plans), plans_before);
  EXPECT_EQ(all_rows(db, aspects), aspects_before);
  EXPECT_EQ(all_rows(db, links), links_before);
}

}  // namespace
