// A database file that cannot be opened is named, with the reason, in Spanish.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/db/database.h"
#include "platform/db/statement.h"

namespace {

namespace fs = std::filesystem;

class OpenFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("qxev-open-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // The message of the failure to open `file`; "" when it opened.
  static std::string failure(const std::string& file) {
    platform::db::Database db("sqlite3://db=" + file);
    try {
      platform::db::Query(db, "SELECT 1").execute();
    } catch (const platform::db::ConnectionFailure& e) {
      EXPECT_EQ(e.get_error_category(), soci::soci_error::connection_error);
      EXPECT_FALSE(e.driver_text().empty());
      return e.what();
    }
    return "";
  }

  fs::path dir;
};

TEST_F(OpenFailureTest, TheMessageNamesTheFileAndWhy) {
  std::ofstream(dir / "texto.db") << "esto no es una base de datos, sino un texto bastante largo "
                                     "para que SQLite lea su cabecera y vea que no lo es.\n";
  fs::create_directories(dir / "carpeta.db");
  const std::string d = dir.string();
  struct Case {
    std::string file, message;
  } cases[] = {
      {d + "/no/existe/qxev.db", "No se pudo abrir el archivo de la base de datos " + d +
                                     "/no/existe/qxev.db: no existe la carpeta " + d +
                                     "/no/existe."},
      {d + "/carpeta.db",
       "No se pudo abrir el archivo de la base de datos " + d + "/carpeta.db: es una carpeta, no "
       "un archivo."},
      {d + "/texto.db",
       "No se pudo abrir el archivo de la base de datos " + d + "/texto.db: no es una base de datos."},
  };
  for (const auto& c : cases) EXPECT_EQ(failure(c.file), c.message) << c.file;
  EXPECT_EQ(failure(d + "/nueva.db"), "") << "a new file in a folder that exists opens";
}

}  // namespace
