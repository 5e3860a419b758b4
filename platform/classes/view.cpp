/*
 * Turns a table, an order, a range and filters into SELECT statements and loads the rows they
 * give. A read builds an Sql, in which text and parameters grow side by side; arm() writes one
 * SELECT from a position forwards or backwards, and read() binds the parameters and fills the
 * records. Reading backwards flips the direction of the order items: last() turns the rows round
 * again, before() leaves the nearest first, and around() joins a forward and a backward arm in one
 * statement. The database comes from the current session at the moment of reading.
 */
#include "platform/classes/view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "platform/db/database.h"
#include "platform/db/rejected.h"
#include "platform/db/statement.h"
#include "platform/session/session.h"
#include "platform/text/text.h"

namespace platform {

namespace {

// Asked for at each read and not kept in the view, so a view can be built and ordered while there
// is no session.
db::Database& session_database(const db::Table& t) {
  Session* s = Session::current();
  if (!s) throw std::logic_error("data view of " + t.code + " read outside a session");
  return s->database();
}

// Text is read as far as it makes a number: "12abc" counts as 12, and text that does not begin
// with a number as 0.
double number_of(const Value& v) {
  if (const double* d = std::get_if<double>(&v)) return *d;
  const std::string s(text::clip(std::get<std::string>(v)));
  return s.empty() ? 0 : std::strtod(s.c_str(), nullptr);
}

std::string text_of(const Value& v) {
  if (const std::string* s = std::get_if<std::string>(&v)) return std::string(text::clip(*s));
  return text::plain_number(std::get<double>(v));
}

// Rows without a date are stored as NULL; in comparisons and orders they stand for the first
// day, so that keyset conditions, which NULL would make unknown, still hold for them.
constexpr int kNoDateAs = 1;

const char* comparison(Compare op) {
  switch (op) {
    case Compare::kEqual:
      return " = ";
    case Compare::kNotEqual:
      return " <> ";
    case Compare::kLess:
      return " < ";
    case Compare::kLessOrEqual:
      return " <= ";
    case Compare::kGreater:
      return " > ";
    case Compare::kGreaterOrEqual:
      return " >= ";
  }
  return " = ";
}

// The operator that keeps the rows past a value in the reading direction. For a descending item,
// past means smaller: from 5, exclusive, an ascending item gives > 5 and a descending one < 5.
const char* after_op(bool descending, bool inclusive) {
  if (descending) return inclusive ? " <= " : " < ";
  return inclusive ? " >= " : " > ";
}

}  // namespace

// The text is copied, so the value stays good after the record changes. Dates come out as numbers,
// like the other types that are not text.
Value value_of(const db::Record& record, int column) {
  if (record.is_text(column)) return std::string(record.text(column));
  return record.real(column);
}

// A statement being written. Each "?" must be added in the same step as its entry in params,
// because bind() goes through params in order and the placeholders are matched by position alone.
struct ViewManager::Sql {
  Sql(const db::Table& t, const db::Dialect& d, std::string head)
      : table(t), dialect(d), text(std::move(head)) {}
  const db::Table& table;
  const db::Dialect& dialect;
  std::string text;
  struct Param {
    db::Type type;
    Value value;
  };
  std::vector<Param> params;
  // Whether the SELECT being written already has its WHERE; it decides how condition() joins the
  // next one.
  bool where = false;

