// qxev import TABLE FILE: a company's own rows for a master table or a catalogue, from CSV.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "host/batch.h"
#include "platform/db/database.h"
#include "suite/dictionary/dictionary.h"
#include "suite/exchange/import.h"
#include "suite/exchange/tables.h"

namespace host {

namespace {

// Holds the command line as typed; mode starts as "insert", the value used when --mode is not
// given.
struct Options {
  std::string url, table, file, mode = "insert";
  bool dry_run = false;
};

// "12.345": the thousands as a Spanish reader groups them.
std::string grouped(long n) {
  std::string s = std::to_string(n < 0 ? -n : n);
  // Works from the right, so a dot already inserted does not shift the positions still to come:
  // 1234567 has 7 digits and gets dots at 4 and then 1, giving 1.234.567. Stopping at i > 0 keeps
  // 123456 from starting with a dot.
  for (int i = static_cast<int>(s.size()) - 3; i > 0; i -= 3) s.insert(static_cast<size_t>(i), ".");
  return (n < 0 ? "-" : "") + s;
}

// Imports one CSV file into the table and prints the counts, or the list of problems and 1. The
// file is opened before the migration, so a mistyped path leaves the schema as it was.
int run(const Options& o, const platform::db::Table& t, platform::Session& s) {
  std::ifstream in(o.file, std::ios::binary);
  if (!in) {
    std::cerr << "qxev: no se puede abrir el archivo " << o.file << '\n';
    return 1;
  }
  // Measures the file by going to its end, then goes back so that import_csv reads from the first
  // byte. The size serves only to work out the percentage.
  in.seekg(0, std::ios::end);
  const auto size = static_cast<double>(in.tellg());
  in.seekg(0);
  suite::migrate(s.database());

  suite::exchange::ImportOptions io;
  // The option check has already limited the word to three values, so the last branch means
  // "insert".
  io.mode = o.mode == "upsert"    ? suite::exchange::Mode::Upsert
            : o.mode == "replace" ? suite::exchange::Mode::Replace
                                  : suite::exchange::Mode::Insert;
  io.dry_run = o.dry_run;
  io.log = [](const std::string& line) { std::cerr << "qxev: " << line << '\n'; };
  const bool terminal = isatty(STDERR_FILENO);
  // Set one second back so that the first call already passes the 200 ms test and draws at once;
  // after that, at most one redraw happens every 200 ms.
  auto shown = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  // The callback holds references to locals of this function, such as shown and size, so it must
  // not be called after run returns.
  if (terminal)
    io.progress = [&](const suite::exchange::ImportProgress& p) {
      auto now = std::chrono::steady_clock::now();
      if (now - shown < std::chrono::milliseconds(200)) return;
      shown = now;
      // The percentage compares bytes read with the file size, since the number of rows is not
      // known until the end. A size of 0 shows 100 instead of dividing by zero.
      int percent = size > 0 ? static_cast<int>(100.0 * static_cast<double>(p.bytes) / size) : 100;
      std::fprintf(stderr, "\r%s: %s filas leídas (%d %%)  ", t.code.c_str(), grouped(p.rows).c_str(),
                   percent);
      std::fflush(stderr);
    };
  auto r = suite::exchange::import_csv(s.database(), t, in, io);
  // Clears the progress line before either the problems or the summary is printed.
  if (terminal) std::fprintf(stderr, "\r\033[K");

  // The problems kept in the result are listed one by one, and more_problems adds the number of
  // those left out of the list.
  if (!r.ok()) {
    std::cerr << t.code << ": el archivo tiene errores; no se importó nada:\n";
    for (const auto& p : r.problems) std::cerr << "  " << p.text() << '\n';
    if (r.more_problems > 0)
      std::cerr << "  ... y " << grouped(r.more_problems) << " errores más\n";
    return 1;
  }
  std::string counts = "nuevas: " + grouped(r.inserted) + ", actualizadas: " + grouped(r.updated);
  // Rows removed beforehand are mentioned only for replace, the mode that empties the table first.
  if (o.mode == "replace") counts += ", borradas antes: " + grouped(r.deleted);
  const std::string rows = grouped(r.rows) + (r.rows == 1 ? " fila" : " filas");
  // A dry run reports the same counts as a real one; only the wording tells the user that nothing
  // was written.
  if (o.dry_run)
    std::cout << t.code << ": " << rows << (r.rows == 1 ? " revisada" : " revisadas")
              << " sin errores (" << counts << "); no se escribió nada (--dry-run)\n";
  else
    std::cout << t.code << ": " << rows << (r.rows == 1 ? " importada" : " importadas") << " ("
              << counts << ")\n";
  return 0;
}

}  // namespace

void add_import_command(CLI::App& app) {
  auto o = std::make_shared<Options>();
  auto* cmd = app.add_subcommand(
      "import", "importa las filas de una tabla maestra o de un catálogo desde un archivo CSV");
  cmd->add_option("TABLE", o->table, "tabla: " + suite::exchange::joined(suite::exchange::importable_tables()))
      ->required();
  cmd->add_option("FILE", o->file, "archivo CSV con una primera línea de nombres de columna")->required();
  add_db_option(*cmd, o->url);
  // The check is case-sensitive, which lets run compare the mode with the exact lower-case words.
  cmd->add_option("--mode", o->mode,
                  "insert: solo filas nuevas; upsert: actualiza por la llave e inserta las demás; "
                  "replace: vacía la tabla antes")
      ->check(CLI::IsMember({"insert", "upsert", "replace"}))
      ->capture_default_str();
  cmd->add_flag("--dry-run", o->dry_run, "revisa el archivo sin escribir nada");
  cmd->callback([o] {
    // run_on_table tests this pointer for null before the lambda dereferences it.
    const platform::db::Table* t = suite::exchange::importable(o->table);
    run_on_table(t, o->table, "importar", "importan", suite::exchange::importable_tables(), o->url,
                 [o, t](platform::Session& s) { return run(*o, *t, s); });
  });
}

}  // namespace host
