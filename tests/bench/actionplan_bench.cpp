// The action-plan generation of a whole evaluation of 50,000 employees, 20 result lines each,
// three of them marked for the plan (50,000 plans, 150,000 aspects, 150,000 back-links), on
// SQLite and on PostgreSQL (QXEV_BENCH_PG), with the deletion of the plans made before ticked.
// It is measured against its limit, measured in the same run: the very rows it writes, from
// memory, in one transaction, written in bulk (the plans and the aspects by one prepared
// INSERT on SQLite and COPY on PostgreSQL, the back-links by the back end's keyed bulk
// update). Each round runs the limit and then the generation on emptied plans; three rounds,
// medians reported.
//
//   tests/bench/run build actionplan
//   build/bin/qxev_actionplan_bench [--sqlite|--postgresql] [EMPLOYEES]
#include "qxev/actionplans/plan_generation.cpp"
// The benchmark.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/row_sink.h"
#include "platform/db/statement.h"
#include "suite/dictionary/dictionary.h"
#include "tests/support/testdb.h"

namespace {

constexpr int kRounds = 3;
constexpr int kLinesPerEmployee = 20;
// Used only in the printed summary. The marking itself is the list (2, 9, 15) in build()'s SQL, so
// both must change together.
constexpr int kMarkedPerEmployee = 3;

using platform::db::Query;

double seconds_of(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's rounds in order. It needs at least one value. With
// three rounds it picks index 1: 3.1, 2.9, 3.4 gives 3.1.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Result {
  std::string backend, what;
  long rows;
  double seconds, limit;
};

// Clears up after the previous step so that the next timed one does not pay for it: dead rows and
// stale statistics on PostgreSQL, a grown write-ahead log on SQLite.
void settle(qxtest::TestDatabase& tdb) {
  if (tdb.postgresql()) {
    for (const char* t : {"HEPA", "HEPD", "HEVM"})
      Query(tdb.db(), std::string("VACUUM ANALYZE ") + t).execute();
  } else {
    Query(tdb.db(), "PRAGMA wal_checkpoint(TRUNCATE)").each([](const soci::row&) { return false; });
  }
}

// No plans, and no line linked to one.
void empty(qxtest::TestDatabase& tdb) {
  Query(tdb.db(), "DELETE FROM HEPD").execute();
  Query(tdb.db(), "DELETE FROM HEPA").execute();
  // The condition keeps the update to linked lines. With 50,000 employees that is 150,000 lines
  // out of 1,000,000.
  Query(tdb.db(), "UPDATE HEVM SET CNSHEPA = '', CNSHEPD = '' WHERE CNSHEPA <> ''").execute();
  settle(tdb);
}

// Rows as the generation wrote them, every column as text.
struct Rows {
  // Points into the dictionary's table description and owns nothing.
  std::vector<const platform::db::Column*> columns;
  // The value of row i and column c is at i * columns.size() + c. The plans have 9 columns, so
  // their row 2 starts at index 18.
  std::vector<std::string> values;  // row-major
  long count = 0;
};

// The select list follows the order of `names`, so position i in a row belongs to columns[i]. The
// `where` text is appended as it stands and must begin with a space.
Rows read_rows(qxtest::TestDatabase& tdb, const char* table, const std::vector<std::string>& names,
               const std::string& where = "") {
  Rows r;
  const auto& t = suite::table(table);
  std::string list;
  for (const auto& n : names) {
    r.columns.push_back(&t.column(n));
    list += (list.empty() ? "" : ", ") + n;
  }
  Query(tdb.db(), "SELECT " + list + " FROM " + table + where).each([&](const soci::row& row) {
    for (size_t i = 0; i < r.columns.size(); ++i) r.values.push_back(platform::db::row_text(row, i));
    ++r.count;
    return true;
  });
  return r;
}

// Walks the flat values with one running index, so the sink must expect the columns in the order
// of rows.columns. Real columns go in as numbers, with an empty text sent as 0, and the others as
// text.
void feed(platform::db::RowSink& sink, const Rows& rows) {
  size_t v = 0;
  for (long i = 0; i < rows.count; ++i) {
    for (const auto* c : rows.columns) {
      const std::string& value = rows.values[v++];
      if (c->type == platform::db::Type::Real)
        sink.number(value.empty() ? 0 : std::strtod(value.c_str(), nullptr));
      else
        sink.text(value);
    }
    sink.end_row();
  }
  // The sink's own row count is compared with the rows sent, so a short write stops the benchmark
  // instead of making the limit look faster.
  if (sink.finish() != rows.count) throw std::runtime_error("the bulk write lost rows");
}

// The limit: the plans and the aspects inserted in bulk, the back-links updated in bulk, in
// one transaction.
double limit(qxtest::TestDatabase& tdb, const Rows& plans, const Rows& aspects,
             const Rows& links) {
  auto& db = tdb.db();
  return seconds_of([&] {
    // The transaction opens and commits inside the timed work, so the limit includes the cost of
    // the commit.
    platform::db::Transaction tx(db);
    feed(*db.dialect().row_loader(db.sql(), platform::db::TempTable{"HEPA", plans.columns, 0}),
         plans);
    feed(*db.dialect().row_loader(db.sql(), platform::db::TempTable{"HEPD", aspects.columns, 0}),
         aspects);
    const auto& hevm = suite::table("HEVM");
    // The three key columns come first and the two updated ones after them. This must match the
    // column order of `links` in measure(), because feed() sends values by position.
    feed(*db.dialect().keyed_updater(
             db.sql(), hevm, {&hevm.column("CNSHEV"), &hevm.column("EMPLEADO"), &hevm.column("CNSHEVM")},
             {&hevm.column("CNSHEPA"), &hevm.column("CNSHEPD")}),
         links);
    tx.commit();
  });
}

// Builds one evaluation, then one HEVE row for each employee, then the HEVM lines by crossing
// those rows with the numbers 0 to 19. The last insert reads HEVE, so it must come after it.
// Employee codes start at E100001, and 50,000 employees give 1,000,000 lines.
void build(qxtest::TestDatabase& tdb, int employees) {
  auto& db = tdb.db();
  Query(db, "INSERT INTO HEV (CNSHEV, DESCRIPCION) VALUES ('BENCH', 'Evaluacion de prueba')")
      .execute();
  Query(db,
        "INSERT INTO HEVE (CNSHEV, EMPLEADO, EVALUADOR, OFICIO, PUNTAJETOT, FPROGRAMADA, FREAL, "
        "OBSERVACIONESJ, OBSERVACIONESE) WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 "
        "FROM N WHERE I < ?) SELECT 'BENCH', 'E' || CAST(100000 + I AS TEXT), 'EVAL1', 'OFI' || "
        "CAST(I % 50 AS TEXT), 40 + I % 60, ?, ?, 'Debe mejorar la "
        "comunicacion con el equipo', 'De acuerdo' FROM N")
      .bind(employees)
      .bind(platform::db::DateValue{46080})
      .bind(platform::db::DateValue{46094})
      .execute();
  // Lines 0 to 19 of each employee; lines 2, 9 and 15 marked.
  Query(db,
        "INSERT INTO HEVM (CNSHEV, EMPLEADO, CNSHEVM, INDEVALUACION, OFICIO, HABILIDAD, "
        "CODPREGUNTA, PREGUNTA, CNSHETV, LIMITE_INF, NIVEL, PUNTAJE, FACTOR, INDAPLANACCION) WITH "
        "RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < ?) SELECT E.CNSHEV, "
        "E.EMPLEADO, CAST(4610012345 + N.I AS TEXT), 'C', E.OFICIO, 'H' || CAST(N.I % 4 AS TEXT), "
        "'P' || CAST(N.I AS TEXT), 'Demuestra la competencia en su trabajo diario', 'T5', 2.5, "
        "'Alto', 1.25, 0.5, CASE WHEN N.I IN (2, 9, 15) THEN '1' ELSE '' END FROM HEVE E CROSS "
        "JOIN N")
      .bind(kLinesPerEmployee - 1)
      .execute();
  settle(tdb);
}

Result measure(qxtest::TestDatabase& tdb, const std::string& backend) {
  auto generation = [&] {
    // Any other outcome becomes an exception, so a generation that stopped early is never reported
    // as a time.
    if (qxev::plans::generate(tdb.db(), "BENCH", "", true) != qxev::plans::Outcome::kDone)
      throw std::runtime_error("the generation did not end");
  };
  empty(tdb);
  // This first run is not timed. It produces the rows that the limit writes back later, and they
  // must be read into memory before the loop empties the tables.
  generation();
  const Rows plans = read_rows(tdb, "HEPA",
                               {"CNSHEPA", "CNSHEV", "EMPLEADO", "FREAL", "FPROGRAMADA", "PUNTAJE",
                                "OBSERVACIONESJ", "OBSERVACIONESE", "EFICACIA"});
  const Rows aspects =
      read_rows(tdb, "HEPD",
                {"CNSHEV", "EMPLEADO", "CNSHEVM", "CNSHEPA", "CNSHEPD", "HABILIDAD", "OFICIO",
                 "CODAUX", "CNSFTE", "CNSFTEG", "COD_VALOR", "FECHA", "CUANTOTIENE"});
  const Rows links = read_rows(tdb, "HEVM", {"CNSHEV", "EMPLEADO", "CNSHEVM", "CNSHEPA", "CNSHEPD"},
                               " WHERE CNSHEPA <> ''");
  // The size of the work for both sides. For 50,000 employees it is 50,000 + 150,000 + 150,000 =
  // 350,000 rows.
  const long rows = plans.count + aspects.count + links.count;
  std::vector<double> op, lim;
  for (int round = 0; round < kRounds; ++round) {
    // Emptying happens outside the timed parts and before both of them, so the limit and the
    // generation start from the same state.
    empty(tdb);
    lim.push_back(limit(tdb, plans, aspects, links));
    empty(tdb);
    op.push_back(seconds_of(generation));
    // Counts what this round's generation left behind. A total that differs from the first run
    // would mean the two times cover different work. Only the number of rows is compared, not
    // their values.
    const long made = static_cast<long>(tdb.scalar("SELECT COUNT(*) FROM HEPA")) +
                      static_cast<long>(tdb.scalar("SELECT COUNT(*) FROM HEPD")) +
                      static_cast<long>(tdb.scalar("SELECT COUNT(*) FROM HEVM WHERE CNSHEPA <> ''"));
    if (made != rows) throw std::runtime_error("the generation wrote a different number of rows");
    std::printf("# %s round %d: rows=%ld seconds=%.3f limit_seconds=%.3f\n", backend.c_str(),
                round + 1, rows, op.back(), lim.back());
    std::fflush(stdout);
  }
  return {backend, "generation", rows, median(op), median(lim)};
}

void run_backend(const std::string& backend, int employees, std::vector<Result>& results) {
  // Must be set before `tdb` is constructed, since the backend's name is not passed to it in any
  // other way.
  setenv("QXEV_TEST_BACKEND", backend.c_str(), 1);
  qxtest::TestDatabase tdb;
  const double built = seconds_of([&] { build(tdb, employees); });
  std::printf("# %s: %d employees, %d lines each, %d marked, built in %.1f s\n", backend.c_str(),
              employees, kLinesPerEmployee, kMarkedPerEmployee, built);
  results.push_back(measure(tdb, backend));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> backends = {"sqlite", "postgresql"};
  int employees = 50000;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Dropping the two dashes gives the backend's name. Each such flag replaces the list, so when
    // both are given the last one wins. Any other argument is taken as the number of employees.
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
        // An unset or empty QXEV_BENCH_PG skips PostgreSQL and leaves the exit code at 0.
        run_backend("sqlite", employees, results);
      } else if (const char* pg = std::getenv("QXEV_BENCH_PG"); pg && *pg) {
        setenv("QXEV_TEST_PG", pg, 1);
        run_backend("postgresql", employees, results);
      } else {
        std::printf("# QXEV_BENCH_PG is not set: PostgreSQL skipped\n");
      }
    }
  } catch (const std::exception& e) {
    // A failure ends the remaining backends too, but results already finished are still printed
    // below, with exit code 1.
    std::fprintf(stderr, "actionplan_bench: %s\n", e.what());
    rc = 1;
  }
  // The ratio is the generation's median over the limit's: 3.0 s against 2.0 s prints 1.50, and
  // 1.00 would mean the generation is as fast as the bulk write.
  for (const auto& r : results)
    std::printf("actionplan %s %s rows=%ld seconds=%.3f limit_seconds=%.3f ratio=%.2f\n",
                r.backend.c_str(), r.what.c_str(), r.rows, r.seconds, r.limit, r.seconds / r.limit);
  return rc;
}
