// The employee assignment's two bulk operations on SQLite and on PostgreSQL (QXEV_BENCH_PG):
//   - the assignment of 50,000 employees of the master to one evaluator;
//   - the result-line generation for them, 20 competency questions per job (1,000,000 lines);
//   - the same with the factor questions too.
// Each is measured against its limit, measured in the same run: a plain bulk insert of the
// very rows the operation writes, from memory, in one transaction (one prepared INSERT on
// SQLite, COPY on PostgreSQL). Each round runs the limit and then the operation on an emptied
// table; three rounds, medians reported.
//
//   tests/bench/run build generate
//   build/bin/qxev_generate_bench [--sqlite|--postgresql] [EMPLOYEES]
#include "qxev/preparation/assign_employees.cpp"
#include "qxev/preparation/classification.cpp"
#include "qxev/preparation/employee_condition.cpp"
#include "qxev/preparation/generate_competencies.cpp"
// The benchmark.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/row_sink.h"
#include "platform/text/dates.h"
#include "platform/db/statement.h"
#include "suite/dictionary/dictionary.h"
#include "tests/support/testdb.h"

namespace {

constexpr int kRounds = 3;
constexpr int kJobs = 50;
constexpr int kQuestionsPerJob = 20;
constexpr int kFactorQuestions = 6;  // two factors of three questions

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
  std::string backend, what;
  long rows;
  double seconds, limit;
};

void settle(qxtest::TestDatabase& tdb, const char* table) {
  if (tdb.postgresql())
    Query(tdb.db(), std::string("VACUUM ANALYZE ") + table).execute();
  else
    Query(tdb.db(), "PRAGMA wal_checkpoint(TRUNCATE)").each([](const soci::row&) { return false; });
}

void empty(qxtest::TestDatabase& tdb, const char* table) {
  Query(tdb.db(), std::string("DELETE FROM ") + table).execute();
  settle(tdb, table);
}

// Rows as the operation wrote them: every column's text, or number for the reals.
struct Rows {
  std::vector<const platform::db::Column*> columns;
  std::vector<std::string> texts;  // row-major, one per text column
  std::vector<double> numbers;     // row-major, one per number column
  long count = 0;
};

Rows read_rows(qxtest::TestDatabase& tdb, const char* table,
               const std::vector<std::string>& names) {
  Rows r;
  const auto& t = suite::table(table);
  std::string list;
  for (const auto& n : names) {
    r.columns.push_back(&t.column(n));
    list += (list.empty() ? "" : ", ") + n;
  }
  Query(tdb.db(), "SELECT " + list + " FROM " + table).each([&](const soci::row& row) {
    for (size_t i = 0; i < r.columns.size(); ++i) {
      if (r.columns[i]->type == platform::db::Type::Real)
        r.numbers.push_back(platform::db::row_number(row, i));
      else
        r.texts.push_back(platform::db::row_text(row, i));
    }
    ++r.count;
    return true;
  });
  return r;
}

// The limit: the same rows, loaded in bulk in one transaction.
double bulk_insert(qxtest::TestDatabase& tdb, const char* table, const Rows& rows) {
  return seconds_of([&] {
    platform::db::Transaction tx(tdb.db());
    auto sink = tdb.db().dialect().row_loader(tdb.db().sql(),
                                              platform::db::TempTable{table, rows.columns, 0});
    size_t ti = 0, ni = 0;
    for (long i = 0; i < rows.count; ++i) {
      for (const auto* c : rows.columns) {
        if (c->type == platform::db::Type::Real)
          sink->number(rows.numbers[ni++]);
        else
          sink->text(rows.texts[ti++]);
      }
      sink->end_row();
    }
    if (sink->finish() != rows.count) throw std::runtime_error("the bulk insert lost rows");
    tx.commit();
  });
}