  void add(std::string_view s) { text += s; }
  void condition() {
    add(where ? " AND " : " WHERE ");
    where = true;
  }
  // The value gets the same treatment that expression() gives the column, or the two would not
  // match. A date of 0 is sent as 1, which equals COALESCE(column, 1) for a row with no date.
  void param(int column, Value v, bool upper = false) {
    const db::Column& c = table.columns[static_cast<size_t>(column)];
    if (upper && db::is_text_type(c.type)) v = text::upper(text_of(v));
    if (c.type == db::Type::Date) v = std::max<double>(kNoDateAs, number_of(v));
    text += "?";
    params.push_back({c.type, std::move(v)});
  }
  // The column as it is compared and ordered.
  void expression(int column, bool upper = false) {
    const db::Column& c = table.columns[static_cast<size_t>(column)];
    if (c.type == db::Type::Date) {
      // The substitute day is a parameter too, so each mention of a date column, even in ORDER BY,
      // adds one entry ahead of whatever it is compared with.
      add("COALESCE(" + c.name + ", ");
      text += "?";
      params.push_back({db::Type::Date, static_cast<double>(kNoDateAs)});
      add(")");
    } else if (upper && db::is_text_type(c.type)) {
      add(dialect.upper(c.name));
    } else {
      add(c.name);
    }
  }
  // The column's type decides how a value is bound, not the kind of value held: a number given as
  // text still reaches a numeric column as a number. Types not named here go as whole numbers,
  // rounded, so 2.6 becomes 3.
  void bind(db::Query& q) const {
    for (const auto& p : params) {
      switch (p.type) {
        case db::Type::Text:
        case db::Type::Memo:
          q.bind(text_of(p.value));
          break;
        case db::Type::Real:
          q.bind(number_of(p.value));
          break;
        case db::Type::Date:
          q.bind(db::DateValue{static_cast<int>(number_of(p.value))});
          break;
        default:
          q.bind_integer(std::llround(number_of(p.value)));
          break;
      }
    }
  }
};

// The table is held by reference and must outlive the view. Until set_order() is called the rows
// follow the primary key.
ViewManager::ViewManager(const db::Table& table) : table_(table) {
  set_order(key_order(table, table.primary()));
}

std::vector<OrderItem> ViewManager::key_order(const db::Table& table, const db::Key& key) {
  std::vector<OrderItem> items;
  for (const auto& c : key.columns) {
    int i = table.column_index(c);
    if (i < 0) throw std::logic_error("key " + key.name + " names no column " + c);
    items.push_back({i, false, false});
  }
  return items;
}

void ViewManager::set_order(std::vector<OrderItem> items) {
  // All items are checked before anything is assigned, so a refused order leaves the former one in
  // place.
  for (const auto& it : items) {
    if (it.column < 0 || it.column >= static_cast<int>(table_.columns.size()))
      throw std::logic_error("order of " + table_.code + " names a column it does not have");
  }
  order_ = std::move(items);
  full_order_ = order_;
  for (const auto& c : table_.primary().columns) {
    int i = table_.column_index(c);
    // A key column that is present only upper-cased does not count: "a" and "A" would tie there,
    // so the plain column is still added to tell the rows apart.
    bool present = std::any_of(full_order_.begin(), full_order_.end(),
                               [&](const OrderItem& it) { return it.column == i && !it.upper; });
    if (!present) full_order_.push_back({i, false, false});
  }
}

// Columns fixed here also drop out of the order and of the position conditions, so a new range can
// change what first_free_item() gives.
void ViewManager::set_range(std::vector<std::pair<int, Value>> equal) { range_ = std::move(equal); }

void ViewManager::add_filter(int column, Compare op, std::function<Value()> value, bool upper) {
  if (column < 0 || column >= static_cast<int>(table_.columns.size()))
    throw std::logic_error("filter of " + table_.code + " names a column it does not have");
  filters_.push_back({column, op, std::move(value), upper});
}

// A column fixed by the range has one value in all rows of the view, so leaving it out does not
// change their order. With the order (a, b) and the range a = 7, only b is left.
std::vector<OrderItem> ViewManager::free_items(bool reverse) const {
  std::vector<OrderItem> items;
  for (auto it : full_order_) {
    bool fixed = std::any_of(range_.begin(), range_.end(),
                             [&](const auto& r) { return r.first == it.column; });
    if (fixed) continue;
    if (reverse) it.descending = !it.descending;
    items.push_back(it);
  }
  return items;
}

// The pointer leads into full_order_ and holds only until the next set_order().
const OrderItem* ViewManager::first_free_item() const {
  for (const auto& it : full_order_) {
    bool fixed = std::any_of(range_.begin(), range_.end(),
                             [&](const auto& r) { return r.first == it.column; });
    if (!fixed) return &it;
  }
  return nullptr;
}

void ViewManager::add_conditions(Sql& sql) const {
  for (const auto& [column, value] : range_) {
    sql.condition();
    sql.expression(column);
    sql.add(" = ");
    sql.param(column, value);
  }
  for (const auto& f : filters_) {
    sql.condition();
    sql.expression(f.column, f.upper);
    sql.add(comparison(f.op));
    // The function runs each time the conditions are written. around() writes them once per arm,
    // so it must give the same value twice for both arms to select from the same rows.
    sql.param(f.column, f.value(), f.upper);
  }
}

namespace {

// The callback appends to the same text, and for a date it also adds a parameter; text must
// therefore be that of the Sql the callback writes to.
void order_by(std::string& text, const std::vector<OrderItem>& items,
              const std::function<void(const OrderItem&)>& expression) {
  if (items.empty()) return;
  text += " ORDER BY ";
  bool first = true;
  for (const auto& it : items) {
    if (!first) text += ", ";
    first = false;
    expression(it);
    if (it.descending) text += " DESC";
  }
}

// A count of 0 is written as LIMIT 0, which around() needs for a side where no rows are wanted.
std::string limit(int n, long skip) {
  std::string s = " LIMIT " + std::to_string(std::max(0, n));
  if (skip > 0) s += " OFFSET " + std::to_string(skip);
  return s;
}

}  // namespace

std::vector<db::Record> ViewManager::read(Sql& sql, std::vector<int>* arms) {
  db::Database& db = session_database(table_);
  db::Query q(db, sql.text);
  sql.bind(q);
  std::vector<db::Record> rows;
  // The tag is selected right after the table's own columns: with three columns, at 0 to 2, it is
  // read at 3. Entry i of arms belongs to row i.
  const size_t arm_column = table_.columns.size();
  db::each_or_halt(q, [&](const soci::row& row) {
    db::Record r(table_);
    db::load_record(r, row);
    rows.push_back(std::move(r));
    if (arms) arms->push_back(static_cast<int>(db::row_number(row, arm_column)));
    return true;
  });
  return rows;
}

void ViewManager::arm(Sql& sql, const Position& position, bool backwards, int n, long skip,
                      int tag) const {
  sql.add("SELECT " + db::select_list(table_));
  if (tag >= 0) sql.add(", " + std::to_string(tag) + " AS QX_ARM");
  sql.add(" FROM " + table_.code);
  // A second arm in the same text is a SELECT of its own; without this its conditions would begin
  // with AND.
  sql.where = false;
  add_conditions(sql);
  const std::vector<OrderItem> items = free_items(backwards);
  const bool inclusive = position.inclusive;
  if (position.value) {
    // A located value: the first item the range leaves free is at or past it.
    const OrderItem* lead = items.empty() ? nullptr : &items.front();
    if (lead) {
      // Locating "M" in an ascending order gives >= "M" forwards; the backward arm of around(),
      // flipped and exclusive, gives < "M".
      sql.condition();
      sql.expression(lead->column, lead->upper);
      sql.add(after_op(lead->descending, inclusive));
      sql.param(lead->column, *position.value, lead->upper);
    }
  } else if (position.anchor) {
    const db::Record& anchor = *position.anchor;
    // The range fixes the whole order, primary key included, so the view has at most one row and
    // it stands at the anchor's place. An exclusive read must not return it, hence the condition
    // that never holds.
    if (items.empty()) {
      if (!inclusive) {
        sql.condition();
        sql.add("1 = 0");
      }
    } else if (items.size() == 1) {
      const OrderItem& lead = items.front();
      sql.condition();
      sql.expression(lead.column, lead.upper);
      sql.add(after_op(lead.descending, inclusive));
      sql.param(lead.column, value_of(anchor, lead.column), lead.upper);
    } else {
      // The leading component alone bounds the index range on both back ends; the rest of the
      // condition places the anchor exactly.
      const OrderItem& lead = items.front();
      sql.condition();
      sql.expression(lead.column, lead.upper);
      // Inclusive even when the read is not: rows equal to the anchor in the leading item may
      // still lie past it by a later one.
      sql.add(after_op(lead.descending, true));
      sql.param(lead.column, value_of(anchor, lead.column), lead.upper);
      sql.add(" AND ");
      bool uniform = std::all_of(items.begin(), items.end(), [&](const OrderItem& it) {
        return it.descending == lead.descending;
      });
      // A row comparison has one operator for all its items, so it serves only when they share a
      // direction. (a, b) > (5, 7) holds for (5, 8) and (6, 1), but not for (5, 7).
      if (uniform) {
        sql.add("(");
        for (size_t i = 0; i < items.size(); ++i) {
          if (i) sql.add(", ");
          sql.expression(items[i].column, items[i].upper);
        }
        sql.add(")");
        sql.add(after_op(lead.descending, inclusive));
        sql.add("(");
        for (size_t i = 0; i < items.size(); ++i) {
          if (i) sql.add(", ");
          sql.param(items[i].column, value_of(anchor, items[i].column), items[i].upper);
        }
        sql.add(")");
      } else {
        // Mixed directions are spelled out item by item. After (5, 7), with a ascending and b
        // descending, this writes (a > 5) OR (a = 5 AND b < 7).
        sql.add("(");
        for (size_t k = 0; k < items.size(); ++k) {
          if (k) sql.add(" OR ");
          sql.add("(");
          for (size_t j = 0; j < k; ++j) {
            sql.expression(items[j].column, items[j].upper);
            sql.add(" = ");
            sql.param(items[j].column, value_of(anchor, items[j].column), items[j].upper);
            sql.add(" AND ");
          }
          sql.expression(items[k].column, items[k].upper);
          // Only the last branch, where all earlier items are equal, may admit the anchor itself;
          // an inclusive operator sooner would let in rows that lie before it by a later item.
          sql.add(after_op(items[k].descending, inclusive && k + 1 == items.size()));
          sql.param(items[k].column, value_of(anchor, items[k].column), items[k].upper);
          sql.add(")");
        }
        sql.add(")");
      }
    }
  }
  // The order uses the same expressions as the conditions, so undated rows and upper-cased texts
  // stand where the conditions place them.
  order_by(sql.text, items, [&](const OrderItem& it) { sql.expression(it.column, it.upper); });
  sql.add(limit(n, skip));
}

std::vector<db::Record> ViewManager::first(int n) {
  // Answered before the session is asked for, so an empty view can be read without one.
  if (empty_ || n <= 0) return {};
  Sql sql(table_, session_database(table_).dialect(), {});
  arm(sql, Position{}, false, n, 0, -1);
  return read(sql, nullptr);
}

// Reads from the far end and turns the page round: of rows 1 to 9 with n = 3, the query gives 9,
// 8, 7 and the caller gets 7, 8, 9.
std::vector<db::Record> ViewManager::last(int n) {
  if (empty_ || n <= 0) return {};
  Sql sql(table_, session_database(table_).dialect(), {});
  arm(sql, Position{}, true, n, 0, -1);
  std::vector<db::Record> rows = read(sql, nullptr);
  std::reverse(rows.begin(), rows.end());
  return rows;
}

std::vector<db::Record> ViewManager::after(const db::Record& anchor, bool inclusive, int n,
                                           long skip) {
  if (empty_ || n <= 0) return {};
  Sql sql(table_, session_database(table_).dialect(), {});
  arm(sql, Position{&anchor, nullptr, inclusive}, false, n, skip, -1);
  return read(sql, nullptr);
}

std::vector<db::Record> ViewManager::before(const db::Record& anchor, bool inclusive, int n,
                                            long skip) {
  if (empty_ || n <= 0) return {};
  Sql sql(table_, session_database(table_).dialect(), {});
  arm(sql, Position{&anchor, nullptr, inclusive}, true, n, skip, -1);
  return read(sql, nullptr);
}

std::vector<db::Record> ViewManager::locate(const Value& value, int n) {
  if (empty_ || n <= 0) return {};
  Sql sql(table_, session_database(table_).dialect(), {});
  arm(sql, Position{nullptr, &value, true}, false, n, 0, -1);
  return read(sql, nullptr);
}

ViewManager::Around ViewManager::around(const Position& position, int after_n, int before_n) {
  Around out;
  if (empty_) return out;
  // Each arm sits in a subquery so that its ORDER BY and LIMIT apply to it alone; the outer order
  // then puts the nearest-first rows of the backward arm into the view's order.
  Sql sql(table_, session_database(table_).dialect(),
          "SELECT " + db::select_list(table_) + ", QX_ARM FROM (SELECT * FROM (");
  arm(sql, position, false, std::max(0, after_n), 0, 0);
  sql.add(") qa UNION ALL SELECT * FROM (");
  Position before = position;
  // The arms take opposite inclusiveness, so a row at the position itself comes from one of them
  // and not from both.
  before.inclusive = !position.inclusive;
  arm(sql, before, true, std::max(0, before_n), 0, 1);
  sql.add(") qb) qu");
  order_by(sql.text, free_items(false),
           [&](const OrderItem& it) { sql.expression(it.column, it.upper); });
  std::vector<int> arms;
  out.rows = read(sql, &arms);
  // Counted from the tags, since fewer than before_n rows may lie before the position.
  out.above = static_cast<int>(std::count(arms.begin(), arms.end(), 1));
  return out;
}

ViewManager::Around ViewManager::around(const db::Record& anchor, bool inclusive, int after_n,
                                        int before_n) {
  return around(Position{&anchor, nullptr, inclusive}, after_n, before_n);
}

ViewManager::Around ViewManager::locate_around(const Value& value, int after_n, int before_n) {
  return around(Position{nullptr, &value, true}, after_n, before_n);
}

// A negative position is read as 0.
std::vector<db::Record> ViewManager::at_position(long position, int n) {
  if (empty_ || n <= 0) return {};
  Sql sql(table_, session_database(table_).dialect(), {});
  arm(sql, Position{}, false, n, std::max(0L, position), -1);
  return read(sql, nullptr);
}

// Goes through the same conditions as the reads, so it counts what they can reach; the order plays
// no part.
long ViewManager::count() {
  if (empty_) return 0;
  db::Database& db = session_database(table_);
  Sql sql{table_, db.dialect(), "SELECT COUNT(*) FROM " + table_.code};
  add_conditions(sql);
  db::Query q(db, sql.text);
  sql.bind(q);
  long n = 0;
  db::each_or_halt(q, [&](const soci::row& row) {
    n = static_cast<long>(db::row_number(row, 0));
    return false;
  });
  return n;
}

}  // namespace platform
