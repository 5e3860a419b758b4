#pragma once
// What differs between the two back ends, in one place.
#include <memory>
#include <string>
#include <vector>

#include "platform/db/row_sink.h"
#include "platform/db/row_source.h"
#include "platform/db/schema.h"

namespace soci {
class session;
class soci_error;
}  // namespace soci

namespace platform::db {

// Columns of values for a bulk write: every column has one value per row, as text for text
// columns and dates ("YYYY-MM-DD", empty for no date) and as numbers otherwise.
struct BulkColumn {
  const Column* column = nullptr;
  std::vector<std::string> texts;
  std::vector<double> numbers;
};

// What kind of refusal a database error is, as far as a user can cause it.
enum class Refusal {
  Other,      // nothing a user's input explains
  Duplicate,  // a key that already exists
  Related,    // a foreign key: rows depend on the row, or the row's parent is missing
  TooLong,    // a value that does not fit its column
  BadText,    // a text holds a control character (ValueRefused)
};

class Dialect {
 public:
  virtual ~Dialect() = default;
  virtual const char* name() const = 0;

  // Settings of a new connection (pragmas, functions).
  virtual void on_connect(soci::session& sql) const = 0;
  // Begins a transaction that is going to write.
  virtual void begin(soci::session& sql) const;
  // True when the connection is known to be lost (a statement found it so). Cheap: no round
  // trip.
  virtual bool broken(soci::session&) const { return false; }
  // True when an idle connection taken from the pool can still be used: it looks for what the
  // server may have sent meanwhile (the notice of a shutdown, the end of the connection).
  virtual bool usable(soci::session&) const { return true; }
  // Connections a pool opens at most when the settings do not say; `sql` is its first one.
  virtual int default_pool_size(soci::session& sql) const = 0;
  // The Spanish sentence for a connection that could not be opened with `connect` (what
  // follows the URL's scheme): what could not be opened, and why.
  virtual std::string open_failure(const std::string& connect, const soci::soci_error& e) const = 0;

  virtual std::string column_type(const Column& c) const = 0;
  virtual std::vector<std::string> create_table(const Table& t) const = 0;
  virtual std::string create_index(const Table& t, const Key& k) const;

  // SQL expression upper-casing `expr` the way text::upper does.
  virtual std::string upper(const std::string& expr) const { return "qx_upper(" + expr + ")"; }
  // " FOR UPDATE" where the back end locks rows read for an update.
  virtual std::string for_update() const = 0;

  // Writes rows in bulk: updates the `set` columns of the rows found by the `key` columns.
  // Returns the number of rows changed.
  virtual long bulk_update(soci::session& sql, const Table& t, const std::vector<BulkColumn>& key,
                           const std::vector<BulkColumn>& set) const = 0;
  // Inserts rows in bulk. A duplicate key is a refusal (the caller halts).
  virtual long bulk_insert(soci::session& sql, const Table& t,
                           const std::vector<BulkColumn>& columns) const = 0;

  // Creates a temporary table for this connection (dropped first when it is left over); the
  // caller drops it when done. Inside a transaction, both are undone by a rollback.
  virtual void create_temp_table(soci::session& sql, const TempTable& t) const;
  // Loads rows into the table `t` (the caller's temporary table).
  virtual std::unique_ptr<RowSink> row_loader(soci::session& sql, const TempTable& t) const = 0;
  // Updates the `set` columns of the rows of `t` found by the `key` columns (its primary key),
  // one row per row fed. The rows may reach the table only at finish().
  virtual std::unique_ptr<RowSink> keyed_updater(soci::session& sql, const Table& t,
                                                 const std::vector<const Column*>& key,
                                                 const std::vector<const Column*>& set) const = 0;

  // Reads the rows of a SELECT (with "?" marks for its values) as the back end holds them.
  virtual std::unique_ptr<RowSource> row_source(soci::session& sql,
                                                const std::string& text) const = 0;
  // True when a row source hands its rows over as the back end steps through them, holding
  // none of the rows read, and other statements may run on the connection between two rows:
  // one statement may then read a whole evaluation. Otherwise the rows arrive all at once.
  virtual bool streams_rows() const = 0;

  // An UPDATE of `table` that sets each of `columns` to the same column of the row of `source`
  // (aliased c) that `match` pairs with it, on the rows that `where` selects. Every row that
  // `where` selects must have exactly one such row in `source`.
  virtual std::string update_from(const std::string& table, const std::vector<std::string>& columns,
                                  const std::string& source, const std::string& match,
                                  const std::string& where) const;

  // True when the refusal is a duplicate key.
  virtual bool is_duplicate(const soci::soci_error& e) const = 0;
  virtual Refusal refusal(const soci::soci_error& e) const;
  // The data source's own text of a refusal.
  virtual std::string source_text(const soci::soci_error& e) const;
};

}  // namespace platform::db
