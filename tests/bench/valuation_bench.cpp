// The automatic valuation of a whole evaluation on SQLite and on PostgreSQL (QXEV_BENCH_PG):
// 50,000 employees spread over three evaluators, totals from 0 to 109.99, a valuation table
// of five levels with a gap between two of them.
// Measured against its limit, measured in the same run: the one plain UPDATE that gives every
// employee of the evaluation its level, in one transaction, without the slices, the progress
// and the counts of the chart. Each round puts every valuation back to 0 (not measured), runs
// the limit, puts them back again and runs the valuation; three rounds, medians reported.
//
//   tests/bench/run build valuation
//   build/bin/qxev_valuation_bench [--sqlite|--postgresql] [EMPLOYEES]
#include "qxev/scoring/valuation.cpp"
// The benchmark.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/statement.h"
#include "tests/support/testdb.h"

namespace {

constexpr int kRounds = 3;

using platform::db::Query;

double seconds_of(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Result {
  std::string backend;
  long rows;
  double seconds, limit;
};

void build(qxtest::TestDatabase& tdb, int employees) {
  auto& db = tdb.db();
  Query(db, "INSERT INTO HETV (CNSHETV, DESCRIPCION, TIPOESCALA) VALUES ('TV', 'Tabla', 'V')")
      .execute();
  Query(db,
        "INSERT INTO HETP (CNSHETV, LIMITE_INF, LIMITE_SUP, NIVEL) VALUES ('TV', 0, 39.99, "
        "'Deficiente'), ('TV', 40, 59.99, 'Insuficiente'), ('TV', 60, 74.99, 'Bueno'), ('TV', "
        "75, 89.99, 'Muy bueno'), ('TV', 90.5, 100, 'Excelente')")
      .execute();
  Query(db, "INSERT INTO HEV (CNSHEV, DESCRIPCION, CNSHETV, TPVALORACION) VALUES ('BENCH', "
            "'Evaluacion de prueba', 'TV', 'A')")
      .execute();
  // Another evaluation of the same size, which the valuation leaves alone.
  Query(db, "INSERT INTO HEV (CNSHEV, DESCRIPCION, CNSHETV) VALUES ('OTRA', 'Otra', 'TV')")
      .execute();
  for (const char* evaluation : {"BENCH", "OTRA"}) {
    Query(db,
          "INSERT INTO HEVE (CNSHEV, EMPLEADO, EVALUADOR, PUNTAJETOT) WITH RECURSIVE N(I) AS "
          "(SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < ?) SELECT ?, 'E' || CAST(100000 + "
          "I AS TEXT), 'EVAL' || CAST(I % 3 AS TEXT), (I * 37 % 11000) / 100.0 FROM N")
        .bind(employees)
        .bind(evaluation)
        .execute();
  }
  if (tdb.postgresql()) Query(db, "VACUUM ANALYZE HEVE").execute();
}

// The valuations as they stand, in employee order.
std::vector<double> valuations(qxtest::TestDatabase& tdb) {
  std::vector<double> out;
  Query(tdb.db(), "SELECT LIMITE_INF FROM HEVE WHERE CNSHEV = 'BENCH' ORDER BY EMPLEADO")
      .each([&](const soci::row& r) {
        out.push_back(platform::db::row_number(r, 0));
        return true;
      });
  return out;
}

void clear(qxtest::TestDatabase& tdb) {
  Query(tdb.db(), "UPDATE HEVE SET LIMITE_INF = 0").execute();
  if (tdb.postgresql())
    Query(tdb.db(), "VACUUM ANALYZE HEVE").execute();
  else
    Query(tdb.db(), "PRAGMA wal_checkpoint(TRUNCATE)").each([](const soci::row&) { return false; });
}

double plain_update(qxtest::TestDatabase& tdb) {
  return seconds_of([&] {
    platform::db::Transaction tx(tdb.db());
    Query(tdb.db(),
          "UPDATE HEVE SET LIMITE_INF = COALESCE((SELECT HETP.LIMITE_INF FROM HETP WHERE "
          "HETP.CNSHETV = ? AND HETP.LIMITE_INF <= HEVE.PUNTAJETOT AND HEVE.PUNTAJETOT <= "
          "HETP.LIMITE_SUP ORDER BY HETP.LIMITE_INF LIMIT 1), 0) WHERE CNSHEV = ?")
        .bind("TV")
        .bind("BENCH")
        .execute();
    tx.commit();
  });
}

Result run_backend(const std::string& backend, int employees) {
  setenv("QXEV_TEST_BACKEND", backend.c_str(), 1);
  qxtest::TestDatabase tdb;
  const double built = seconds_of([&] { build(tdb, employees); });
  std::printf("# %s: 2 evaluations of %d employees built in %.1f s\n", backend.c_str(), employees,
              built);
  long charted = 0;
  auto value = [&] {
    const auto outcome = qxev::valuation::value_all(
        tdb.db(), "BENCH", "TV",
        [&](const qxev::valuation::Spread& s) { charted = s.total(); });
    if (outcome != qxev::valuation::Outcome::kDone) throw std::runtime_error("not valued");
  };
  // Both give the same valuations.
  clear(tdb);
  plain_update(tdb);
  const std::vector<double> expected = valuations(tdb);
  clear(tdb);
  value();
  if (valuations(tdb) != expected) throw std::runtime_error("the valuation differs from its limit");
  if (charted != employees) throw std::runtime_error("the chart lost employees");

  std::vector<double> op, limit;
  for (int round = 0; round < kRounds; ++round) {
    clear(tdb);
    limit.push_back(plain_update(tdb));
    clear(tdb);
    op.push_back(seconds_of(value));
    std::printf("# %s automatic round %d: rows=%d seconds=%.3f limit_seconds=%.3f\n",
                backend.c_str(), round + 1, employees, op.back(), limit.back());
    std::fflush(stdout);
  }
  return {backend, employees, median(op), median(limit)};
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> backends = {"sqlite", "postgresql"};
  int employees = 50000;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--sqlite" || a == "--postgresql")
      backends = {a.substr(2)};
    else
      employees = std::atoi(argv[i]);
  }
  std::vector<Result> results;
  int rc = 0;
  try {
    for (const auto& backend : backends) {
      if (backend == "sqlite") {
        results.push_back(run_backend("sqlite", employees));
      } else if (const char* pg = std::getenv("QXEV_BENCH_PG"); pg && *pg) {
        setenv("QXEV_TEST_PG", pg, 1);
        results.push_back(run_backend("postgresql", employees));
      } else {
        std::printf("# QXEV_BENCH_PG is not set: PostgreSQL skipped\n");
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "valuation_bench: %s\n", e.what());
    rc = 1;
  }
  for (const auto& r : results)
    std::printf("valuation %s automatic rows=%ld seconds=%.3f limit_seconds=%.3f ratio=%.2f\n",
                r.backend.c_str(), r.rows, r.seconds, r.limit, r.seconds / r.limit);
  return rc;
}
