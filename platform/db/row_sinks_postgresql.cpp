// PostgreSQL's bulk rows: COPY in text form, numbers in their shortest exact text, a few
// hundred kilobytes a time, so that neither side holds the whole set. A keyed update loads its
// rows into a temporary table and joins it to the table once, leaving the join to the planner,
// which now knows how many rows there are. Rows read are taken from libpq's result as it holds
// them.
#include <libpq-fe.h>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/db/dialects.h"
#include "platform/db/statement.h"

namespace platform::db {

namespace {

constexpr size_t kSendBytes = 1 << 19;

[[noreturn]] void refuse(PGresult* r, PGconn* conn) {
  std::string message = r ? PQresultErrorMessage(r) : PQerrorMessage(conn);
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  std::string sqlstate = state ? state : "";
  if (r) PQclear(r);
  // What is left of the exchange is read, so that the connection is ready for the rollback.
  while (PGresult* more = PQgetResult(conn)) PQclear(more);
  throw soci::postgresql_soci_error(message, sqlstate.c_str());
}

__attribute__((no_sanitize("vptr"))) PGconn* connection(soci::session& sql) {
  return static_cast<soci::postgresql_session_backend*>(sql.get_backend())->conn_;
}

// Statements without values.
long run(PGconn* conn, const std::string& text) {
  PGresult* r = PQexec(conn, text.c_str());
  if (!r || (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK))
    refuse(r, conn);
  long n = std::atol(PQcmdTuples(r));
  PQclear(r);
  return n;
}

class Copier final : public RowSink {
 public:
  Copier(PGconn* conn, const TempTable& t) : conn_(conn) {
    std::string names;
    for (const Column* c : t.columns) names += (names.empty() ? "" : ", ") + c->name;
    copy_ = "COPY " + t.name + " (" + names + ") FROM STDIN";
    buf_.reserve(kSendBytes + 4096);
  }

  void text(std::string_view value) override {
    separate();
    for (char ch : value) {
      switch (ch) {
        case '\\':
          buf_ += "\\\\";
          break;
        case '\t':
          buf_ += "\\t";
          break;
        case '\n':
          buf_ += "\\n";
          break;
        case '\r':
          buf_ += "\\r";
          break;
        default:
          buf_ += ch;
      }
    }
  }
  void number(double value) override {
    separate();
    char digits[32];
    // A whole number as plain digits: the shortest form of 100000 is "1e+05", which an
    // integer column refuses.
    const bool whole =
        std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15;
    auto res = whole ? std::to_chars(digits, digits + sizeof digits, static_cast<long long>(value))
                     : std::to_chars(digits, digits + sizeof digits, value);
    buf_.append(digits, res.ptr);
  }
  void end_row() override {
    buf_ += '\n';
    first_ = true;
    if (buf_.size() >= kSendBytes) send();
  }
  long finish() override {
    send();
    return rows_;
  }

 private:
  void separate() {
    if (!first_) buf_ += '\t';
    first_ = false;
  }
  void send() {
    if (buf_.empty()) return;
    PGresult* r = PQexec(conn_, copy_.c_str());
    if (!r || PQresultStatus(r) != PGRES_COPY_IN) refuse(r, conn_);
    PQclear(r);
    if (PQputCopyData(conn_, buf_.data(), static_cast<int>(buf_.size())) != 1 ||
        PQputCopyEnd(conn_, nullptr) != 1)
      refuse(nullptr, conn_);
    r = PQgetResult(conn_);
    if (!r || PQresultStatus(r) != PGRES_COMMAND_OK) refuse(r, conn_);
    rows_ += std::atol(PQcmdTuples(r));
    PQclear(r);
    while (PGresult* more = PQgetResult(conn_)) PQclear(more);
    buf_.clear();
  }

