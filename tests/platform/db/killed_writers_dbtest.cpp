// A process with eight writers on one pool, killed with SIGKILL while they commit: every
// commit it acknowledged is in the database, and each transaction is there whole or not at all.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/db/statement.h"
#include "tests/support/testdb.h"

namespace {

using platform::db::Database;
using platform::db::Query;
using Write = std::pair<int, int>;  // writer, its n-th commit

constexpr int kWriters = 8;

// The child's work: never returns. Each commit is acknowledged on `out` after it returned.
[[noreturn]] void write_until_killed(const std::string& url, int out) {
  try {
    platform::db::PoolSettings settings;
    settings.size = kWriters;
    settings.per_user = kWriters;
    Database db(url, settings);
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
      writers.emplace_back([&db, w, out] {
        try {
          for (int n = 0;; ++n) {
            platform::db::Transaction tx(db);
            Query(db, "INSERT INTO QXKILLA (W, N) VALUES (?, ?)").bind(w).bind(n).execute();
            Query(db, "INSERT INTO QXKILLB (W, N) VALUES (?, ?)").bind(w).bind(n).execute();
            tx.commit();
            const std::string ack = std::to_string(w) + " " + std::to_string(n) + "\n";
            if (::write(out, ack.data(), ack.size()) != static_cast<ssize_t>(ack.size())) _exit(4);
          }
        } catch (...) {
          _exit(3);
        }
      });
    }
    for (auto& t : writers) t.join();
  } catch (...) {
    _exit(2);
  }
  _exit(1);
}

std::set<Write> rows(Database& db, const std::string& table) {
  std::set<Write> got;
  Query(db, "SELECT W, N FROM " + table).each([&](const soci::row& r) {
    got.insert({static_cast<int>(platform::db::row_number(r, 0)),
                static_cast<int>(platform::db::row_number(r, 1))});
    return true;
  });
  return got;
}

TEST(KilledWriters, NothingAcknowledgedIsLostAndNoTransactionIsHalfThere) {
  qxtest::TestDatabase tdb(false);
  for (const char* t : {"QXKILLA", "QXKILLB"})
    Query(tdb.db(), std::string("CREATE TABLE ") + t +
                        " (W INTEGER NOT NULL, N INTEGER NOT NULL, PRIMARY KEY (W, N))")
        .execute();

  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipe_fds[0]);
    write_until_killed(tdb.url(), pipe_fds[1]);
  }
  ::close(pipe_fds[1]);

  // Read acknowledgements until there are enough, then kill, then read what was already sent.
  std::set<Write> acknowledged;
  FILE* in = ::fdopen(pipe_fds[0], "r");
  ASSERT_NE(in, nullptr);
  int w = 0, n = 0;
  bool killed = false;
  while (std::fscanf(in, "%d %d", &w, &n) == 2) {
    acknowledged.insert({w, n});
    if (!killed && acknowledged.size() >= 400) {
      ASSERT_EQ(::kill(child, SIGKILL), 0);
      killed = true;
    }
  }
  std::fclose(in);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "the writers stopped by themselves, status " << status;

  std::set<Write> a = rows(tdb.db(), "QXKILLA"), b = rows(tdb.db(), "QXKILLB");
  EXPECT_EQ(a, b) << "a transaction is there whole or not at all";
  std::vector<Write> lost;
  for (const auto& ack : acknowledged)
    if (!a.count(ack)) lost.push_back(ack);
  EXPECT_TRUE(lost.empty()) << lost.size() << " acknowledged commits lost, the first writer "
                            << lost.front().first << " commit " << lost.front().second;
  // At most the commit each writer had made and not yet acknowledged.
  EXPECT_LE(a.size(), acknowledged.size() + kWriters);
}

}  // namespace
