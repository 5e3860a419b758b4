// The connection pool: bounded, reused, shared fairly between users, short tasks served from
// what procedure threads may not take, broken connections replaced.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <soci/sqlite3/soci-sqlite3.h>

#include "platform/db/database.h"
#include "platform/db/rejected.h"
#include "platform/db/statement.h"
#include "tests/support/testdb.h"

namespace {

using namespace std::chrono_literals;
using platform::db::Borrow;
using platform::db::Database;
using platform::db::Hold;
using platform::db::PoolExhausted;
using platform::db::PoolSettings;
using platform::db::Query;

double scalar(Database& db, const std::string& sql) {
  double v = 0;
  Query(db, sql).each([&](const soci::row& r) {
    v = platform::db::row_number(r, 0);
    return false;
  });
  return v;
}

// A thread that holds a connection, as a procedure thread does, until it is let go.
class Holder {
 public:
  Holder(Database& db, std::string owner) {
    std::promise<std::string> taken;
    result_ = taken.get_future();
    thread_ = std::thread([this, &db, owner, taken = std::move(taken)]() mutable {
      try {
        Hold hold(db, owner);
        scalar(db, "SELECT 1");
        taken.set_value("");
        std::unique_lock lock(mutex_);
        go_.wait(lock, [this] { return released_; });
      } catch (const PoolExhausted& e) {
        taken.set_value(e.what());
      }
    });
  }
  ~Holder() {
    release();
    thread_.join();
  }
  // "" when the thread got its connection, else the refusal's text.
  std::string outcome() { return result_.get(); }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    go_.notify_all();
  }

 private:
  std::future<std::string> result_;
  std::mutex mutex_;
  std::condition_variable go_;
  bool released_ = false;
  std::thread thread_;
};

const std::string kAllTaken =
    "Todas las conexiones con la base de datos están ocupadas. Cierre alguna ventana o "
    "inténtelo de nuevo en unos momentos.";
const std::string kUserShare =
    "Tiene abiertas demasiadas ventanas que usan la base de datos. Cierre alguna para abrir "
    "otra.";

class PoolTest : public ::testing::Test {
 protected:
  qxtest::TestDatabase tdb;
  std::unique_ptr<Database> pooled(int size, std::chrono::milliseconds wait = 300ms) {
    PoolSettings s;
    s.size = size;
    s.wait = wait;
    return std::make_unique<Database>(tdb.url(), s);
  }
};

// Every window used to open a connection of its own, and SQLite read the whole schema again
// for each.
TEST_F(PoolTest, ThreadsOneAfterAnotherReuseOneConnection) {
  auto db = pooled(8);
  for (int i = 0; i < 20; ++i) {
    std::thread([&] {
      Hold hold(*db, "ANA");
      EXPECT_EQ(scalar(*db, "SELECT 2"), 2);
    }).join();
    std::thread([&] { EXPECT_EQ(scalar(*db, "SELECT 3"), 3); }).join();
  }
  auto stats = db->pool();
  EXPECT_EQ(stats.opened, 1);
  EXPECT_EQ(stats.open, 1);
  EXPECT_EQ(stats.in_use, 0);
}

TEST_F(PoolTest, AUserTakesHisShareAndOthersTheRestButShortTasksAlwaysFindOne) {
  // Size 8: one stays for short tasks, seven for procedure threads, three a user.
  auto db = pooled(8);
  std::vector<std::unique_ptr<Holder>> held;
  auto hold = [&](const std::string& owner) {
    held.push_back(std::make_unique<Holder>(*db, owner));
    return held.back()->outcome();
  };
  for (int i = 0; i < 3; ++i) EXPECT_EQ(hold("ANA"), "") << "ANA's window " << i + 1;
  EXPECT_EQ(hold("ANA"), kUserShare) << "ANA's fourth window";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(hold("LUIS"), "") << "LUIS's window " << i + 1;
  EXPECT_EQ(hold("EVA"), "");
  EXPECT_EQ(hold("EVA"), kAllTaken) << "seven windows hold connections";
  EXPECT_EQ(db->pool().in_use, 7);

  // A login's check still finds its connection, and gives it back.
  std::thread([&] {
    Borrow borrow(*db);
    EXPECT_EQ(scalar(*db, "SELECT 4"), 4);
  }).join();
  EXPECT_EQ(db->pool().in_use, 7);
  EXPECT_LE(db->pool().open, 8);

  // A window that ends lets a waiting one in.
  auto waiting = std::async(std::launch::async, [&] {
    Holder h(*db, "EVA");
    return h.outcome();
  });
  std::this_thread::sleep_for(50ms);
  held[0]->release();  // one of ANA's
  EXPECT_EQ(waiting.get(), "");
}

