#pragma once
// A database named by a URL: "sqlite3://db=qxev.db" (the embedded default) or
// "postgresql://dbname=qxev host=..." (the shared server). Each thread works on its own
// connection, opened on first use and closed when the thread ends.
#include <memory>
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

class Database {
 public:
  explicit Database(const std::string& url);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const std::string& url() const { return url_; }
  Backend backend() const { return parsed_.backend; }
  const Dialect& dialect() const { return *dialect_; }

  // This thread's connection to the database.
  soci::session& sql();

  // Closes this thread's connection (it opens again on next use).
  void close_thread_connection();

 private:
  friend class Transaction;
  friend bool in_transaction(Database& db);
  int& transaction_depth();
  bool& rollback_only();

  std::string url_;
  Url parsed_;
  std::unique_ptr<Dialect> dialect_;
  unsigned long id_;
};

// A transaction on this thread's connection. Transactions nest: only the outermost begins and
// commits; an inner one that ends without commit makes the outermost roll back. Whatever ends
// without commit (an exception, a halt) rolls back.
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
