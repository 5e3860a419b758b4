// SQLite: the embedded back end.
#include <unistd.h>

#include <filesystem>

#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include "platform/db/dialects.h"
#include "platform/db/record.h"
#include "platform/text/text.h"

namespace platform::db {

namespace {

using namespace sqlite_api;

void qx_upper(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const unsigned char* s = sqlite3_value_text(argv[0]);
  int n = sqlite3_value_bytes(argv[0]);
  std::string up = text::upper(std::string_view(reinterpret_cast<const char*>(s), static_cast<size_t>(n)));
  sqlite3_result_text(ctx, up.data(), static_cast<int>(up.size()), SQLITE_TRANSIENT);
}

// The file a connect text names: "db=FILE" among other settings, or the whole text.
std::string database_file(const std::string& connect) {
  size_t at = connect.find("db=");
  while (at != std::string::npos && at > 0 && connect[at - 1] != ' ') at = connect.find("db=", at + 1);
  if (at == std::string::npos) return connect;
  size_t from = at + 3;
  if (from < connect.size() && (connect[from] == '"' || connect[from] == '\'')) {
    size_t to = connect.find(connect[from], from + 1);
    return connect.substr(from + 1, to == std::string::npos ? std::string::npos : to - from - 1);
  }
  return connect.substr(from, connect.find(' ', from) - from);
}

// Why SQLite could not open `file`, as far as the file system tells.
std::string open_reason(const std::string& file, int code) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path path(file);
  fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  if (!fs::exists(folder, ec)) return "no existe la carpeta " + folder.string();
  if (!fs::is_directory(folder, ec)) return folder.string() + " no es una carpeta";
  if (fs::is_directory(path, ec)) return "es una carpeta, no un archivo";
  if (!fs::exists(path, ec)) {
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
      return "no existe y no hay permiso para crearlo en la carpeta " + folder.string();
  } else if (::access(path.c_str(), R_OK | W_OK) != 0) {
    return "no hay permiso para leerlo y escribirlo";
  }
  switch (code) {
    case SQLITE_NOTADB:
      return "no es una base de datos";
    case SQLITE_CORRUPT:
      return "la base de datos está dañada";
    case SQLITE_FULL:
      return "el disco está lleno";
    case SQLITE_READONLY:
      return "solo admite lectura";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "otro programa lo tiene bloqueado";
    default:
      return "SQLite no pudo abrirlo (código " + std::to_string(code) + ")";
  }
}

class SQLiteDialect final : public Dialect {
 public:
  explicit SQLiteDialect(std::chrono::milliseconds busy_timeout) : busy_timeout_(busy_timeout) {}

  const char* name() const override { return "sqlite"; }

