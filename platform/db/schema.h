#pragma once
// Tables declared as data: columns with their types and widths, keys in the order of their
// components, and the relations between tables. The dictionary is the set of every table.
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class ErrorClass;
}

namespace platform::db {

enum class Type {
  Text,   // text(n): stored clipped and cut to its width
  Memo,   // long text
  Long,   // 32-bit signed
  Short,  // 16-bit signed
  Byte,   // unsigned 8-bit
  Real,   // double precision
  Date,   // day number in buffers; SQL date (NULL for no date) in the database
  Time,   // hundredths of a second since midnight
};

struct Column {
  std::string name;
  Type type = Type::Text;
  int width = 0;  // characters, for Text and Memo
};

struct Key {
  std::string name;                  // e.g. "HEVLLAVE"
  std::vector<std::string> columns;  // components in order
  bool unique = false;
  bool primary = false;
};

enum class OnDelete { Refuse, Cascade };

// Child rows hang from a parent row on the listed columns (child columns match the parent's
// columns of the same position).
struct Relation {
  std::string parent;
  std::vector<std::string> parent_columns;
  std::vector<std::string> child_columns;
  OnDelete on_delete = OnDelete::Refuse;
};

class Dictionary;

struct Table {
  std::string code;  // "HEV"; also the SQL table name
  std::string description;
  // How messages name one row and several rows of the table: "el factor" (with its article,
  // which gives the gender), "preguntas" (as in "tiene preguntas"). Blank: built from the
  // description.
  std::string singular;
  std::string plural;
  std::vector<Column> columns;
  std::vector<Key> keys;
  std::vector<Relation> parents;  // relations in which this table is the child
  bool without_rowid = false;     // SQLite: clustered on the primary key
  int fill_factor = 100;          // PostgreSQL: room for in-page updates

  int column_index(const std::string& name) const;  // -1 when absent
  const Column& column(const std::string& name) const;
  const Key* find_key(const std::string& name) const;
  const Key& key(const std::string& name) const;
  const Key& primary() const;

  // The error reporter attached to this table's access objects (all threads).
  ErrorClass* reporter() const { return reporter_.load(); }
  void attach_reporter(ErrorClass* reporter) const { reporter_.store(reporter); }

  // The dictionary that holds the table (it knows the relations' other ends); null for a
  // table declared on its own.
  const Dictionary* dictionary() const { return dictionary_; }

  Table() = default;
  Table(const Table& o)
      : code(o.code), description(o.description), singular(o.singular), plural(o.plural),
        columns(o.columns), keys(o.keys), parents(o.parents), without_rowid(o.without_rowid),
        fill_factor(o.fill_factor) {}

 private:
  friend class Dictionary;
  mutable std::atomic<ErrorClass*> reporter_{nullptr};
  const Dictionary* dictionary_ = nullptr;
};

class Dictionary {
 public:
  const Table& add(Table table);
  const Table* find(const std::string& code) const;
  const Table& table(const std::string& code) const;  // throws when unknown
  const std::vector<std::unique_ptr<Table>>& tables() const { return tables_; }

 private:
  std::vector<std::unique_ptr<Table>> tables_;
  std::map<std::string, Table*> by_code_;
};

}  // namespace platform::db