TEST_F(PoolTest, AWaitingWindowGivesUpAfterTheWaitWithTheReason) {
  auto db = pooled(2, 200ms);
  Holder first(*db, "ANA");
  ASSERT_EQ(first.outcome(), "");
  // Size 2 keeps none for short tasks: two windows, then a wait.
  Holder second(*db, "LUIS");
  EXPECT_EQ(second.outcome(), "");
  auto started = std::chrono::steady_clock::now();
  Holder third(*db, "EVA");
  EXPECT_EQ(third.outcome(), kAllTaken);
  EXPECT_GE(std::chrono::steady_clock::now() - started, 200ms);
}

TEST_F(PoolTest, ABorrowGivesBackAtItsEndAndTakesNothingWhenUnused) {
  auto db = pooled(4);
  std::thread([&] {
    {
      Borrow outer(*db);
      {
        Borrow inner(*db);
        EXPECT_EQ(scalar(*db, "SELECT 5"), 5);
      }
      EXPECT_EQ(db->pool().in_use, 1) << "the outer borrow still uses it";
    }
    EXPECT_EQ(db->pool().in_use, 0);
    { Borrow unused(*db); }
    EXPECT_EQ(db->pool().opened, 1);
    // A thread that holds its connection keeps it through a borrow.
    Hold hold(*db, "ANA");
    { Borrow inside(*db); scalar(*db, "SELECT 6"); }
    EXPECT_EQ(db->pool().in_use, 1);
  }).join();
  EXPECT_EQ(db->pool().in_use, 0);
}

// Two windows that read a row and then change it: on SQLite a deferred transaction cannot take
// the write lock once another connection has written, and fails at once.
TEST_F(PoolTest, WriteTransactionsThatReadFirstWaitForEachOther) {
  Query(tdb.db(), "CREATE TABLE QXPOOLT (K INTEGER PRIMARY KEY, N INTEGER NOT NULL)").execute();
  Query(tdb.db(), "INSERT INTO QXPOOLT (K, N) VALUES (1, 0)").execute();
  auto db = pooled(8, 5000ms);
  constexpr int kThreads = 4, kRounds = 10;
  std::vector<std::string> failures(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      try {
        for (int r = 0; r < kRounds; ++r) {
          platform::db::Transaction tx(*db);
          double n = scalar(*db, "SELECT N FROM QXPOOLT WHERE K = 1");
          std::this_thread::sleep_for(2ms);
          Query(*db, "UPDATE QXPOOLT SET N = ? WHERE K = 1").bind(static_cast<int>(n) + 1).execute();
          tx.commit();
        }
      } catch (const std::exception& e) {
        failures[t] = e.what();
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], "") << "thread " << t;
  // PostgreSQL's read committed lets two read the same value (its forms check with FOR UPDATE);
  // SQLite's write lock from the start serialises them wholly.
  if (!tdb.postgresql()) {
    EXPECT_EQ(scalar(tdb.db(), "SELECT N FROM QXPOOLT WHERE K = 1"), kThreads * kRounds);
  }
}

// Windows opening at once, each on a new connection to a busy file.
TEST_F(PoolTest, ConnectionsOpeningAtOnceBesideAWriterDoNotFail) {
  Query(tdb.db(), "CREATE TABLE QXPOOLO (K INTEGER PRIMARY KEY, N INTEGER NOT NULL)").execute();
  std::atomic<bool> stop{false};
  std::string writer_failure;
  std::thread writer([&] {
    try {
      auto db = pooled(1, 5000ms);
      for (int i = 0; !stop && i < 100000; ++i) {
        platform::db::Transaction tx(*db);
        Query(*db, "INSERT INTO QXPOOLO (K, N) VALUES (?, 0)").bind(i).execute();
        tx.commit();
        std::this_thread::sleep_for(1ms);  // a program that writes often, not always
      }
    } catch (const std::exception& e) {
      writer_failure = e.what();
    }
  });
  constexpr int kThreads = 12, kRounds = 4;
  std::vector<std::string> failures(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      try {
        for (int r = 0; r < kRounds; ++r) {
          PoolSettings s;
          s.wait = 5000ms;
          Database fresh(tdb.url(), s);  // a pool of its own: a new connection each round
          platform::db::Transaction tx(fresh);
          Query(fresh, "UPDATE QXPOOLO SET N = N + 1 WHERE K = 0").execute();
          tx.commit();
        }
      } catch (const std::exception& e) {
        failures[t] = e.what();
      }
    });
  }
  for (auto& th : threads) th.join();
  stop = true;
  writer.join();
  EXPECT_EQ(writer_failure, "");
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], "") << "thread " << t;
}

