/*
 * Builds parameterised SQL from a table's column and key lists and moves rows between the database
 * and a record buffer that belongs to the calling thread. Writes take their values from that
 * buffer, while remember_read() keeps a copy of the last row read or written, which update()
 * compares with the database before it changes anything. A soci_error in fetch or in a write is
 * turned into an outcome and, except for a quiet duplicate, reported on the way. Scan walks a key
 * page by page from its own saved position and lets query exceptions reach its caller.
 */
#include "platform/db/table.h"

#include <algorithm>
#include <map>

#include "platform/db/dialects.h"
#include "platform/db/refusals.h"
#include "platform/db/statement.h"
#include "platform/session/errors.h"
#include "platform/session/session.h"

namespace platform::db {

namespace {

// For {"A", "B"} this gives "A = ? AND B = ?". The marks are positional, so callers must bind
// values in the same column order. An empty list gives an empty string, which load_page() tests
// for.
std::string where_equal(const std::vector<std::string>& columns) {
  std::string s;
  for (const auto& c : columns) s += (s.empty() ? "" : " AND ") + c + " = ?";
  return s;
}

// The maps are keyed by the table's address, so a Table must stay in one place while a thread uses
// it. `files` is declared last and therefore destroyed first, because each FileManager refers to a
// Record in `buffers`.
struct ThreadTables {
  std::map<const Table*, std::unique_ptr<Record>> buffers;
  std::map<const Table*, std::unique_ptr<FileManager>> files;
};

ThreadTables& thread_tables() {
  thread_local ThreadTables t;
  return t;
}

}  // namespace

// Calls must follow the order of the question marks in the statement, since nothing here names the
// parameter.
void bind_field(Query& q, const Record& r, int i) {
  const Column& c = r.table().columns[static_cast<size_t>(i)];
  switch (c.type) {
    case Type::Text:
    case Type::Memo:
      q.bind(std::string(r.text(i)));
      break;
    case Type::Real:
      q.bind(r.real(i));
      break;
    case Type::Date:
      // The record holds a date as an integer; the wrapper keeps it from being bound as a plain
      // number.
      q.bind(DateValue{static_cast<int>(r.integer(i))});
      break;
    // Types without a case of their own are read with integer(), so a new type stored in another
    // form needs a case above.
    default:
      q.bind_integer(r.integer(i));
      break;
  }
}

FileManager::FileManager(const Table& table, Record& buffer)
    : table_(table), buffer_(buffer), as_read_(table) {}

// Looked up on each call, so an object that outlives a session scope follows whichever session the
// thread is bound to now. The logic_error is not a soci_error and passes through the handlers of
// this class.
Database& FileManager::database() const {
  Session* s = Session::current();
  if (!s) throw std::logic_error("table access outside a session: " + table_.code);
  return s->database();
}

Outcome FileManager::report(Outcome outcome, const std::string& message,
                            const std::string& source, const std::string& statement) {
  // Refused has no line of its own below and keeps this default.
  ErrorCode code = ErrorCode::DatabaseRefused;
  if (outcome == Outcome::Duplicate) code = ErrorCode::DuplicateKey;
  if (outcome == Outcome::Changed) code = ErrorCode::ChangedByAnotherUser;
  if (outcome == Outcome::NotFound) code = ErrorCode::RecordNotFound;
  // The table's own reporter takes precedence over the process-wide one; with neither, the message
  // still reaches the log and the session.
  ErrorClass* reporter = table_.reporter() ? table_.reporter() : current_error_reporter();
  if (reporter) {
    reporter->report(code, message, source, statement);
  } else {
    ErrorClass::log_source(message, source, statement);
    if (Session* s = Session::current()) s->message("", message);
  }
  return outcome;
}

// Common failure path of insert, update and remove. A ValueRefused is recognised by its type, and
// the dialect classifies the other errors. `read` is the reference row, given to the sentence
// builder beside the buffer being written.
Outcome FileManager::refused(Write write, const Record& read, const Query& q,
                             const soci::soci_error& e) {
  Database& db = database();
  const Refusal kind =
      dynamic_cast<const ValueRefused*>(&e) ? Refusal::BadText : db.dialect().refusal(e);
  // The refusal's explanation is looked up after the statement failed: on PostgreSQL that
  // needs the failed transaction gone, which it is unless an outer one is open.
  const std::string source = db.dialect().source_text(e);
  const std::string message = refusal_sentence(db, kind, write, buffer_, read);
  return report(kind == Refusal::Duplicate ? Outcome::Duplicate : Outcome::Refused, message,
                source, q.text());
}

Outcome FileManager::fetch(const std::string& key_name) {
  const Key& key = table_.key(key_name);
  Database& db = database();
  Query q(db, "SELECT " + select_list(table_) + " FROM " + table_.code + " WHERE " +
                  where_equal(key.columns) + " LIMIT 1");
  for (const auto& c : key.columns) bind_field(q, buffer_, buffer_.index(c));
  bool found = false;
  try {
    q.each([&](const soci::row& row) {
      load_record(buffer_, row);
      found = true;
      return false;
    });
  } catch (const soci::soci_error& e) {
    return report(Outcome::Refused,
                  "La base de datos rechazó la lectura de " + table_.description + ".",
                  db.dialect().source_text(e), q.text());
  }
  // A miss is returned without a report, and the remembered row stays as it was.
  if (!found) return Outcome::NotFound;
  remember_read();
  return Outcome::Done;
}

Outcome FileManager::do_insert(bool quiet) {
  Database& db = database();
  std::string names, marks;
  for (const auto& c : table_.columns) {
    names += (names.empty() ? "" : ", ") + c.name;
    marks += marks.empty() ? "?" : ", ?";
  }
  Query q(db, "INSERT INTO " + table_.code + " (" + names + ") VALUES (" + marks + ")");
  for (size_t i = 0; i < table_.columns.size(); ++i) bind_field(q, buffer_, static_cast<int>(i));
  try {
    q.execute();
  } catch (const soci::soci_error& e) {
    // Quiet covers duplicates alone; any other refusal is reported as in a normal insert.
    if (quiet && db.dialect().is_duplicate(e)) return Outcome::Duplicate;
    return refused(Write::Insert, buffer_, q, e);
  }
  // The inserted row becomes the reference, so an update() can follow without a fetch.
  remember_read();
  return Outcome::Done;
}

Outcome FileManager::insert() { return do_insert(false); }
Outcome FileManager::insert_quiet() { return do_insert(true); }

Outcome FileManager::update() {
  Database& db = database();
  const Key& pk = table_.primary();
  // The row is located by its key as read, so the key itself can be changed: read with 5 and
  // edited to 7, the statement sets 7 where the key is 5. With nothing read yet, the buffer
  // supplies the key and the comparison is skipped.
  const Record& ref = has_read_ ? as_read_ : buffer_;
  std::string sets;
  for (const auto& c : table_.columns) sets += (sets.empty() ? "" : ", ") + c.name + " = ?";
  Query q(db, "UPDATE " + table_.code + " SET " + sets + " WHERE " + where_equal(pk.columns));
  try {
    // Declared inside the try block so that an exception destroys the transaction before the
    // handler calls refused(), which needs the failed one gone.
    Transaction tx(db);
    if (has_read_) {
      // The check runs in the same transaction as the UPDATE, with the dialect's locking clause
      // added, so that the row compared is the row written.
      Query check(db, "SELECT " + select_list(table_) + " FROM " + table_.code + " WHERE " +
                          where_equal(pk.columns) + db.dialect().for_update());
      for (const auto& c : pk.columns) bind_field(check, ref, ref.index(c));
      Record current(table_);
      bool found = false;
      check.each([&](const soci::row& row) {
        load_record(current, row);
        found = true;
        return false;
      });
      if (!found || current != as_read_) {
        // Nothing has been written; ending the transaction first means it is not held open while
        // the user is shown the message.
        tx.commit();
        return report(Outcome::Changed, found ? changed_sentence(ref) : gone_sentence(ref));
      }
    }
    // Every column is bound for SET first, then the key for WHERE, matching the order of the marks
    // in `q`.
    for (size_t i = 0; i < table_.columns.size(); ++i) bind_field(q, buffer_, static_cast<int>(i));
    for (const auto& c : pk.columns) bind_field(q, ref, ref.index(c));
    long n = q.execute();
    tx.commit();
    // Without an earlier read no check was made, and a zero count is what reveals that the row is
    // missing.
    if (n == 0) return report(Outcome::Changed, gone_sentence(ref));
  } catch (const soci::soci_error& e) {
    return refused(Write::Update, Record(ref), q, e);
  }
  remember_read();
  return Outcome::Done;
}

Outcome FileManager::remove() {
  Database& db = database();
  const Key& pk = table_.primary();
  Query q(db, "DELETE FROM " + table_.code + " WHERE " + where_equal(pk.columns));
  // The key comes from the buffer, not from as_read_, and the row is not compared with what was
  // read.
  for (const auto& c : pk.columns) bind_field(q, buffer_, buffer_.index(c));
  try {
    if (q.execute() == 0) return report(Outcome::NotFound, gone_sentence(buffer_));
  } catch (const soci::soci_error& e) {
    return refused(Write::Delete, Record(buffer_), q, e);
  }
  // The remembered row no longer exists, so a later update() must not compare against it.
  has_read_ = false;
  return Outcome::Done;
}

// The buffer is copied twice because next() overwrites it: the copies keep the range and the
// starting point independent of it. The first page includes the starting position itself.
Scan::Scan(FileManager& file, const std::string& key, int fixed, bool from_buffer, int page_rows)
    : file_(file),
      key_(file.table().key(key)),
      fixed_(fixed),
      fixed_values_(file.record()),
      position_(file.record()),
      have_position_(from_buffer),
      inclusive_(true),
      page_rows_(page_rows) {
  // The primary key columns missing from the key are appended to make the order unique: key (CITY)
  // with primary key (ID) gives CITY, ID. Without them, rows with an equal key that straddle two
  // pages would be skipped by the strict comparison.
  order_ = key_.columns;
  for (const auto& c : file.table().primary().columns)
    if (std::find(order_.begin(), order_.end(), c) == order_.end()) order_.push_back(c);
}

void Scan::load_page() {
  page_.clear();
  at_ = 0;
  const Table& t = file_.table();
  Database& db = file_.database();
  std::string where;
  std::vector<std::string> fixed_cols(order_.begin(), order_.begin() + fixed_);
  std::vector<std::string> rest(order_.begin() + fixed_, order_.end());
  where = where_equal(fixed_cols);
  // Row values compare left to right, so after (3, 9) come (3, 10) and (4, 1). With order A, B, ID
  // and one fixed component, a later page asks for A = ? AND (B, ID) > (?, ?).
  if (have_position_ && !rest.empty()) {
    std::string lhs = "(" + column_list(rest) + ")";
    std::string rhs = "(";
    for (size_t i = 0; i < rest.size(); ++i) rhs += i ? ", ?" : "?";
    rhs += ")";
    where += (where.empty() ? "" : " AND ") + lhs + (inclusive_ ? " >= " : " > ") + rhs;
  }
  std::string text = "SELECT " + select_list(t) + " FROM " + t.code +
                     (where.empty() ? "" : " WHERE " + where) + " ORDER BY " +
                     column_list(order_) + " LIMIT " + std::to_string(page_rows_);
  Query q(db, text);
  for (const auto& c : fixed_cols) bind_field(q, fixed_values_, fixed_values_.index(c));
  if (have_position_)
    for (const auto& c : rest) bind_field(q, position_, position_.index(c));
  q.each([&](const soci::row& row) {
    Record r(t);
    load_record(r, row);
    page_.push_back(std::move(r));
    return true;
  });
  // A short page proves the end of the range. With pages of 200, 150 rows end the scan at once,
  // while exactly 200 cost one more query that comes back empty.
  if (static_cast<int>(page_.size()) < page_rows_) exhausted_ = true;
  if (!page_.empty()) {
    // The next page starts strictly after this row.
    position_ = page_.back();
    have_position_ = true;
    inclusive_ = false;
  }
}

bool Scan::next() {
  if (at_ >= page_.size()) {
    if (exhausted_) return false;
    load_page();
    if (page_.empty()) return false;
  }
  // The caller may edit the buffer between calls, since the position is kept separately. Rows come
  // from a page loaded earlier, and remembering each one lets update() notice a change made since.
  file_.record() = page_[at_++];
  file_.remember_read();
  return true;
}

Record& buffer(const Table& table) {
  auto& slot = thread_tables().buffers[&table];
  if (!slot) slot = std::make_unique<Record>(table);
  return *slot;
}

// Creating the object also creates the thread's buffer, which it refers to from then on.
FileManager& file(const Table& table) {
  auto& slot = thread_tables().files[&table];
  if (!slot) slot = std::make_unique<FileManager>(table, buffer(table));
  return *slot;
}

// Access objects go first because they refer to the buffers. References obtained earlier from
// buffer() or file() must not be used afterwards.
void release_thread_tables() {
  thread_tables().files.clear();
  thread_tables().buffers.clear();
}

}  // namespace platform::db
