#include "platform/db/database.h"

#include <atomic>
#include <stdexcept>
#include <unordered_map>

#include <soci/postgresql/soci-postgresql.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include "platform/db/dialects.h"

namespace platform::db {

namespace {

std::atomic<unsigned long> g_next_id{1};

struct ThreadConnection {
  std::unique_ptr<soci::session> sql;
  int depth = 0;          // nesting of Transaction objects
  bool rollback_only = false;
};

// Connections of this thread, by database id; closed when the thread ends.
std::unordered_map<unsigned long, ThreadConnection>& thread_connections() {
  thread_local std::unordered_map<unsigned long, ThreadConnection> connections;
  return connections;
}

}  // namespace

Url Url::parse(const std::string& url) {
  auto pos = url.find("://");
  if (pos == std::string::npos) throw std::invalid_argument("database URL without a scheme: " + url);
  std::string scheme = url.substr(0, pos);
  std::string rest = url.substr(pos + 3);
  if (scheme == "sqlite3" || scheme == "sqlite") return {Backend::SQLite, rest};
  if (scheme == "postgresql" || scheme == "postgres") return {Backend::PostgreSQL, rest};
  throw std::invalid_argument("unknown database kind '" + scheme + "' (use sqlite3:// or postgresql://)");
}

Database::Database(const std::string& url)
    : url_(url), parsed_(Url::parse(url)), id_(g_next_id++) {
  if (parsed_.backend == Backend::SQLite)
    dialect_ = make_sqlite_dialect();
  else
    dialect_ = make_postgresql_dialect();
}

Database::~Database() { close_thread_connection(); }

soci::session& Database::sql() {
  auto& c = thread_connections()[id_];
  if (!c.sql) {
    auto s = std::make_unique<soci::session>();
    if (parsed_.backend == Backend::SQLite)
      s->open(*soci::factory_sqlite3(), parsed_.connect);
    else
      s->open(*soci::factory_postgresql(), parsed_.connect);
    dialect_->on_connect(*s);
    c.sql = std::move(s);
  }
  return *c.sql;
}

void Database::close_thread_connection() { thread_connections().erase(id_); }

int& Database::transaction_depth() { sql(); return thread_connections()[id_].depth; }
bool& Database::rollback_only() { sql(); return thread_connections()[id_].rollback_only; }

Transaction::Transaction(Database& db) : db_(db) {
  int& depth = db.transaction_depth();
  outermost_ = depth == 0;
  if (outermost_) {
    db.rollback_only() = false;
    db.sql().begin();
  }
  ++depth;
}

void Transaction::commit() {
  if (done_) return;
  done_ = true;
  --db_.transaction_depth();
  if (!outermost_) return;
  if (db_.rollback_only()) {
    db_.sql().rollback();
    throw std::logic_error("commit of a transaction whose inner part failed");
  }
  db_.sql().commit();
}

Transaction::~Transaction() {
  if (done_) return;
  --db_.transaction_depth();
  if (!outermost_) {
    db_.rollback_only() = true;
    return;
  }
  try {
    db_.sql().rollback();
  } catch (...) {
    // The connection is gone; the server has rolled back already.
  }
}

bool in_transaction(Database& db) { return db.transaction_depth() > 0; }

}  // namespace platform::db