// A database file not yet in WAL mode, read by another program when the first connection of
// ours opens: switching to WAL needs the file to itself, and it waits for the reader to finish.
TEST_F(PoolTest, TheFirstConnectionWaitsForAReaderBeforeItSwitchesToWal) {
  if (tdb.postgresql()) GTEST_SKIP() << "only an embedded database has a journal mode to switch";
  const std::string file = ::testing::TempDir() + "qxev-wal-" + std::to_string(::getpid()) + ".db";
  std::remove(file.c_str());
  // Another program's connection, without our settings.
  soci::session other(*soci::factory_sqlite3(), "db=" + file);
  auto run = [&](const std::string& text) {
    int k = 0;
    soci::statement st(other);
    st.alloc();
    st.prepare(text);
    st.exchange(soci::into(k));
    st.define_and_bind();
    st.execute(true);
  };
  run("CREATE TABLE QXWAL (K INTEGER)");
  run("INSERT INTO QXWAL VALUES (1)");
  other.begin();
  run("SELECT K FROM QXWAL");  // holds its read lock until the end
  std::thread finish([&] {
    std::this_thread::sleep_for(300ms);
    other.commit();
  });
  std::string failure, mode;
  try {
    Database db("sqlite3://db=" + file);
    EXPECT_EQ(scalar(db, "SELECT K FROM QXWAL"), 1);
    Query(db, "PRAGMA journal_mode").each([&](const soci::row& r) {
      mode = platform::db::row_text(r, 0);
      return false;
    });
  } catch (const std::exception& e) {
    failure = e.what();
  }
  finish.join();
  EXPECT_EQ(failure, "");
  EXPECT_EQ(mode, "wal");
  other.close();
  for (const char* end : {"", "-wal", "-shm"}) std::remove((file + end).c_str());
}

// --- Broken connections. Only a server's connection can break under a running program; a
// SQLite file's cannot.

class BrokenConnectionTest : public PoolTest {
 protected:
  void SetUp() override {
    if (!tdb.postgresql()) GTEST_SKIP() << "an embedded database has no connection to lose";
  }
  // Ends the server side of the connection whose backend is `pid`, and waits until it is gone.
  void terminate(double pid) {
    Database admin(tdb.url());
    scalar(admin, "SELECT pg_terminate_backend(" + std::to_string(static_cast<long>(pid)) + ")::int");
    for (int i = 0; i < 200; ++i) {
      if (scalar(admin, "SELECT count(*) FROM pg_stat_activity WHERE pid = " +
                            std::to_string(static_cast<long>(pid))) == 0)
        break;
      std::this_thread::sleep_for(10ms);
    }
    admin.close_thread_connection();
  }
};

// After a restart of the server every idle connection was dead, and each was handed out again
// and again.
TEST_F(BrokenConnectionTest, AnIdleConnectionThatTheServerEndedIsReplacedWhenTaken) {
  auto db = pooled(4);
  double pid = 0;
  std::thread([&] { pid = scalar(*db, "SELECT pg_backend_pid()"); }).join();
  terminate(pid);
  for (int i = 0; i < 3; ++i) {
    std::thread([&] {
      Borrow b(*db);
      EXPECT_EQ(scalar(*db, "SELECT 7"), 7);
      EXPECT_NE(scalar(*db, "SELECT pg_backend_pid()"), pid);
    }).join();
  }
  EXPECT_EQ(db->pool().opened, 2);
}

TEST_F(BrokenConnectionTest, InsideATransactionTheLossIsAConnectionFailureThenItIsReplaced) {
  auto db = pooled(4);
  std::thread([&] {
    Hold hold(*db, "ANA");
    double pid = scalar(*db, "SELECT pg_backend_pid()");
    {
      platform::db::Transaction tx(*db);
      scalar(*db, "SELECT 1");
      terminate(pid);
      try {
        Query(*db, "SELECT 8").execute();
        ADD_FAILURE() << "a statement on a lost connection went through";
      } catch (const soci::soci_error& e) {
        EXPECT_EQ(e.get_error_category(), soci::soci_error::connection_error) << e.what();
        EXPECT_EQ(platform::db::refusal_error_text(e), "Error de conexión con la base de datos");
        EXPECT_NE(dynamic_cast<const platform::db::ConnectionFailure*>(&e), nullptr);
      }
      // Still inside the transaction: the connection stays what it is.
      EXPECT_THROW(Query(*db, "SELECT 9").execute(), soci::soci_error);
    }
    // Outside: the next statement finds a new connection.
    EXPECT_EQ(scalar(*db, "SELECT 10"), 10);
    EXPECT_NE(scalar(*db, "SELECT pg_backend_pid()"), pid);
  }).join();
  EXPECT_EQ(db->pool().in_use, 0);
}

}  // namespace
