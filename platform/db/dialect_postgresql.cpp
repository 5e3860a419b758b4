// PostgreSQL: the shared multi-user back end. Bulk writes travel as one array parameter per
// column and are unpacked with unnest, so that a batch costs one round trip, not one a row.
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>

#include "platform/db/dialects.h"
#include "platform/db/record.h"
#include "platform/text/text.h"

namespace platform::db {

namespace {

constexpr size_t kBatchRows = 20000;

const char* array_type(const Column& c) {
  switch (c.type) {
    case Type::Text:
    case Type::Memo:
      return "text[]";
    case Type::Real:
      return "float8[]";
    case Type::Date:
      return "date[]";
    case Type::Short:
    case Type::Byte:
      return "int2[]";
    default:
      return "int4[]";
  }
}

// A PostgreSQL array literal of rows [from, to) of the column.
std::string array_literal(const BulkColumn& c, size_t from, size_t to) {
  std::string s = "{";
  Type ty = c.column->type;
  for (size_t r = from; r < to; ++r) {
    if (r > from) s += ',';
    if (is_text_type(ty) || ty == Type::Date) {
      const std::string v = ty == Type::Date ? c.texts[r] : text::cut(c.texts[r], c.column->width);
      if (ty == Type::Date && v.empty()) {
        s += "NULL";
        continue;
      }
      s += '"';
      for (char ch : v) {
        if (ch == '"' || ch == '\\') s += '\\';
        s += ch;
      }
      s += '"';
    } else {
      char buf[40];
      if (ty == Type::Real)
        std::snprintf(buf, sizeof buf, "%.17g", c.numbers[r]);
      else
        std::snprintf(buf, sizeof buf, "%.0f", c.numbers[r]);
      s += buf;
    }
  }
  s += '}';
  return s;
}

size_t row_count(const BulkColumn& c) {
  return is_text_type(c.column->type) || c.column->type == Type::Date ? c.texts.size()
                                                                       : c.numbers.size();
}

// One statement with text values in and out. (Built on soci::statement rather than the
// session's stream syntax, whose statement type carries no type information the sanitizer
// build can check.)
void run_texts(soci::session& sql, const std::string& text, std::vector<std::string*> in,
               std::vector<std::string*> out) {
  soci::statement st(sql);
  st.alloc();
  st.prepare(text);
  for (auto* v : out) st.exchange(soci::into(*v));
  for (auto* v : in) st.exchange(soci::use(*v));
  st.define_and_bind();
  st.execute(true);
}

// Joins by index only, for as long as it lives, inside the caller's transaction.
class PlannerSettings {
 public:
  explicit PlannerSettings(soci::session& sql) : sql_(sql) {
    run_texts(sql_, "SELECT current_setting('enable_hashjoin'), current_setting('enable_mergejoin')",
              {}, {&hash_, &merge_});
    run_texts(sql_,
              "SELECT set_config('enable_hashjoin', 'off', true), "
              "set_config('enable_mergejoin', 'off', true)",
              {}, {&ignored_, &ignored2_});
  }
  ~PlannerSettings() {
    try {
      run_texts(sql_,
                "SELECT set_config('enable_hashjoin', :h, true), "
                "set_config('enable_mergejoin', :m, true)",
                {&hash_, &merge_}, {&ignored_, &ignored2_});
    } catch (...) {
      // The transaction failed; it ends with the settings anyway.
    }
  }
  PlannerSettings(const PlannerSettings&) = delete;
  PlannerSettings& operator=(const PlannerSettings&) = delete;

