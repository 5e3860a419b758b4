#pragma once
// A fresh database for one test, on the back end the test run names: PostgreSQL when
// QXEV_TEST_PG holds the connection settings of the throwaway cluster, SQLite otherwise
// (QXEV_TEST_BACKEND=sqlite|postgresql overrides). SQLite gets a temporary file; PostgreSQL a schema of its own, dropped
// again at the end. The schema is created, and the calling thread is bound to a host session
// on it for the fixture's lifetime.
#include <memory>
#include <string>

#include "platform/db/database.h"
#include "platform/session/session.h"

namespace qxtest {

class TestDatabase {
 public:
  explicit TestDatabase(bool create_schema = true);
  ~TestDatabase();

  const std::string& url() const { return url_; }
  platform::db::Database& db() { return *db_; }
  std::shared_ptr<platform::db::Database> shared() { return db_; }
  platform::Session& session() { return *session_; }
  bool postgresql() const;

  // A second, independent host session on the same database.
  std::unique_ptr<platform::Session> new_session(const std::string& user = "otro");

  // Runs one statement whose single value is a number (a count, say).
  double scalar(const std::string& sql);

 private:
  std::string url_, schema_, dir_;
  std::shared_ptr<platform::db::Database> db_;
  std::unique_ptr<platform::Session> session_;
  std::unique_ptr<platform::SessionScope> scope_;
};

std::string backend_name();  // "sqlite" or "postgresql"

}  // namespace qxtest
