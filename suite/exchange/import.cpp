/*
 * Loads a CSV file into a table as a whole or not at all. Importer::run() maps the header to table
 * columns, lets prepare() empty the table or load its keys, then checks each record in row() and
 * gathers good ones into column batches that flush() sends to the database. The writes share one
 * transaction, committed only when result_ holds no problem at the end. After a problem in the
 * data the remaining rows are still checked, so that one pass reports many, but nothing more is
 * written. A dry run makes the same checks without writing.
 */
#include "suite/exchange/import.h"

#include <map>
#include <set>
#include <unordered_map>

#include "platform/db/dialect.h"
#include "platform/db/record.h"
#include "platform/db/statement.h"
#include "platform/text/dates.h"
#include "platform/text/text.h"
#include "suite/dictionary/dictionary.h"
#include "suite/exchange/csv_reader.h"
#include "suite/exchange/values.h"

namespace suite::exchange {

using platform::db::BulkColumn;
using platform::db::Column;
using platform::db::Database;
using platform::db::Query;
using platform::db::Table;
using platform::db::Type;
namespace text = platform::text;

std::string Problem::text() const {
  std::string s = line > 0 ? "línea " + std::to_string(line) : std::string("archivo");
  if (!column.empty()) s += ", columna " + column;
  return s + ": " + reason;
}

namespace {

bool texty(Type t) { return platform::db::is_text_type(t) || t == Type::Date; }

// One checked value: the text to store (texts and ISO dates) or the number.
struct Value {
  std::string text;
  double number = 0;
};

// The form a key component takes in the key strings that find duplicates.
std::string key_part(const Column& c, const Value& v) {
  // Keys read from the table and from the file meet in keys_, so both must pass through here and
  // get the same form.
  if (platform::db::is_text_type(c.type)) return v.text;
  if (c.type == Type::Date) return v.text;
  return text::plain_number(v.number);
}

// i is the position in the query's row, not in the table. Texts are clipped as row() clips the
// file's cells, so that equal keys compare equal.
Value value_of_row(const Column& c, const soci::row& row, size_t i) {
  Value v;
  if (platform::db::is_text_type(c.type))
    v.text = std::string(text::clip(platform::db::row_text(row, i)));
  else if (c.type == Type::Date)
    v.text = text::iso_date(platform::db::row_date(row, i));
  else
    v.number = platform::db::row_number(row, i);
  return v;
}

void bind_value(Query& q, const Column& c, const Value& v) {
  if (platform::db::is_text_type(c.type))
    q.bind(v.text);
  else if (c.type == Type::Date)
    q.bind(platform::db::DateValue{text::parse_iso_date(v.text).value_or(0)});
  else if (c.type == Type::Real)
    q.bind(v.number);
  else
    q.bind_integer(static_cast<long long>(v.number));
}

// Fills one of the column's two lists; each column of a batch has to get one value per row, or the
// rows shift against each other.
void append(BulkColumn& b, const Value& v) {
  if (texty(b.column->type))
    b.texts.push_back(v.text);
  else
    b.numbers.push_back(v.number);
}

void clear(std::vector<BulkColumn>& cols) {
  for (auto& c : cols) {
    c.texts.clear();
    c.numbers.clear();
  }
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// Serves one run: run() moves result_ out, and the maps are not reset. The database, table and
// options are held by reference and must outlive it.
class Importer {
 public:
  Importer(Database& db, const Table& t, const ImportOptions& o) : db_(db), t_(t), o_(o) {}

  ImportResult run(std::istream& in) {
    CsvReader reader(in);
    CsvRecord record;
    if (!reader.next(record)) {
      if (!reader.fault().empty())
        problem(reader.fault_line(), "", reader.fault());
      else
        problem(0, "", "el archivo está vacío: la primera línea debe nombrar las columnas");
      return std::move(result_);
    }
    if (!header(record)) return std::move(result_);

    // Opened before prepare(), whose DELETE must be undone too if a later row fails.
    std::unique_ptr<platform::db::Transaction> tx;
    if (!o_.dry_run) tx = std::make_unique<platform::db::Transaction>(db_);
    if (!prepare()) return std::move(result_);

    while (!stopped_ && reader.next(record)) {
      row(record);
      if (pending_rows_ >= o_.batch_rows) flush();
      if (o_.progress && result_.rows % 1000 == 0)
        o_.progress({result_.rows, reader.bytes_read()});
    }
    if (!reader.fault().empty()) problem(reader.fault_line(), "", reader.fault());
    if (o_.progress) o_.progress({result_.rows, reader.bytes_read()});
    // A dry run without problems keeps the counts of rows it would insert and update; with
    // problems the counts go to zero, since nothing stays.
    if (!result_.ok() || o_.dry_run) {
      if (!result_.ok()) result_.inserted = result_.updated = result_.deleted = 0;
      return std::move(result_);  // the transaction rolls back
    }
    flush();
    if (!result_.ok()) {
      result_.inserted = result_.updated = result_.deleted = 0;
      return std::move(result_);
    }
    tx->commit();
    result_.written = true;
    return std::move(result_);
  }

 private:
  // Past max_problems only the number is kept: with a limit of 3, five problems give three entries
  // and more_problems 2.
  void problem(long line, std::string column, std::string reason) {
    if (result_.problems.size() < o_.max_problems)
      result_.problems.push_back({line, std::move(column), std::move(reason)});
    else
      ++result_.more_problems;
  }

  // Maps the file's columns to the table's: dictionary names in any order and any case, each
  // once, the primary key's always.
  bool header(const CsvRecord& r) {
    header_line_ = r.line;
    if (!r.problem.empty()) {
      problem(r.line, "", r.problem);
      return false;
    }
    std::set<int> seen;
    for (const auto& field : r.fields) {
      std::string name = text::upper(text::clip(field));
      while (!name.empty() && name.front() == ' ') name.erase(0, 1);
      // A heading may carry the table's code: for table ART, "art:cod" is read as COD.
      if (t_.columns.size() && name.rfind(t_.code + ":", 0) == 0) name.erase(0, t_.code.size() + 1);
      int i = t_.column_index(name);
      if (name.empty()) {
        problem(r.line, "", "hay una columna sin nombre en el encabezado (columna " +
                                std::to_string(columns_.size() + 1) + ")");
      } else if (i < 0) {
        problem(r.line, name, "la tabla " + t_.code + " no tiene esa columna");
      } else if (!seen.insert(i).second) {
        problem(r.line, name, "la columna aparece dos veces en el encabezado");
      }
      // Bad headings are pushed too, so that the size gives the position in the file for the
      // message above; the test of ok() after the loops returns before a -1 can be used as an
      // index.
      columns_.push_back(i);
    }
    for (const auto& k : t_.primary().columns) {
      int i = t_.column_index(k);
      if (!seen.count(i))
        problem(r.line, k,
                "falta la columna, que es obligatoria: forma parte de la llave " + t_.primary().name);
      key_.push_back(i);
    }
    if (!result_.ok()) return false;
    for (int i : columns_) {
      // inserts_ follows the file's columns, so inserts_[j] pairs with columns_[j] in row(). Key
      // columns stay out of update_set_, which is empty when the file holds only the key.
      BulkColumn b;
      b.column = &t_.columns[static_cast<size_t>(i)];
      inserts_.push_back(b);
      bool in_key = false;
      for (int k : key_) in_key |= k == i;
      if (!in_key) update_set_.push_back(b);
    }
    for (int k : key_) {
      BulkColumn b;
      b.column = &t_.columns[static_cast<size_t>(k)];
      update_key_.push_back(b);
    }
    return true;
  }

  // The database side, before the rows: what replace empties, the keys already there.
  bool prepare() {
    if (o_.mode == Mode::Replace) {
      // Rows of a table that depends on this one block the emptying, in a dry run as well.
      for (const auto& other : dictionary().tables())
        for (const auto& rel : other->parents)
          if (rel.parent == t_.code && rows_in(other->code) > 0) {
            problem(0, "", "no se puede vaciar la tabla " + t_.code + ": la tabla " + other->code +
                               " tiene filas que dependen de las suyas; importe en modo upsert");
            return false;
          }
      if (!o_.dry_run) {
        try {
          result_.deleted = Query(db_, "DELETE FROM " + t_.code).execute();
        } catch (const soci::soci_error& e) {
          refused("no se pudo vaciar la tabla " + t_.code, e);
          return false;
        }
      }
      // keys_ stays empty, since the table will be: only repeats inside the file can clash.
      return true;
    }
    std::string list;
    for (int k : key_) list += (list.empty() ? "" : ", ") + t_.columns[static_cast<size_t>(k)].name;
    Query(db_, "SELECT " + list + " FROM " + t_.code).each([&](const soci::row& row) {
      std::string key;
      for (size_t i = 0; i < key_.size(); ++i) {
        const Column& c = t_.columns[static_cast<size_t>(key_[i])];
        key += key_part(c, value_of_row(c, row, i));
        // The separator keeps keys apart: without it AB and C would give the same string as A and
        // BC.
        key += '\x1f';
      }
      keys_.emplace(std::move(key), 0);
      return true;
    });
    return true;
  }

  long rows_in(const std::string& code) {
    long n = 0;
    Query(db_, "SELECT COUNT(*) FROM " + code).each([&](const soci::row& row) {
      n = static_cast<long>(platform::db::row_number(row, 0));
      return false;
    });
    return n;
  }

  void row(const CsvRecord& r) {
    ++result_.rows;
    if (!r.problem.empty()) {
      problem(r.line, "", r.problem);
      return;
    }
    if (r.fields.size() != columns_.size()) {
      problem(r.line, "",
              "la línea tiene " + std::to_string(r.fields.size()) + " campos y el encabezado " +
                  std::to_string(columns_.size()));
      return;
    }
    // Indexed by table column and reset for each row; a column the file lacks stays empty or 0,
    // and the parent check sees it so.
    values_.assign(t_.columns.size(), Value{});
    bool bad = false;
    for (size_t j = 0; j < columns_.size(); ++j) {
      const Column& c = t_.columns[static_cast<size_t>(columns_[j])];
      Value& v = values_[static_cast<size_t>(columns_[j])];
      const std::string& cell = r.fields[j];
      Parsed p;
      switch (c.type) {
        case Type::Text:
        case Type::Memo: {
          v.text = std::string(text::clip(unguard_formula(cell)));
          if (const text::BadCharacter b = text::refused_character(v.text, true)) {
            problem(r.line, c.name,
                    "el texto contiene " + text::character_name(b.code) + " en el carácter " +
                        std::to_string(b.position) + ", que no se puede guardar");
            bad = true;
            continue;
          }
          int n = text::length(v.text);
          if (c.width > 0 && n > c.width) {
            problem(r.line, c.name,
                    "el texto tiene " + std::to_string(n) + " caracteres y el máximo es " +
                        std::to_string(c.width));
            bad = true;
          }
          continue;
        }
        case Type::Date:
          p = parse_date(cell);
          if (p.ok()) v.text = text::iso_date(static_cast<int>(p.number));
          break;
        case Type::Time:
          p = parse_time(cell);
          v.number = p.number;
          break;
        default:
          p = parse_number(cell, c.type);
          v.number = p.number;
          break;
      }
      if (!p.ok()) {
        problem(r.line, c.name, p.error);
        bad = true;
      }
    }
    // The whole row has been checked by now, so its bad cells are reported together; keys and
    // parents are looked up only with good values.
    if (bad) return;

    std::string key, shown;
    bool all_blank = true;
    for (int k : key_) {
      const Column& c = t_.columns[static_cast<size_t>(k)];
      const Value& v = values_[static_cast<size_t>(k)];
      std::string part = key_part(c, v);
      // Only a key made wholly of empty texts is blank; a number or date part, even 0, makes it
      // count as filled.
      all_blank &= platform::db::is_text_type(c.type) && part.empty();
      shown += (shown.empty() ? "" : ", ") + (texty(c.type) ? quoted(part) : part);
      key += part;
      key += '\x1f';
    }
    const std::string key_name = t_.primary().name;
    const std::string first_key = t_.columns[static_cast<size_t>(key_[0])].name;
    if (all_blank) {
      problem(r.line, first_key, "la llave " + key_name + " está en blanco");
      return;
    }
    // Comes before the key is recorded, so that a row refused for its parent does not make a later
    // row a repeat.
    if (!parents_ok(r.line)) return;
    auto [it, fresh] = keys_.emplace(key, r.line);
    bool update = false;
    if (!fresh) {
      if (it->second > 0) {
        problem(r.line, first_key,
                "la llave " + shown + " ya está en la línea " + std::to_string(it->second));
        return;
      }
      if (o_.mode == Mode::Insert) {
        problem(r.line, first_key,
                "ya existe en la tabla " + t_.code + " una fila con la llave " + shown);
        return;
      }
      it->second = r.line;  // a later row with this key repeats this line's
      update = true;
    }
    // Here rows are only counted; otherwise flush() does the counting when the rows are sent.
    if (!result_.ok() || o_.dry_run) {
      (update ? result_.updated : result_.inserted) += 1;
      return;
    }
    if (!batch_first_) batch_first_ = r.line;
    batch_last_ = r.line;
    ++pending_rows_;
    if (update) {
      // The update lists do not line up with columns_, so each column is found by name.
      for (auto& b : update_key_) append(b, values_[static_cast<size_t>(t_.column_index(b.column->name))]);
      for (auto& b : update_set_) append(b, values_[static_cast<size_t>(t_.column_index(b.column->name))]);
      ++updates_;
    } else {
      for (size_t j = 0; j < inserts_.size(); ++j)
        append(inserts_[j], values_[static_cast<size_t>(columns_[j])]);
      ++inserts_count_;
    }
  }

  // A row whose table hangs from a parent table needs its parent row.
  bool parents_ok(long line) {
    for (size_t ri = 0; ri < t_.parents.size(); ++ri) {
      const auto& rel = t_.parents[ri];
      const Table& parent = dictionary().table(rel.parent);
      // The relation's number keeps equal values under two relations apart. Both answers, found
      // and missing, are cached, so each distinct parent key costs one query in the whole import.
      std::string key = std::to_string(ri) + '\x1f', shown;
      for (const auto& name : rel.child_columns) {
        const Column& c = t_.column(name);
        const std::string part = key_part(c, values_[static_cast<size_t>(t_.column_index(name))]);
        key += part + '\x1f';
        shown += (shown.empty() ? "" : ", ") + (texty(c.type) ? quoted(part) : part);
      }
      auto found = parents_.find(key);
      if (found == parents_.end()) {
        std::string where;
        for (const auto& name : rel.parent_columns) where += (where.empty() ? "" : " AND ") + name + " = ?";
        Query q(db_, "SELECT COUNT(*) FROM " + parent.code + " WHERE " + where);
        // The i-th child column answers to the i-th parent column, in the order of the
        // placeholders above.
        for (size_t i = 0; i < rel.child_columns.size(); ++i)
          bind_value(q, parent.column(rel.parent_columns[i]),
                     values_[static_cast<size_t>(t_.column_index(rel.child_columns[i]))]);
        bool exists = false;
        q.each([&](const soci::row& row) {
          exists = platform::db::row_number(row, 0) > 0;
          return false;
        });
        found = parents_.emplace(key, exists).first;
      }
      if (!found->second) {
        problem(line, rel.child_columns[0],
                "no existe en la tabla " + parent.code + " una fila con " + shown);
        return false;
      }
    }
    return true;
  }

  void flush() {
    // After a problem nothing will be committed, so the pending rows are left unsent.
    if (pending_rows_ == 0 || !result_.ok()) return;
    const auto& dialect = db_.dialect();
    try {
      // row() accepts a key once per file, so the inserts and the updates of a batch never share
      // one.
      if (inserts_count_) result_.inserted += dialect.bulk_insert(db_.sql(), t_, inserts_);
      if (updates_) {
        // With only key columns in the file there is nothing to set, but the rows still count as
        // updated.
        if (!update_set_.empty()) dialect.bulk_update(db_.sql(), t_, update_key_, update_set_);
        result_.updated += updates_;
      }
    } catch (const soci::soci_error& e) {
      refused("la base de datos no aceptó las filas de las líneas " + std::to_string(batch_first_) +
                  " a " + std::to_string(batch_last_),
              e);
    }
    clear(inserts_);
    clear(update_key_);
    clear(update_set_);
    pending_rows_ = inserts_count_ = updates_ = 0;
    batch_first_ = batch_last_ = 0;
  }

  // The result gets the Spanish reason, with a hint when a key repeats, while the database's own
  // text goes only to the log. Setting stopped_ ends the reading loop in run().
  void refused(const std::string& what, const soci::soci_error& e) {
    problem(0, "", what + (db_.dialect().is_duplicate(e) ? ": una llave se repite" : ""));
    if (o_.log) o_.log(t_.code + ": " + db_.dialect().source_text(e));
    stopped_ = true;
  }

  Database& db_;
  const Table& t_;
  const ImportOptions& o_;
  ImportResult result_;
  long header_line_ = 0;
  std::vector<int> columns_;  // table column of each file column
  std::vector<int> key_;      // table columns of the primary key
  std::vector<Value> values_;
  std::unordered_map<std::string, long> keys_;  // key -> line of the file, 0 when in the table
  std::unordered_map<std::string, bool> parents_;
  std::vector<BulkColumn> inserts_, update_key_, update_set_;
  // pending_rows_ is the sum of the other two.
  size_t pending_rows_ = 0, inserts_count_ = 0, updates_ = 0;
  long batch_first_ = 0, batch_last_ = 0;
  bool stopped_ = false;
};

}  // namespace

ImportResult import_csv(Database& db, const Table& t, std::istream& in, const ImportOptions& options) {
  return Importer(db, t, options).run(in);
}

}  // namespace suite::exchange