 private:
  soci::session& sql_;
  std::string hash_, merge_, ignored_, ignored2_;
};

// The backend's type information is not exported by the SOCI library, so the dynamic type
// check of the sanitizer build cannot see it.
__attribute__((no_sanitize("vptr"))) PGconn* connection_of(soci::session& sql) {
  return static_cast<soci::postgresql_session_backend*>(sql.get_backend())->conn_;
}

// What the connect text names, for a message: never its password.
std::string target(const std::string& connect) {
  std::string db, host, port;
  if (PQconninfoOption* options = PQconninfoParse(connect.c_str(), nullptr)) {
    for (PQconninfoOption* o = options; o->keyword; ++o) {
      if (!o->val) continue;
      std::string k = o->keyword;
      if (k == "dbname") db = o->val;
      if (k == "host") host = o->val;
      if (k == "port") port = o->val;
    }
    PQconninfoFree(options);
  }
  std::string s = "la base de datos " + (db.empty() ? std::string("por omisión") : db);
  if (!host.empty()) s += " en " + host;
  if (!port.empty()) s += " (puerto " + port + ")";
  return s;
}

// Why the server refused, from the driver's text.
std::string refusal_reason(const std::string& driver) {
  struct Known {
    const char* driver;
    const char* reason;
  };
  static const Known known[] = {
      {"does not exist", "no existe en el servidor"},
      {"password authentication failed", "el usuario o la contraseña no son válidos"},
      {"no password supplied", "falta la contraseña"},
      {"no pg_hba.conf entry", "el servidor no admite conexiones de este usuario desde aquí"},
      {"too many clients", "el servidor no admite más conexiones"},
      {"remaining connection slots are reserved", "el servidor no admite más conexiones"},
      {"the database system is starting up", "el servidor está arrancando"},
      {"the database system is shutting down", "el servidor se está deteniendo"},
      {"the database system is in recovery mode", "el servidor se está recuperando de una caída"},
      {"No such file or directory", "el servidor no está en marcha"},
      {"Connection refused", "el servidor no está en marcha"},
      {"could not translate host name", "no se conoce el nombre del servidor"},
      {"timeout expired", "el servidor no respondió a tiempo"},
  };
  for (const auto& k : known)
    if (driver.find(k.driver) != std::string::npos) return k.reason;
  return "el servidor no responde";
}

class PostgreSQLDialect final : public Dialect {
 public:
  const char* name() const override { return "postgresql"; }

  void on_connect(soci::session& sql) const override {
    sql << "SET client_min_messages = warning";
  }

  bool broken(soci::session& sql) const override {
    return PQstatus(connection_of(sql)) != CONNECTION_OK;
  }

