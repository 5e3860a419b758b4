// The import of a company's CSV files, as `qxev import` runs it: 100,000 employees (EMP) and
// 1,000,000 result lines (HEVM, a table the size of a large company's evaluations), on SQLite
// and on PostgreSQL (QXEV_BENCH_PG), each into an empty table of a fresh database. The limit,
// measured in the same run on another fresh database, is the plain bulk insert of the same
// rows: the dialect's bulk statement fed with values already made in memory, so what the
// limit leaves out is what the import adds, reading the file, checking every cell and key.
//
//   tests/bench/run build import        (or `make bench` for every benchmark)
//   build/bin/qxev_import_bench [--sqlite|--postgresql] [EMPLOYEES [LINES]]
//                                         (PostgreSQL only when QXEV_BENCH_PG is set)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/dialect.h"
#include "platform/db/statement.h"
#include "platform/text/dates.h"
#include "suite/dictionary/dictionary.h"
#include "suite/exchange/import.h"
#include "suite/exchange/values.h"
#include "tests/support/testdb.h"

namespace {

using platform::db::BulkColumn;
using platform::db::Column;
using platform::db::Table;
using platform::db::Type;

constexpr char kEvaluation[] = "BENCH";
constexpr size_t kBatchRows = 10000;  // as the import batches its statements

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One cell of a generated row: a text, or a number (a day number for dates).
struct Cell {
  std::string text;
  double number = 0;
};

const char* const kSurnames[] = {"García", "Rodríguez", "Martínez", "López", "Núñez",
                                 "Pérez",  "Gómez",     "Sánchez",  "Díaz",  "Muñoz"};
const char* const kNames[] = {"Ana", "Luis", "María José", "Íñigo", "Carmen", "Jorge", "Lucía"};

// The value of column `c` in row `i` of the generated table: what a company's file holds,
// with accents, decimals, dates and blanks.
Cell cell_of(const Table& t, const Column& c, long i) {
  Cell v;
  const std::string& n = c.name;
  if (t.code == "EMP") {
    if (n == "EMPLEADO") v.text = "E" + std::to_string(1000000 + i);
    else if (n == "APELLIDOS") v.text = std::string(kSurnames[i % 10]) + " " + kSurnames[(i / 10) % 10];
    else if (n == "NOMBRES") v.text = kNames[i % 7];
    else if (n == "SEXO") v.text = i % 2 ? "F" : "M";
    else if (n == "FECHAINGRESO") v.number = platform::text::day_number(2000 + i % 24, 1 + i % 12, 1 + i % 28);
    else if (n == "FECHANAC") v.number = platform::text::day_number(1960 + i % 40, 1 + i % 12, 1 + i % 28);
    else if (n == "HIJOS") v.number = static_cast<double>(i % 4);
    else if (n == "ESTADOCIVIL") v.text = i % 3 ? "Ca" : "So";
    else if (n == "DIRECCION") v.text = "Calle " + std::to_string(i % 300) + ", " + std::to_string(i % 9 + 1) + "º";
    else if (n == "TELEFONO") v.text = "6" + std::to_string(10000000 + i);
    else if (n == "CIUDAD" || n == "LUGARNAC") v.text = "C" + std::to_string(i % 50);
    else if (n == "OFICIO") v.text = "OF" + std::to_string(i % 120);
    else if (c.type == Type::Text && c.width >= 4) v.text = (n.substr(0, 2) + std::to_string(i % 17)).substr(0, static_cast<size_t>(c.width));
    return v;
  }
  // HEVM: 20 lines per employee, an answered competency line each.
  if (n == "CNSHEV") v.text = kEvaluation;
  else if (n == "EMPLEADO") v.text = "E" + std::to_string(1000000 + i / 20);
  else if (n == "CNSHEVM") v.text = std::to_string(46000000000LL + i);
  else if (n == "INDEVALUACION") v.text = "C";
  else if (n == "OFICIO") v.text = "OF" + std::to_string(i / 20 % 120);
  else if (n == "HABILIDAD") v.text = "H" + std::to_string(i % 20);
  else if (n == "CODPREGUNTA") v.text = "P" + std::to_string(i % 20);
  else if (n == "PREGUNTA") v.text = "¿Comunica con claridad y a tiempo lo que su equipo necesita? (" + std::to_string(i % 20) + ")";
  else if (n == "CNSHETV") v.text = "CAL5";
  else if (n == "LIMITE_INF") v.number = static_cast<double>(i % 5);
  else if (n == "NIVEL") v.text = "Nivel " + std::to_string(i % 5);
  else if (n == "VALORASGN") v.number = 2.5;
  else if (n == "PUNTAJE") v.number = static_cast<double>(i % 500) / 100.0;
  else if (n == "FACTOR" || n == "PONDERADOR") v.number = 1;
  else if (n == "PESOPARCIAL") v.number = 0.05;
  else if (n == "EVALUADOR") v.text = "E" + std::to_string(1000000 + i / 400);
  else if (n == "FECHAEVAL") v.number = platform::text::day_number(2026, 1 + i % 12, 1 + i % 28);
  return v;
}

// The CSV file of `rows` generated rows, as a Spanish spreadsheet saves it.
void write_csv(const Table& t, long rows, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "\xEF\xBB\xBF";
  for (size_t j = 0; j < t.columns.size(); ++j) out << (j ? ";" : "") << t.columns[j].name;
  out << "\r\n";
  std::string line;
  for (long i = 0; i < rows; ++i) {
    line.clear();
    for (size_t j = 0; j < t.columns.size(); ++j) {
      const Column& c = t.columns[j];
      const Cell v = cell_of(t, c, i);
      if (j) line += ';';
      if (platform::db::is_text_type(c.type))
        line += v.text;
      else if (c.type == Type::Date)
        line += suite::exchange::format_date(static_cast<int>(v.number));
      else
        line += suite::exchange::format_number(v.number, c.type);
    }
    line += "\r\n";
    out << line;
  }
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

// The limit: the same rows, made in memory batch by batch outside the clock, written by the
// dialect's bulk insert in one transaction.
double limit_seconds(platform::db::Database& db, const Table& t, long rows) {
  std::vector<BulkColumn> cols(t.columns.size());
  for (size_t j = 0; j < cols.size(); ++j) cols[j].column = &t.columns[j];
  double seconds = 0;
  auto start = std::chrono::steady_clock::now();
  platform::db::Transaction tx(db);
  seconds += seconds_since(start);
  for (long from = 0; from < rows; from += static_cast<long>(kBatchRows)) {
    for (auto& b : cols) {
      b.texts.clear();
      b.numbers.clear();
    }
    const long to = std::min(rows, from + static_cast<long>(kBatchRows));
    for (long i = from; i < to; ++i)
      for (auto& b : cols) {
        const Cell v = cell_of(t, *b.column, i);
        if (platform::db::is_text_type(b.column->type))
          b.texts.push_back(v.text);
        else if (b.column->type == Type::Date)
          b.texts.push_back(v.number > 0 ? platform::text::iso_date(static_cast<int>(v.number)) : "");
        else
          b.numbers.push_back(v.number);
      }
    start = std::chrono::steady_clock::now();
    db.dialect().bulk_insert(db.sql(), t, cols);
    seconds += seconds_since(start);
  }
  start = std::chrono::steady_clock::now();
  tx.commit();
  return seconds + seconds_since(start);
}

// The parent row the result lines hang from.
void add_evaluation(platform::db::Database& db) {
  platform::db::Query(db, "INSERT INTO HEV (CNSHEV, DESCRIPCION) VALUES (?, ?)")
      .bind(kEvaluation)
      .bind("Evaluación de la prueba de rendimiento")
      .execute();
}

struct Result {
  std::string backend, table;
  long rows;
  double seconds, limit;
};

void run_backend(const std::string& backend, const std::filesystem::path& dir, long employees,
                 long lines, std::vector<Result>& results) {
  setenv("QXEV_TEST_BACKEND", backend.c_str(), 1);
  for (const auto& [code, rows] : {std::pair<std::string, long>{"EMP", employees}, {"HEVM", lines}}) {
    if (rows <= 0) continue;
    const Table& t = suite::table(code);
    const std::string csv = (dir / (code + ".csv")).string();
    write_csv(t, rows, csv);
    double limit = 0, seconds = 0;
    {
      qxtest::TestDatabase tdb;
      if (code == "HEVM") add_evaluation(tdb.db());
      limit = limit_seconds(tdb.db(), t, rows);
    }
    {
      qxtest::TestDatabase tdb;
      if (code == "HEVM") add_evaluation(tdb.db());
      std::ifstream in(csv, std::ios::binary);
      suite::exchange::ImportOptions o;
      auto start = std::chrono::steady_clock::now();
      auto r = suite::exchange::import_csv(tdb.db(), t, in, o);
      seconds = seconds_since(start);
      if (!r.ok() || r.inserted != rows)
        throw std::runtime_error(code + ": the import failed: " +
                                 (r.problems.empty() ? "rows missing" : r.problems[0].text()));
      const long stored = static_cast<long>(tdb.scalar("SELECT COUNT(*) FROM " + code));
      if (stored != rows) throw std::runtime_error(code + ": " + std::to_string(stored) + " rows stored");
    }
    std::filesystem::remove(csv);
    std::printf("# %s %s rows=%ld import %.3f s (%.2f us/row), bulk insert %.3f s (%.2f us/row)\n",
                backend.c_str(), code.c_str(), rows, seconds, seconds * 1e6 / static_cast<double>(rows),
                limit, limit * 1e6 / static_cast<double>(rows));
    std::fflush(stdout);
    results.push_back({backend, code, rows, seconds, limit});
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> backends = {"sqlite", "postgresql"};
  std::vector<long> sizes;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--sqlite" || a == "--postgresql")
      backends = {a.substr(2)};
    else
      sizes.push_back(std::atol(argv[i]));
  }
  const long employees = sizes.size() > 0 ? sizes[0] : 100000;
  const long lines = sizes.size() > 1 ? sizes[1] : 1000000;
  if (employees < 0 || lines < 0) {
    std::fprintf(stderr, "import_bench: EMPLOYEES and LINES must be positive numbers\n");
    return 2;
  }
  auto dir =
      std::filesystem::temp_directory_path() / ("qxev-import-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::vector<Result> results;
  int rc = 0;
  try {
    for (const auto& backend : backends) {
      if (backend == "sqlite") {
        run_backend("sqlite", dir, employees, lines, results);
      } else if (const char* pg = std::getenv("QXEV_BENCH_PG"); pg && *pg) {
        setenv("QXEV_TEST_PG", pg, 1);
        run_backend("postgresql", dir, employees, lines, results);
      } else {
        std::printf("# QXEV_BENCH_PG is not set: PostgreSQL skipped\n");
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "import_bench: %s\n", e.what());
    rc = 1;
  }
  for (const auto& r : results)
    std::printf("import %s %s rows=%ld seconds=%.3f limit_seconds=%.3f ratio=%.2f\n",
                r.backend.c_str(), r.table.c_str(), r.rows, r.seconds, r.limit, r.seconds / r.limit);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return rc;
}
