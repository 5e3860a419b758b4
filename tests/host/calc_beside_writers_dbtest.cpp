// qxev calc over a whole evaluation while two other connections keep saving catalogue rows, as
// forms do: each writer waits for the others' write lock, and nobody fails. On SQLite a
// transaction that read first and then wanted to write found the lock taken and failed at once.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/statement.h"
#include "tests/support/program.h"
#include "tests/support/testdb.h"

namespace {

using namespace std::chrono_literals;

std::string first_text(platform::db::Database& db, const std::string& sql) {
  std::string v;
  platform::db::Query(db, sql).each([&](const soci::row& r) {
    v = platform::db::row_text(r, 0);
    return false;
  });
  return v;
}

// Saves FTE rows one transaction after another until told to stop: read, think, write, as a
// form's change does, with a short pause between saves.
class Writer {
 public:
  Writer(const std::string& url, int n) {
    thread_ = std::thread([this, url, n] {
      try {
        platform::db::Database db(url);
        const std::string codes[] = {"ASIST", "DISCIP", "PRESEN", "SEGUR"};
        for (long i = 0; !stop_; ++i) {
          const std::string& code = codes[(i + n) % 4];
          platform::db::Transaction tx(db);
          platform::db::Query read(db, "SELECT DESCRIPCION FROM FTE WHERE CNSFTE = ?");
          read.bind(code);
          read.each([](const soci::row&) { return false; });
          std::this_thread::sleep_for(1ms);
          platform::db::Query write(db, "UPDATE FTE SET DESCRIPCION = ? WHERE CNSFTE = ?");
          write.bind("Guardado " + std::to_string(n) + "." + std::to_string(i)).bind(code);
          write.execute();
          tx.commit();
          ++saves_;
          // A moment before the next save, as between two forms. Without it the two writers
          // hand SQLite's write lock to each other and a third connection, whose busy handler
          // polls with growing sleeps, can wait out its whole busy timeout: no clerk saves
          // back to back for a minute.
          std::this_thread::sleep_for(10ms);
        }
      } catch (const std::exception& e) {
        failure_ = e.what();
      }
    });
  }
  // Stops and says what went wrong, "" when nothing did.
  std::string finish() {
    stop_ = true;
    thread_.join();
    return failure_;
  }
  long saves() const { return saves_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<long> saves_{0};
  std::string failure_;
  std::thread thread_;
};

TEST(CalcBesideWriters, NeitherTheCalculationNorTheSavesFail) {
  qxtest::TestDatabase tdb(false);
  std::string t = (std::filesystem::temp_directory_path() / "qxev-calc-writers-XXXXXX").string();
  const std::filesystem::path dir = mkdtemp(t.data());
  qxtest::ProgramOptions options;
  options.workdir = dir.string();
  options.env = {{"TMPDIR", dir.string()}};

  auto r = qxtest::run_qxev({"demo", "--db", tdb.url(), "--employees", "400", "--evaluation",
                             "--seed", "3"},
                            options);
  ASSERT_EQ(r.rc, 0) << r.err;
  const std::string evaluation = first_text(tdb.db(), "SELECT CNSHEV FROM HEV");
  auto calc = [&] { return qxtest::run_qxev({"calc", "--db", tdb.url(), "--evaluation", evaluation}, options); };

  // The scores of a calculation that ran alone.
  r = calc();
  ASSERT_EQ(r.rc, 0) << r.err;
  const double alone = tdb.scalar("SELECT SUM(PUNTAJE) FROM HEVM");
  ASSERT_GT(alone, 0);
  platform::db::Query(tdb.db(), "UPDATE HEVM SET PUNTAJE = 0").execute();

  constexpr int kRuns = 3;
  std::vector<std::unique_ptr<Writer>> writers;
  for (int n = 0; n < 2; ++n) writers.push_back(std::make_unique<Writer>(tdb.url(), n));
  std::this_thread::sleep_for(20ms);
  std::vector<qxtest::ProgramRun> runs;
  for (int i = 0; i < kRuns; ++i) runs.push_back(calc());
  std::vector<long> saves;
  std::vector<std::string> failures;
  for (auto& w : writers) {
    failures.push_back(w->finish());
    saves.push_back(w->saves());
  }

  for (int i = 0; i < kRuns; ++i) EXPECT_EQ(runs[i].rc, 0) << "calculation " << i + 1 << ": " << runs[i].err;
  for (size_t n = 0; n < writers.size(); ++n) {
    EXPECT_EQ(failures[n], "") << "writer " << n;
    EXPECT_GT(saves[n], 0) << "writer " << n << " never saved";
  }
  EXPECT_DOUBLE_EQ(tdb.scalar("SELECT SUM(PUNTAJE) FROM HEVM"), alone)
      << "every score stored, as when the calculation ran alone";
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
