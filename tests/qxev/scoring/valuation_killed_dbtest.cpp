// A process killed in the middle of the automatic valuation of a whole evaluation: the
// evaluation is found exactly as it was before, none of the employees already valued by then
// included.
// The bulk operations' shared steps (generation_support.cpp) come with the test support
// library.
#include "qxev/scoring/valuation.cpp"
// The test.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/statement.h"
#include "tests/support/killed.h"
#include "tests/support/testdb.h"

namespace {

using platform::db::Query;

constexpr long kEmployees = 12000;  // three slices

// The child's work: never returns. Its valuation stops for good once the first slice is
// written, after it said "mid" on `out` with the spread it saw then.
[[noreturn]] void value_until_killed(const std::string& url, int out) {
  try {
    auto db = std::make_shared<platform::db::Database>(url);
    platform::Session session(db, "clerk", platform::Session::Kind::Web);
    platform::SessionScope scope(session);
    int reports = 0;
    qxev::valuation::value_all(*db, "EV1", "TV", [&](const qxev::valuation::Spread& s) {
      if (++reports < 2) return;  // the spread before anything was valued
      // The spread after the first slice: some valued, the rest still on what they held,
      // and nobody lost.
      if (s.total() != kEmployees || s.unvalued == kEmployees || s.unvalued == 0) _exit(7);
      if (::write(out, "mid\n", 4) != 4) _exit(5);
      for (;;) ::pause();
    });
    _exit(4);  // it ended before it could be killed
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

TEST(KilledValuation, TheEvaluationIsFoundExactlyAsItWasBefore) {
  qxtest::TestDatabase tdb;
  auto& db = tdb.db();
  Query(db, "INSERT INTO HETV (CNSHETV, DESCRIPCION, TIPOESCALA) VALUES ('TV', 'Tabla', 'V')")
      .execute();
  Query(db,
        "INSERT INTO HETP (CNSHETV, LIMITE_INF, LIMITE_SUP, NIVEL) VALUES ('TV', 10, 49.99, "
        "'Bajo'), ('TV', 50, 100, 'Alto')")
      .execute();
  Query(db,
        "INSERT INTO HEV (CNSHEV, DESCRIPCION, CNSHETV, TPVALORACION) VALUES ('EV1', "
        "'Evaluacion', 'TV', 'A')")
      .execute();
  // Totals from 0 to 99; every employee holds a valuation of its own before (some on no level).
  Query(db,
        "INSERT INTO HEVE (CNSHEV, EMPLEADO, EVALUADOR, PUNTAJETOT, LIMITE_INF) WITH RECURSIVE "
        "N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < ?) SELECT 'EV1', 'E' || "
        "CAST(100000 + I AS TEXT), 'V' || CAST(I % 3 AS TEXT), I % 100, CASE WHEN I % 2 = 0 "
        "THEN 10 ELSE 7 END FROM N")
      .bind(static_cast<int>(kEmployees))
      .execute();
  const std::string employees =
      "SELECT EMPLEADO, EVALUADOR, PUNTAJETOT, LIMITE_INF FROM HEVE ORDER BY EMPLEADO";
  const auto before = all_rows(db, employees);
  ASSERT_EQ(before.size(), static_cast<size_t>(kEmployees));
  db.close_thread_connection();

  const qxtest::Killed killed =
      qxtest::kill_in_the_middle([&](int out) { value_until_killed(tdb.url(), out); });
  ASSERT_TRUE(killed.reached_middle)
      << "the child stopped before the middle of the valuation (7: the spread it "
         "saw then was wrong), status "
      << killed.exit_code;
  ASSERT_TRUE(killed.by_sigkill);

  EXPECT_EQ(all_rows(db, employees), before);
  // And the valuation runs to its end afterwards, on the very rows the killed one held.
  EXPECT_EQ(qxev::valuation::value_all(db, "EV1", "TV", nullptr), qxev::valuation::Outcome::kDone);
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM HEVE WHERE LIMITE_INF = 50"), kEmployees / 2);
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM HEVE WHERE LIMITE_INF = 10"), kEmployees * 40 / 100);
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM HEVE WHERE LIMITE_INF = 0"), kEmployees / 10);
}

}  // namespace
