// SQLite's bulk rows: one prepared statement stepped per row, its values bound where the caller
// holds them, and read where SQLite holds them. SQLite has no round trips to save; what costs is
// preparing, copying and the library's conversions, so none of them is done per row.
#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include "platform/db/dialects.h"

namespace platform::db {

namespace {

using namespace sqlite_api;

// A statement prepared once for the whole transfer, and finalized with it.
class Prepared {
 public:
  Prepared(sqlite3* db, const std::string& text) : db_(db) {
    int rc = sqlite3_prepare_v2(db_, text.c_str(), static_cast<int>(text.size()), &st_, nullptr);
    if (rc != SQLITE_OK) throw soci::sqlite3_soci_error(sqlite3_errmsg(db_), rc);
  }
  ~Prepared() { sqlite3_finalize(st_); }
  Prepared(const Prepared&) = delete;
  Prepared& operator=(const Prepared&) = delete;

 protected:
  sqlite3* db_;
  sqlite3_stmt* st_ = nullptr;
};

class Stepper final : public RowSink, Prepared {
 public:
  Stepper(sqlite3* db, const std::string& text) : Prepared(db, text) {}

  void text(std::string_view value) override {
    // A null pointer would bind NULL, not an empty text.
    const char* p = value.data() ? value.data() : "";
    sqlite3_bind_text(st_, next_++, p, static_cast<int>(value.size()), SQLITE_STATIC);
  }
  void number(double value) override { sqlite3_bind_double(st_, next_++, value); }
  void end_row() override {
    next_ = 1;
    int rc = sqlite3_step(st_);
    if (rc != SQLITE_DONE) {
      std::string message = sqlite3_errmsg(db_);
      sqlite3_reset(st_);
      throw soci::sqlite3_soci_error(message, rc);
    }
    changed_ += sqlite3_changes(db_);
    sqlite3_reset(st_);
  }
  long finish() override { return changed_; }

 private:
  int next_ = 1;
  long changed_ = 0;
};

class Reader final : public RowSource, Prepared {
 public:
  Reader(sqlite3* db, const std::string& text) : Prepared(db, text) {}

  void run(const std::vector<std::string_view>& values) override {
    sqlite3_reset(st_);
    int n = 0;
    for (std::string_view v : values)
      sqlite3_bind_text(st_, ++n, v.data() ? v.data() : "", static_cast<int>(v.size()),
                        SQLITE_TRANSIENT);
  }
  bool next() override {
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    // Done or refused, the statement is reset at once: a statement left part read keeps its
    // tables in use, and SQLite will not drop a table a statement still reads.
    std::string message = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db_);
    sqlite3_reset(st_);
    if (rc != SQLITE_DONE) throw soci::sqlite3_soci_error(message, rc);
    return false;
  }
  std::string_view text(int column) const override {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, column));
    if (!p) return {};
    return {p, static_cast<size_t>(sqlite3_column_bytes(st_, column))};
  }
  double number(int column) const override { return sqlite3_column_double(st_, column); }
};

// The backend's type information is not exported by the SOCI library, so the dynamic type
// check of the sanitizer build cannot see it.
__attribute__((no_sanitize("vptr"))) sqlite3* connection(soci::session& sql) {
  return static_cast<soci::sqlite3_session_backend*>(sql.get_backend())->conn_;
}

}  // namespace

std::unique_ptr<RowSource> sqlite_row_source(soci::session& sql, const std::string& text) {
  return std::make_unique<Reader>(connection(sql), text);
}

std::unique_ptr<RowSink> sqlite_row_loader(soci::session& sql, const TempTable& t) {
  std::string names, marks;
  for (const Column* c : t.columns) {
    names += (names.empty() ? "" : ", ") + c->name;
    marks += marks.empty() ? "?" : ", ?";
  }
  return std::make_unique<Stepper>(
      connection(sql), "INSERT INTO " + t.name + " (" + names + ") VALUES (" + marks + ")");
}

std::unique_ptr<RowSink> sqlite_keyed_updater(soci::session& sql, const Table& t,
                                              const std::vector<const Column*>& key,
                                              const std::vector<const Column*>& set) {
  // Values come key first, then the set columns: numbered marks put them in their places.
  std::string sets, where;
  int n = 0;
  for (const Column* c : key)
    where += (where.empty() ? "" : " AND ") + c->name + " = ?" + std::to_string(++n);
  for (const Column* c : set)
    sets += (sets.empty() ? "" : ", ") + c->name + " = ?" + std::to_string(++n);
  // One row a statement: OR FAIL stops at a refused value as the default does, but without
  // the statement journal that the default keeps to undo a statement's earlier rows.
  return std::make_unique<Stepper>(connection(sql),
                                   "UPDATE OR FAIL " + t.code + " SET " + sets + " WHERE " + where);
}

}  // namespace platform::db