// 50 jobs of 20 questions each, two factors of three questions, and the employees spread
// over the jobs and ten areas.
void build(qxtest::TestDatabase& tdb, int employees) {
  auto& db = tdb.db();
  Query(db, "INSERT INTO HEV (CNSHEV, DESCRIPCION) VALUES ('BENCH', 'Evaluacion de prueba')")
      .execute();
  Query(db,
        "INSERT INTO EMP (EMPLEADO, APELLIDOS, NOMBRES, AREA, OFICIO, GRUPO, SUBGRUPO, DPTO, "
        "CCOSTO, UBICACION, NIVEL, SECCION, COMPANIA, SUC_CIA, DIVISION, PROYECTO, "
        "REL_LABORAL, CDG_CCF) WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N "
        "WHERE I < ?) SELECT 'E' || CAST(100000 + I AS TEXT), 'Apellido ' || CAST(I AS TEXT), "
        "'Nombre', 'AREA' || CAST(I % 10 AS TEXT), 'OFI' || CAST(I % ? AS TEXT), 'G1', 'SG1', "
        "'DPTO' || CAST(I % 7 AS TEXT), 'CC' || CAST(I % 31 AS TEXT), 'UB1', 'N' || CAST(I % 5 "
        "AS TEXT), 'S1', '01', 'SUC1', 'DIV1', 'PRY1', 'INDEF', 'C001' FROM N")
      .bind(employees)
      .bind(kJobs)
      .execute();
  Query(db,
        "INSERT INTO OHAV (OFICIO, HABILIDAD, CODPREGUNTA, FACTOR, PREGUNTA, PESOPARCIAL, "
        "PONDERADOR) WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < "
        "?) SELECT 'OFI' || CAST(I / ? AS TEXT), 'H' || CAST(I % 4 AS TEXT), 'P' || CAST(I % ? "
        "AS TEXT), 0.5, 'Demuestra la competencia en su trabajo diario, pregunta ' || CAST(I AS "
        "TEXT), 0.25, 1 FROM N")
      .bind(kJobs * kQuestionsPerJob - 1)
      .bind(kQuestionsPerJob)
      .bind(kQuestionsPerJob)
      .execute();
  for (const char* f : {"F1", "F2"}) {
    Query(db, "INSERT INTO FTE (CNSFTE, DESCRIPCION, PONDERADOR) VALUES (?, 'Factor', 2)")
        .bind(f)
        .execute();
    for (int q = 1; q <= kFactorQuestions / 2; ++q)
      Query(db, "INSERT INTO FTEG (CNSFTE, CNSFTEG, DESCRIPCION, PESO) VALUES (?, ?, 'P', 1)")
          .bind(f)
          .bind("Q" + std::to_string(q))
          .execute();
  }
}

// Rounds of limit and operation; the operation's rows, read after a first run that is not
// measured, are the limit's.
Result measure(qxtest::TestDatabase& tdb, const std::string& backend, const std::string& what,
               const char* table, const std::vector<std::string>& columns,
               const std::function<void()>& operation) {
  empty(tdb, table);
  operation();
  const Rows rows = read_rows(tdb, table, columns);
  std::vector<double> op, limit;
  for (int round = 0; round < kRounds; ++round) {
    empty(tdb, table);
    limit.push_back(bulk_insert(tdb, table, rows));
    empty(tdb, table);
    op.push_back(seconds_of(operation));
    const long made = static_cast<long>(tdb.scalar(std::string("SELECT COUNT(*) FROM ") + table));
    if (made != rows.count) throw std::runtime_error(what + " made a different number of rows");
    std::printf("# %s %s round %d: rows=%ld seconds=%.3f limit_seconds=%.3f\n", backend.c_str(),
                what.c_str(), round + 1, rows.count, op.back(), limit.back());
    std::fflush(stdout);
  }
  return {backend, what, rows.count, median(op), median(limit)};
}

void run_backend(const std::string& backend, int employees, std::vector<Result>& results) {
  setenv("QXEV_TEST_BACKEND", backend.c_str(), 1);
  qxtest::TestDatabase tdb;
  const double built = seconds_of([&] { build(tdb, employees); });
  std::printf("# %s: %d employees, %d jobs of %d questions built in %.1f s\n", backend.c_str(),
              employees, kJobs, kQuestionsPerJob, built);
  auto& g = suite::glo();
  g.EVALUACION = "BENCH";
  g.EVALUADOR = "EVAL1";
  g.F_I = platform::text::today();
  g.BORRACLA = 0;
  g.QCL = {{1, "Area", "AREA0", "AREA9", "EMP.AREA"}};

  std::vector<std::string> heve = {"CNSHEV", "EMPLEADO", "EVALUADOR", "FPROGRAMADA"};
  for (const auto& c : qxev::snapshot_columns()) heve.push_back(c);
  results.push_back(measure(tdb, backend, "employees", "HEVE", heve, qxev::assign_employees));
  // The employees stay for the lines.
  qxev::assign_employees();

  const std::vector<std::string> hevm = {
      "CNSHEV",   "EMPLEADO", "CNSHEVM", "INDEVALUACION", "OFICIO",     "HABILIDAD", "CODPREGUNTA",
      "PREGUNTA", "CNSFTE",   "CNSFTEG", "PESOPARCIAL",   "PONDERADOR", "FACTOR"};
  g.GENFACTORES = 0;
  results.push_back(measure(tdb, backend, "lines", "HEVM", hevm, qxev::generate_competencies));
  g.GENFACTORES = 1;
  results.push_back(
      measure(tdb, backend, "lines_with_factors", "HEVM", hevm, qxev::generate_competencies));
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
        run_backend("sqlite", employees, results);
      } else if (const char* pg = std::getenv("QXEV_BENCH_PG"); pg && *pg) {
        setenv("QXEV_TEST_PG", pg, 1);
        run_backend("postgresql", employees, results);
      } else {
        std::printf("# QXEV_BENCH_PG is not set: PostgreSQL skipped\n");
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "generate_bench: %s\n", e.what());
    rc = 1;
  }
  for (const auto& r : results)
    std::printf("generate %s %s rows=%ld seconds=%.3f limit_seconds=%.3f ratio=%.2f\n",
                r.backend.c_str(), r.what.c_str(), r.rows, r.seconds, r.limit, r.seconds / r.limit);
  return rc;
}
