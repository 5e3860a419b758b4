#pragma once
// A data view (ViewManager): the rows of one table in an order, within a range and through
// filters. Rows are read a page at a time from a row of the order onwards (keyset paging), so
// that reading a page costs the same whatever the size of the table. The SQL text is made only
// of the table's own column names; every value travels as a bound parameter.
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "platform/db/record.h"
#include "platform/db/schema.h"

namespace platform {

// A value compared with a column: text, or a number (a day number for dates).
using Value = std::variant<std::string, double>;

enum class Compare { kEqual, kNotEqual, kLess, kLessOrEqual, kGreater, kGreaterOrEqual };

struct OrderItem {
  int column = 0;  // index of the column in the table
  bool descending = false;
  bool upper = false;  // a text column compared upper-cased

  bool operator==(const OrderItem&) const = default;
};

class ViewManager {
 public:
  explicit ViewManager(const db::Table& table);

  const db::Table& table() const { return table_; }

  // The components of a key, ascending.
  static std::vector<OrderItem> key_order(const db::Table& table, const db::Key& key);

  // The order of the rows. The primary key's components that the items leave out follow them,
  // so that every row has one place in the order.
  void set_order(std::vector<OrderItem> items);
  const std::vector<OrderItem>& order() const { return order_; }

  // The range: columns equal to the values given (the row of a parent list, say). A view set
  // empty reads no row at all (a child list whose parent shows none).
  void set_range(std::vector<std::pair<int, Value>> equal);
  void set_empty(bool empty) { empty_ = empty; }
  bool empty() const { return empty_; }

  // A condition on a column whose value is asked for every time the view reads; `upper`
  // compares a text column and the value upper-cased.
  void add_filter(int column, Compare op, std::function<Value()> value, bool upper = false);

  // The first and the last `n` rows, in the view's order.
  std::vector<db::Record> first(int n);
  std::vector<db::Record> last(int n);
  // Up to `n` rows after `anchor` in the order (from it when `inclusive`), after skipping
  // `skip` rows. `anchor` need not be a row of the view: only its order values count.
  std::vector<db::Record> after(const db::Record& anchor, bool inclusive, int n, long skip = 0);
  // Up to `n` rows before `anchor`, the nearest first.
  std::vector<db::Record> before(const db::Record& anchor, bool inclusive, int n, long skip = 0);
  // Up to `n` rows from the first whose first order item (after those the range fixes) is at
  // or past `value` in the order. One query on the order's index.
  std::vector<db::Record> locate(const Value& value, int n);
  // The rows around a position, read in one statement: up to `after_n` rows from the
  // position on and up to `before_n` rows before it, all in the view's order; `above` of them
  // lie before the position.
  struct Around {
    std::vector<db::Record> rows;
    int above = 0;
  };
  Around around(const db::Record& anchor, bool inclusive, int after_n, int before_n);
  // The same around the row locate() finds.
  Around locate_around(const Value& value, int after_n, int before_n);
  // Up to `n` rows from the row at `position` (from 0); costs what skipping them costs.
  std::vector<db::Record> at_position(long position, int n);
  // Rows in the view.
  long count();

  // The first item of the order that the range does not fix; null when the range fixes all.
  const OrderItem* first_free_item() const;

 private:
  struct Sql;
  // Where reading starts: at a row's place in the order, at a located value, or (neither) at
  // the start.
  struct Position {
    const db::Record* anchor = nullptr;
    const Value* value = nullptr;
    bool inclusive = true;
  };
  void add_conditions(Sql& sql) const;
  std::vector<OrderItem> free_items(bool reverse) const;
  // One SELECT of the rows from `position` on (backwards: before it, nearest first); a tag
  // from 0 is added as the column QX_ARM.
  void arm(Sql& sql, const Position& position, bool backwards, int n, long skip, int tag) const;
  Around around(const Position& position, int after_n, int before_n);
  std::vector<db::Record> read(Sql& sql, std::vector<int>* arms);

  const db::Table& table_;
  std::vector<OrderItem> order_;
  std::vector<OrderItem> full_order_;  // with the primary key's tie-breakers
  std::vector<std::pair<int, Value>> range_;
  struct Filter {
    int column;
    Compare op;
    std::function<Value()> value;
    bool upper = false;
  };
  std::vector<Filter> filters_;
  bool empty_ = false;
};

// The value of a record's column as a view compares it.
Value value_of(const db::Record& record, int column);

}  // namespace platform