  PGconn* conn_;
  std::string copy_, buf_;
  bool first_ = true;
  long rows_ = 0;
};

// The statement is sent with its values each time it runs, unnamed: nothing is left prepared on
// the server, and a chunk's rows are few enough for planning each run to cost nothing.
class Reader final : public RowSource {
 public:
  Reader(PGconn* conn, const std::string& text) : conn_(conn), text_(number_marks(text, "$")) {}
  ~Reader() override { clear(); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  void run(const std::vector<std::string_view>& values) override {
    clear();
    // libpq takes values ended by a zero.
    std::vector<std::string> held(values.begin(), values.end());
    std::vector<const char*> params;
    for (const auto& v : held) params.push_back(v.c_str());
    PGresult* r = PQexecParams(conn_, text_.c_str(), static_cast<int>(params.size()), nullptr,
                               params.data(), nullptr, nullptr, 0);
    if (!r || PQresultStatus(r) != PGRES_TUPLES_OK) refuse(r, conn_);
    result_ = r;
    rows_ = PQntuples(r);
    row_ = -1;
  }
  bool next() override {
    if (!result_) return false;
    if (++row_ < rows_) return true;
    clear();
    return false;
  }
  std::string_view text(int column) const override {
    return {PQgetvalue(result_, row_, column),
            static_cast<size_t>(PQgetlength(result_, row_, column))};
  }
  double number(int column) const override {
    const char* p = PQgetvalue(result_, row_, column);
    double value = 0;
    std::from_chars(p, p + PQgetlength(result_, row_, column), value);
    return value;
  }

 private:
  void clear() {
    if (result_) PQclear(result_);
    result_ = nullptr;
    rows_ = row_ = 0;
  }
  PGconn* conn_;
  std::string text_;
  PGresult* result_ = nullptr;
  int rows_ = 0, row_ = 0;
};

class JoinedUpdate final : public RowSink {
 public:
  JoinedUpdate(const Dialect& dialect, soci::session& sql, const Table& t,
               const std::vector<const Column*>& key, const std::vector<const Column*>& set)
      : conn_(connection(sql)) {
    temp_.name = "qx_rows_" + t.code;
    temp_.columns = key;
    temp_.columns.insert(temp_.columns.end(), set.begin(), set.end());
    dialect.create_temp_table(sql, temp_);
    // The planner needs the rows' count and that the keys are all distinct, which a sample of
    // a few hundred rows shows as well as the default's 30,000; the larger sample cost more
    // than a tenth of a calculation of 100,000 lines.
    std::string sample;
    for (const Column* c : temp_.columns)
      sample += (sample.empty() ? "" : ", ") + std::string("ALTER COLUMN ") + c->name +
                " SET STATISTICS 1";
    run(conn_, "ALTER TABLE " + temp_.name + " " + sample);
    copier_ = std::make_unique<Copier>(conn_, temp_);
    std::string sets, where;
    for (const Column* c : set) sets += (sets.empty() ? "" : ", ") + c->name + " = u." + c->name;
    for (const Column* c : key)
      where += (where.empty() ? "" : " AND ") + t.code + "." + c->name + " = u." + c->name;
    update_ = "UPDATE " + t.code + " SET " + sets + " FROM " + temp_.name + " u WHERE " + where;
  }

  void text(std::string_view value) override { copier_->text(value); }
  void number(double value) override { copier_->number(value); }
  void end_row() override { copier_->end_row(); }
  long finish() override {
    if (copier_->finish() == 0) {
      run(conn_, "DROP TABLE " + temp_.name);
      return 0;
    }
    run(conn_, "ANALYZE " + temp_.name);
    long changed = run(conn_, update_);
    run(conn_, "DROP TABLE " + temp_.name);
    return changed;
  }

 private:
  PGconn* conn_;
  TempTable temp_;
  std::unique_ptr<Copier> copier_;
  std::string update_;
};

}  // namespace

std::unique_ptr<RowSource> postgresql_row_source(soci::session& sql, const std::string& text) {
  return std::make_unique<Reader>(connection(sql), text);
}

std::unique_ptr<RowSink> postgresql_row_loader(soci::session& sql, const TempTable& t) {
  return std::make_unique<Copier>(connection(sql), t);
}

std::unique_ptr<RowSink> postgresql_keyed_updater(const Dialect& dialect, soci::session& sql,
                                                  const Table& t,
                                                  const std::vector<const Column*>& key,
                                                  const std::vector<const Column*>& set) {
  return std::make_unique<JoinedUpdate>(dialect, sql, t, key, set);
}

}  // namespace platform::db