  // An idle connection has nothing to read unless the server spoke first, and it speaks to
  // an idle client only to say that it is ending the connection (a shutdown, a terminated
  // backend). Such a connection is not worth keeping.
  bool usable(soci::session& sql) const override {
    PGconn* c = connection_of(sql);
    if (PQstatus(c) != CONNECTION_OK || PQtransactionStatus(c) != PQTRANS_IDLE) return false;
    pollfd p{PQsocket(c), POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;
  }

  // Half of what the server takes beyond its superusers' share, so that other programs, psql
  // and a second server always find connections.
  int default_pool_size(soci::session& sql) const override {
    std::string max, reserved, ignored;
    run_texts(sql,
              "SELECT current_setting('max_connections'), "
              "current_setting('superuser_reserved_connections')",
              {}, {&max, &reserved});
    int free = std::atoi(max.c_str()) - std::atoi(reserved.c_str());
    return std::clamp(free / 2, 2, 64);
  }

  std::string open_failure(const std::string& connect, const soci::soci_error& e) const override {
    return "No se pudo conectar con " + target(connect) + ": " +
           refusal_reason(e.get_error_message()) + ".";
  }

  std::string column_type(const Column& c) const override {
    switch (c.type) {
      case Type::Text:
        return "VARCHAR(" + std::to_string(c.width > 0 ? c.width : 255) +
               ") COLLATE \"C\" NOT NULL DEFAULT ''";
      case Type::Memo:
        return "TEXT COLLATE \"C\" NOT NULL DEFAULT ''";
      case Type::Real:
        return "DOUBLE PRECISION NOT NULL DEFAULT 0";
      case Type::Date:
        return "DATE";
      case Type::Short:
      case Type::Byte:
        return "SMALLINT NOT NULL DEFAULT 0";
      default:
        return "INTEGER NOT NULL DEFAULT 0";
    }
  }

  std::vector<std::string> create_table(const Table& t) const override {
    std::string s = "CREATE TABLE IF NOT EXISTS " + t.code + " (";
    for (const auto& c : t.columns) s += c.name + " " + column_type(c) + ", ";
    s += "PRIMARY KEY (" + column_list(t.primary().columns) + ")";
    for (const auto& r : t.parents) {
      s += ", FOREIGN KEY (" + column_list(r.child_columns) + ") REFERENCES " + r.parent + " (" +
           column_list(r.parent_columns) + ")" +
           (r.on_delete == OnDelete::Cascade ? " ON DELETE CASCADE" : "");
    }
    s += ")";
    if (t.fill_factor < 100) s += " WITH (fillfactor = " + std::to_string(t.fill_factor) + ")";
    return {s};
  }

  std::string for_update() const override { return " FOR UPDATE"; }

  // Byte order whatever the database's default collation is.
  std::string upper(const std::string& expr) const override {
    return "(qx_upper(" + expr + ") COLLATE \"C\")";
  }

  long bulk_update(soci::session& sql, const Table& t, const std::vector<BulkColumn>& key,
                   const std::vector<BulkColumn>& set) const override {
    if (key.empty() || set.empty()) return 0;
    std::vector<const BulkColumn*> all;
    std::string names, casts, sets, where;
    int n = 0;
    auto add = [&](const BulkColumn& c, const std::string& alias) {
      all.push_back(&c);
      names += (names.empty() ? "" : ", ") + alias;
      casts += std::string(casts.empty() ? "" : ", ") + "CAST(:p" + std::to_string(n++) + " AS " +
               array_type(*c.column) + ")";
    };
    int i = 0;
    for (const auto& c : set) {
      std::string alias = "s" + std::to_string(i++);
      add(c, alias);
      sets += (sets.empty() ? "" : ", ") + c.column->name + " = u." + alias;
    }
    i = 0;
    for (const auto& c : key) {
      std::string alias = "k" + std::to_string(i++);
      add(c, alias);
      where += (where.empty() ? "" : " AND ") + t.code + "." + c.column->name + " = u." + alias;
    }
    std::string text = "UPDATE " + t.code + " SET " + sets + " FROM unnest(" + casts + ") AS u(" +
                       names + ") WHERE " + where;
    // The planner cannot see how many rows an array parameter holds and now and then joins a
    // batch by hashing the whole table; a batch is a set of keys, so it is always a walk of
    // the primary key. The settings hold for this transaction only and are put back after.
    PlannerSettings keyed(sql);
    return run_batches(sql, text, all);
  }

  long bulk_insert(soci::session& sql, const Table& t,
                   const std::vector<BulkColumn>& columns) const override {
    std::vector<const BulkColumn*> all;
    std::string names, casts;
    int n = 0;
    for (const auto& c : columns) {
      all.push_back(&c);
      names += (names.empty() ? "" : ", ") + c.column->name;
      casts += std::string(casts.empty() ? "" : ", ") + "CAST(:p" + std::to_string(n++) + " AS " +
               array_type(*c.column) + ")";
    }
    std::string text =
        "INSERT INTO " + t.code + " (" + names + ") SELECT * FROM unnest(" + casts + ")";
    return run_batches(sql, text, all);
  }

  std::unique_ptr<RowSink> row_loader(soci::session& sql, const TempTable& t) const override {
    return postgresql_row_loader(sql, t);
  }
  std::unique_ptr<RowSink> keyed_updater(soci::session& sql, const Table& t,
                                         const std::vector<const Column*>& key,
                                         const std::vector<const Column*>& set) const override {
    return postgresql_keyed_updater(*this, sql, t, key, set);
  }

  std::unique_ptr<RowSource> row_source(soci::session& sql,
                                        const std::string& text) const override {
    return postgresql_row_source(sql, text);
  }

  // libpq keeps a statement's whole result, and the connection serves one statement at a time.
  bool streams_rows() const override { return false; }

  bool is_duplicate(const soci::soci_error& e) const override {
    auto* pe = dynamic_cast<const soci::postgresql_soci_error*>(&e);
    return pe && pe->sqlstate() == "23505";
  }

  Refusal refusal(const soci::soci_error& e) const override {
    auto* pe = dynamic_cast<const soci::postgresql_soci_error*>(&e);
    if (!pe) return Refusal::Other;
    const std::string state = pe->sqlstate();
    if (state == "23505") return Refusal::Duplicate;
    if (state == "23503") return Refusal::Related;
    // String data right truncation; numeric value out of range (a smallint column, say).
    if (state == "22001" || state == "22003") return Refusal::TooLong;
    return Refusal::Other;
  }

 private:
  static long run_batches(soci::session& sql, const std::string& text,
                          const std::vector<const BulkColumn*>& cols) {
    if (cols.empty()) return 0;
    size_t rows = row_count(*cols[0]);
    long changed = 0;
    for (size_t from = 0; from < rows; from += kBatchRows) {
      size_t to = std::min(rows, from + kBatchRows);
      std::vector<std::string> arrays;
      arrays.reserve(cols.size());
      for (const auto* c : cols) arrays.push_back(array_literal(*c, from, to));
      soci::statement st(sql);
      st.alloc();
      st.prepare(text);
      for (auto& a : arrays) st.exchange(soci::use(a));
      st.define_and_bind();
      st.execute(true);
      changed += st.get_affected_rows();
    }
    return changed;
  }
};

}  // namespace

std::unique_ptr<Dialect> make_postgresql_dialect() { return std::make_unique<PostgreSQLDialect>(); }

}  // namespace platform::db
