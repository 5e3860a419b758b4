// qxev serve reads the pool's [database] settings before it opens anything, and a value that is
// not a whole number stops it with a sentence naming the entry.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/program.h"

namespace {

namespace fs = std::filesystem;

TEST(ServePoolSettings, ABadValueNamesItsEntryAndAGoodOneIsTaken) {
  std::string t = (fs::temp_directory_path() / "qxev-serve-pool-XXXXXX").string();
  const fs::path dir = mkdtemp(t.data());
  // A database that cannot open: a run that gets past the settings stops there.
  const std::string db = "sqlite3://db=" + (dir / "no" / "qxev.db").string();
  const std::string unopened = "qxev: No se pudo abrir el archivo de la base de datos " +
                               (dir / "no" / "qxev.db").string() + ": no existe la carpeta " +
                               (dir / "no").string() + ".\n";
  struct Case {
    std::string entry, message;
  } cases[] = {
      {"connections=muchas",
       "qxev: [database] connections: se espera un número entero no negativo, no \"muchas\"\n"},
      {"connection_wait=-3",
       "qxev: [database] connection_wait: se espera un número entero no negativo, no \"-3\"\n"},
      {"busy_timeout=10s",
       "qxev: [database] busy_timeout: se espera un número entero no negativo, no \"10s\"\n"},
      {"connections_per_user=2.5",
       "qxev: [database] connections_per_user: se espera un número entero no negativo, no "
       "\"2.5\"\n"},
      {"connections=4", unopened},
      {"busy_timeout=", unopened},  // empty: the default
  };
  for (const auto& c : cases) {
    const fs::path ini = dir / "qxev.ini";
    std::ofstream(ini) << "[database]\n" << c.entry << "\n";
    auto r = qxtest::run_qxev({"serve", "--db", db, "--settings", ini.string(), "--listen",
                               "127.0.0.1:0"});
    EXPECT_EQ(r.rc, 1) << c.entry;
    EXPECT_EQ(r.err, c.message) << c.entry;
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