  // The busy timeout comes first: switching to WAL takes a lock too, and two connections that
  // open at once would otherwise find each other's lock and fail at once.
  // (The backend's type information is not exported by the SOCI library, so the dynamic type
  // check of the sanitizer build cannot see it.)
  __attribute__((no_sanitize("vptr"))) void on_connect(soci::session& sql) const override {
    sql << "PRAGMA busy_timeout=" + std::to_string(busy_timeout_.count());
    sql << "PRAGMA journal_mode=WAL";
    sql << "PRAGMA synchronous=FULL";
    sql << "PRAGMA foreign_keys=ON";
    auto* backend = static_cast<soci::sqlite3_session_backend*>(sql.get_backend());
    sqlite3_create_function_v2(backend->conn_, "qx_upper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                               nullptr, qx_upper, nullptr, nullptr, nullptr);
  }

  // A deferred transaction that reads first cannot take the write lock later while another
  // connection writes: it fails at once, whatever the busy timeout. Taking the lock at the
  // start makes it wait instead.
  void begin(soci::session& sql) const override { sql << "BEGIN IMMEDIATE"; }

  int default_pool_size(soci::session&) const override { return 32; }

  // SQLite runs an UPDATE ... FROM by first writing the whole join into a scratch table; a
  // row-value subquery looks each row's match up in place, and costs about two thirds of it.
  std::string update_from(const std::string& table, const std::vector<std::string>& columns,
                          const std::string& source, const std::string& match,
                          const std::string& where) const override {
    std::string taken;
    for (const auto& c : columns) taken += (taken.empty() ? "c." : ", c.") + c;
    return "UPDATE " + table + " SET (" + column_list(columns) + ") = (SELECT " + taken +
           " FROM " + source + " c WHERE " + match + ") WHERE " + where;
  }

  std::string open_failure(const std::string& connect, const soci::soci_error& e) const override {
    auto* se = dynamic_cast<const soci::sqlite3_soci_error*>(&e);
    const std::string file = database_file(connect);
    return "No se pudo abrir el archivo de la base de datos " + file + ": " +
           open_reason(file, se ? se->result() : SQLITE_CANTOPEN) + ".";
  }

  std::string column_type(const Column& c) const override {
    switch (c.type) {
      case Type::Text:
      case Type::Memo:
        return "TEXT NOT NULL DEFAULT ''";
      case Type::Real:
        return "REAL NOT NULL DEFAULT 0";
      case Type::Date:
        return "DATE";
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
    if (t.without_rowid) s += " WITHOUT ROWID";
    return {s};
  }

  std::string for_update() const override { return ""; }

  long bulk_update(soci::session& sql, const Table& t, const std::vector<BulkColumn>& key,
                   const std::vector<BulkColumn>& set) const override {
    std::string s = "UPDATE " + t.code + " SET ";
    bool first = true;
    for (const auto& c : set) {
      s += (first ? "" : ", ") + c.column->name + " = ?";
      first = false;
    }
    s += " WHERE ";
    first = true;
    for (const auto& c : key) {
      s += (first ? "" : " AND ") + c.column->name + " = ?";
      first = false;
    }
    std::vector<const BulkColumn*> all;
    for (const auto& c : set) all.push_back(&c);
    for (const auto& c : key) all.push_back(&c);
    return run_rows(sql, s, all);
  }

  long bulk_insert(soci::session& sql, const Table& t,
                   const std::vector<BulkColumn>& columns) const override {
    std::string names, marks;
    std::vector<const BulkColumn*> all;
    for (const auto& c : columns) {
      names += (names.empty() ? "" : ", ") + c.column->name;
      marks += marks.empty() ? "?" : ", ?";
      all.push_back(&c);
    }
    return run_rows(sql, "INSERT INTO " + t.code + " (" + names + ") VALUES (" + marks + ")", all);
  }

  std::unique_ptr<RowSink> row_loader(soci::session& sql, const TempTable& t) const override {
    return sqlite_row_loader(sql, t);
  }
  std::unique_ptr<RowSink> keyed_updater(soci::session& sql, const Table& t,
                                         const std::vector<const Column*>& key,
                                         const std::vector<const Column*>& set) const override {
    return sqlite_keyed_updater(sql, t, key, set);
  }

  std::unique_ptr<RowSource> row_source(soci::session& sql,
                                        const std::string& text) const override {
    return sqlite_row_source(sql, text);
  }

  bool streams_rows() const override { return true; }

  bool is_duplicate(const soci::soci_error& e) const override {
    auto* se = dynamic_cast<const soci::sqlite3_soci_error*>(&e);
    if (!se || se->result() != SQLITE_CONSTRAINT) return false;
    const std::string m = e.get_error_message();
    return m.find("UNIQUE") != std::string::npos || m.find("PRIMARY KEY") != std::string::npos;
  }

  Refusal refusal(const soci::soci_error& e) const override {
    if (is_duplicate(e)) return Refusal::Duplicate;
    auto* se = dynamic_cast<const soci::sqlite3_soci_error*>(&e);
    if (!se) return Refusal::Other;
    if (se->result() == SQLITE_TOOBIG) return Refusal::TooLong;
    if (se->result() == SQLITE_CONSTRAINT &&
        e.get_error_message().find("FOREIGN KEY") != std::string::npos)
      return Refusal::Related;
    return Refusal::Other;
  }

 private:
  std::chrono::milliseconds busy_timeout_;

  // One prepared statement, stepped once per row: SQLite has no round trips to save, only
  // statement preparation.
  static long run_rows(soci::session& sql, const std::string& text,
                       const std::vector<const BulkColumn*>& cols) {
    size_t rows = 0;
    if (!cols.empty()) rows = is_text_type(cols[0]->column->type) || cols[0]->column->type == Type::Date
                                  ? cols[0]->texts.size()
                                  : cols[0]->numbers.size();
    if (rows == 0) return 0;
    std::vector<std::string> texts(cols.size());
    std::vector<double> numbers(cols.size());
    std::vector<soci::indicator> inds(cols.size(), soci::i_ok);
    soci::statement st(sql);
    st.alloc();
    st.prepare(text);
    for (size_t i = 0; i < cols.size(); ++i) {
      Type ty = cols[i]->column->type;
      if (is_text_type(ty) || ty == Type::Date)
        st.exchange(soci::use(texts[i], inds[i]));
      else
        st.exchange(soci::use(numbers[i]));
    }
    st.define_and_bind();
    long changed = 0;
    for (size_t r = 0; r < rows; ++r) {
      for (size_t i = 0; i < cols.size(); ++i) {
        Type ty = cols[i]->column->type;
        if (is_text_type(ty)) {
          texts[i] = text::cut(cols[i]->texts[r], cols[i]->column->width);
        } else if (ty == Type::Date) {
          texts[i] = cols[i]->texts[r];
          inds[i] = texts[i].empty() ? soci::i_null : soci::i_ok;
        } else {
          numbers[i] = cols[i]->numbers[r];
        }
      }
      st.execute(true);
      changed += st.get_affected_rows();
    }
    return changed;
  }
};

}  // namespace

std::unique_ptr<Dialect> make_sqlite_dialect(std::chrono::milliseconds busy_timeout) {
  // SQLite keeps counts of its memory under one lock of the whole process, taken at every
  // allocation; nothing here reads them. It can only be said before the library starts, which
  // the first connection does: later calls are refused, harmlessly.
  static const int counted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  (void)counted;
  return std::make_unique<SQLiteDialect>(busy_timeout);
}

}  // namespace platform::db
