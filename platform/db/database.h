#pragma once
// A database named by a URL: "sqlite3://db=qxev.db" (the embedded default) or
// "postgresql://dbname=qxev host=..." (the shared server).
//
// Connections come from a bounded pool per database and are reused, so that neither back end
// pays for a connection per window. A thread uses at most one connection of a database at a
// time, in one of three ways:
//  - a procedure's thread holds one for as long as it lives (Hold): its record buffers and
//    transactions need the same connection from one statement to the next;
//  - a short task (a login, the menu, a session check) borrows one for the scope of a Borrow
//    and gives it back at the scope's end;
//  - any other thread that sends a statement takes one then and keeps it until the thread ends
//    or calls close_thread_connection() (batch commands, tests).
// A connection found broken is replaced on its next use outside a transaction; inside one its
// failure is the failure of the statement that met it.
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include <soci/soci.h>

#include "platform/db/dialect.h"

namespace platform::db {

enum class Backend { SQLite, PostgreSQL };

struct Url {
  Backend backend;
  std::string connect;  // what follows "scheme://"
  static Url parse(const std::string& url);  // throws std::invalid_argument
};

// How many connections a database may have and how long a thread waits for one.
struct PoolSettings {
  // Connections open at most. 0 chooses by back end: on PostgreSQL half of the connections the
  // server takes beyond those it keeps for superusers (at most 64), so that other programs and
  // psql always find some; on SQLite 32.
  int size = 0;
  // Connections that the procedure threads of one user may hold at once. 0: half of those
  // that procedure threads may hold in all, so that one user's windows never take them all.
  int per_user = 0;
  // How long a thread waits for a free connection before it gives up.
  std::chrono::milliseconds wait{std::chrono::seconds(10)};
  // SQLite: how long a statement waits for another connection's lock. It covers the longest
  // bulk operation, so that a save waits for a calculation and a calculation for a save.
  std::chrono::milliseconds busy_timeout{std::chrono::seconds(60)};
};

// What the pool holds now.
struct PoolStats {
  int size = 0;    // connections it may open (0 while no connection has been opened yet)
  int open = 0;    // connections open, idle or in use
  int in_use = 0;  // connections some thread uses
  long opened = 0;  // connections opened since the database was made, replacements included
};

// No connection became free in time. The text is for the user; nothing ran.
class PoolExhausted : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The database cannot be reached (it cannot be opened, or the connection broke). The message
// says so in Spanish; driver_text() keeps the driver's own words for the server's log.
class ConnectionFailure : public soci::soci_error {
 public:
  ConnectionFailure(const std::string& message, std::string driver_text)
      : soci::soci_error(message), driver_text_(std::move(driver_text)) {}
  error_category get_error_category() const override { return connection_error; }
  const std::string& driver_text() const { return driver_text_; }

 private:
  std::string driver_text_;
};

// One line on the server's log (standard error), whatever line breaks a driver's text holds.
void log_line(std::string text);

class Pool;

class Database {
 public:
  explicit Database(const std::string& url, PoolSettings settings = {});
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const std::string& url() const { return url_; }
  Backend backend() const { return parsed_.backend; }
  const Dialect& dialect() const { return *dialect_; }
  const PoolSettings& settings() const { return settings_; }

  // This thread's connection to the database; taken from the pool when the thread has none
  // (see above). Throws PoolExhausted when none became free in time and ConnectionFailure when
  // none could be opened.
  soci::session& sql();

  // Gives this thread's connection back to the pool, unless a Hold or a Borrow of this thread
  // still uses it. A transaction left open is rolled back.
  void close_thread_connection();

  PoolStats pool() const;

  // True when this thread's connection is known to be lost.
  bool connection_lost() const;

  // Called with a statement's refusal: a refusal that broke the connection is a connection
  // failure (thrown as ConnectionFailure), and the connection is replaced before the thread's
  // next statement outside a transaction. Any other refusal is rethrown as it is.
  [[noreturn]] void rethrow_refusal(const soci::soci_error& e);

 private:
  friend class Transaction;
  friend class Borrow;
  friend class Hold;
  friend class StatementUse;
  friend bool in_transaction(Database& db);
  int& transaction_depth();
  bool& rollback_only();

  std::string url_;
  Url parsed_;
  PoolSettings settings_;
  std::unique_ptr<Dialect> dialect_;
  std::shared_ptr<Pool> pool_;
  unsigned long id_;
};

// A procedure thread's connection: taken when the Hold is made (waiting up to the pool's wait
// for a free one) and kept until it ends. It counts against the pool's share for procedure
// threads and against `owner`'s share. A Hold on a thread that has a connection already takes
// nothing. Throws PoolExhausted, whose text tells the user why.
class Hold {
 public:
  Hold(Database& db, const std::string& owner);
  ~Hold();
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

 private:
  Database& db_;
  bool took_;
};

// A short task's connection: a statement sent inside the scope takes one if the thread has
// none, and it goes back to the pool when the scope ends. A scope that sends nothing takes
// nothing. Borrows nest; only the outermost gives back.
class Borrow {
 public:
  explicit Borrow(Database& db);
  ~Borrow();
  Borrow(const Borrow&) = delete;
  Borrow& operator=(const Borrow&) = delete;

 private:
  Database& db_;
};

// Marks a statement that is running on this thread's connection, so that the connection is
// not replaced under it (a statement sent while another one's rows are being read).
class StatementUse {
 public:
  explicit StatementUse(Database& db);
  ~StatementUse();
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  Database& db_;
};

// A transaction on this thread's connection. Transactions nest: only the outermost begins and
// commits; an inner one that ends without commit makes the outermost roll back. Whatever ends
// without commit (an exception, a halt) rolls back. On SQLite the outermost takes the write
// lock when it begins.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Database& db_;
  bool outermost_;
  bool done_ = false;
};

bool in_transaction(Database& db);

}  // namespace platform::db
