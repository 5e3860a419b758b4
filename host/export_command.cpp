// qxev export TABLE: a table's rows to CSV or to an Excel workbook.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "host/batch.h"
#include "platform/db/database.h"
#include "suite/dictionary/dictionary.h"
#include "suite/exchange/export.h"
#include "suite/exchange/tables.h"

namespace host {

namespace {

struct Options {
  std::string url, table, format, out;
};

// The size test comes first because the subtraction is unsigned and would wrap for a name shorter
// than the ending. For "a.xlsx" and ".xlsx" the comparison starts at 6 - 5 = 1.
bool ends_with(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Writes one table to a file and reports the row count. A database without a schema ends with 1
// here and is not migrated, so an export does not create tables.
int run(const Options& o, const platform::db::Table& t, platform::Session& s) {
  if (suite::installed_version(s.database()) == 0) {
    std::cerr << "qxev: la base de datos no tiene las tablas de qxev: cree el esquema con qxev db init\n";
    return 1;
  }
  std::string format = o.format;
  // An explicit --format wins over the extension of --out. With neither option given, ends_with
  // fails on the empty name, so the format is csv and the file is the table code plus ".csv".
  if (format.empty()) format = ends_with(o.out, ".xlsx") ? "xlsx" : "csv";
  const std::string out = o.out.empty() ? t.code + "." + format : o.out;
  suite::exchange::ExportOptions eo;
  eo.format = format == "xlsx" ? suite::exchange::Format::Xlsx : suite::exchange::Format::Csv;
  // Progress is drawn only on a terminal, which keeps carriage returns and escape codes out of a
  // redirected error log.
  const bool terminal = isatty(STDERR_FILENO);
  // Starts at the present time, so an export that finishes within 200 ms shows no progress at all.
  auto shown = std::chrono::steady_clock::now();
  if (terminal)
    eo.progress = [&](long rows, long total) {
      auto now = std::chrono::steady_clock::now();
      if (now - shown < std::chrono::milliseconds(200)) return;
      shown = now;
      // The carriage return redraws the same line. A total of 0 shows as 100 %, which avoids
      // dividing by zero.
      std::fprintf(stderr, "\r%s: %ld de %ld filas (%d %%)  ", t.code.c_str(), rows, total,
                   total > 0 ? static_cast<int>(100.0 * static_cast<double>(rows) / static_cast<double>(total)) : 100);
      std::fflush(stderr);
    };
  long rows = 0;
  try {
    rows = suite::exchange::export_table(s.database(), t, out, eo);
  } catch (const std::runtime_error& e) {
    if (terminal) std::fprintf(stderr, "\r\033[K");
    std::cerr << "qxev: " << t.code << ": " << e.what() << '\n';
    return 1;
  }
  // Erases the progress line so that the result does not share it.
  if (terminal) std::fprintf(stderr, "\r\033[K");
  std::cout << t.code << ": " << rows << (rows == 1 ? " fila exportada a " : " filas exportadas a ")
            << out << '\n';
  return 0;
}

}  // namespace

void add_export_command(CLI::App& app) {
  auto o = std::make_shared<Options>();
  auto* cmd = app.add_subcommand("export", "exporta las filas de una tabla a CSV o a Excel");
  cmd->add_option("TABLE", o->table, "tabla: " + suite::exchange::joined(suite::exchange::exportable_tables()))
      ->required();
  add_db_option(*cmd, o->url);
  cmd->add_option("--format", o->format, "csv o xlsx (por omisión, según la extensión de --out; si no, csv)")
      ->check(CLI::IsMember({"csv", "xlsx"}));
  cmd->add_option("--out", o->out, "archivo que se escribe (por omisión TABLA.csv o TABLA.xlsx)");
  cmd->callback([o] {
    // Null for a table that is not offered; run_on_table ends the command in that case before the
    // body runs, so dereferencing t in the lambda is sound.
    const platform::db::Table* t = suite::exchange::exportable(o->table);
    run_on_table(t, o->table, "exportar", "exportan", suite::exchange::exportable_tables(), o->url,
                 [o, t](platform::Session& s) { return run(*o, *t, s); });
  });
}

}  // namespace host
