// The data view reads pages in an order from any row onwards and backwards, and the pages put
// together give every row of the range once, in the order a plain sort gives, whatever the
// order's directions, upper-cased texts or rows without a date.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/classes/view.h"
#include "platform/db/dialect.h"
#include "platform/db/record.h"
#include "platform/db/statement.h"
#include "platform/text/dates.h"
#include "platform/text/text.h"
#include "tests/support/testdb.h"

namespace {

using platform::OrderItem;
using platform::ViewManager;
using platform::db::Record;
using platform::db::Type;

// Built once and shared by reference, so records and views all describe the same table object.
const platform::db::Table& view_table() {
  static const platform::db::Table t = [] {
    // Hides the static of the same name, which is not yet initialised while this lambda runs.
    platform::db::Table t;
    t.code = "TVW";
    // The order of the columns must match the enum below, whose values are used as column
    // positions.
    t.columns = {{"K", Type::Text, 10},
                 {"N", Type::Long, 0},
                 {"R", Type::Real, 0},
                 {"D", Type::Date, 0},
                 {"T", Type::Text, 20}};
    t.keys = {{"TVWLLAVE", {"K"}, true, true}, {"TVWLLAVE1", {"N"}, false, false}};
    return t;
  }();
  return t;
}

enum { K, N, R, D, T };

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto& t = view_table();
    auto& sql = tdb.db().sql();
    for (const auto& s : tdb.db().dialect().create_table(t)) sql << s;
    for (const auto& k : t.keys)
      if (!k.primary) sql << tdb.db().dialect().create_index(t, k);
    const char* texts[] = {"alba",  "Alba",  "BETA", "beta",  "Gama",
                           "delta", "Ñandú", "ñu",   "Élite", "eco"};
    // Thirty rows whose values repeat, so that sorting on anything but K leaves ties. N takes 0 to
    // 3, with 8, 8, 7 and 7 rows; R goes from 0 to 4.5 in halves and each text appears, three
    // times each. Multiplying by 3 or 7 before the remainder mixes the values, so key order does
    // not sort the other columns. Row 1 is K01, N 1, R 3.5, 4 January and "beta".
    for (int i = 0; i < 30; ++i) {
      Record r(t);
      char k[8];
      std::snprintf(k, sizeof k, "K%02d", i);
      r.set(K, std::string_view(k));
      r.set(N, i % 4);
      r.set(R, (i * 7 % 10) / 2.0);
      // Every fifth row has day 0, meaning no date: six rows in all.
      r.set(D, i % 5 == 0 ? 0 : platform::text::day_number(2024, 1, 1 + i * 3 % 20));
      r.set(T, std::string_view(texts[i * 3 % 10]));
      platform::db::Query q(tdb.db(), "INSERT INTO TVW (K, N, R, D, T) VALUES (?, ?, ?, ?, ?)");
      q.bind(std::string(r.text(K))).bind_integer(r.integer(N)).bind(r.real(R));
      q.bind(platform::db::DateValue{static_cast<int>(r.integer(D))}).bind(std::string(r.text(T)));
      q.execute();
      // The copy in memory is what sorted() and the counts in the tests work from, independently
      // of the database.
      rows.push_back(r);
    }
  }

  // What a plain sort gives: rows without a date first, then the primary key breaks ties.
  std::vector<std::string> sorted(std::vector<OrderItem> order, int only_n = -1) {
    // K is unique, so adding it last leaves no two rows equal and gives exactly one right answer.
    // It is ascending even when the other columns are descending.
    order.push_back({K, false, false});
    std::vector<Record> v;
    for (const auto& r : rows)
      if (only_n < 0 || r.integer(N) == only_n) v.push_back(r);
    std::stable_sort(v.begin(), v.end(), [&](const Record& a, const Record& b) {
      for (const auto& it : order) {
        int c = 0;
        if (a.is_text(it.column)) {
          std::string x(a.text(it.column)), y(b.text(it.column));
          // Only the compared copies change, so "alba" and "Alba" tie here and the key decides.
          // Without upper-casing the bytes are compared, and "BETA" comes before "alba".
          if (it.upper) x = platform::text::upper(x), y = platform::text::upper(y);
          c = x.compare(y);
        } else {
          double x = a.real(it.column), y = b.real(it.column);
          // Raises day 0 to 1, so rows without a date tie with each other and stand before every
          // dated row, or after them all when descending.
          if (it.column == D) x = std::max(1.0, x), y = std::max(1.0, y);
          c = x < y ? -1 : x > y ? 1 : 0;
        }
        if (c != 0) return it.descending ? c > 0 : c < 0;
      }
      return false;
    });
    std::vector<std::string> keys;
    for (const auto& r : v) keys.emplace_back(r.text(K));
    return keys;
  }

  static std::vector<std::string> keys(const std::vector<Record>& v) {
    std::vector<std::string> out;
    for (const auto& r : v) out.emplace_back(r.text(K));
    return out;
  }

  qxtest::TestDatabase tdb;
  std::vector<Record> rows;
};

struct OrderCase {
  const char* name;
  std::vector<OrderItem> order;
  int only_n;  // range N = only_n, -1 for none
};

TEST_F(ViewTest, PagesForwardsAndBackwardsGiveThePlainSortOrder) {
  // Each order item gives the column, whether it descends and whether it is upper-cased.
  const OrderCase cases[] = {
      {"primary key", {{K, false, false}}, -1},
      {"non-unique number, ties by key", {{N, false, false}}, -1},
      {"descending real", {{R, true, false}}, -1},
      {"text upper-cased", {{T, false, true}}, -1},
      {"text as stored", {{T, false, false}}, -1},
      {"dates, rows without one first", {{D, false, false}}, -1},
      {"dates descending", {{D, true, false}}, -1},
      {"mixed directions", {{N, true, false}, {T, false, true}}, -1},
      {"mixed with a date", {{D, true, false}, {R, false, false}}, -1},
      {"in a range", {{T, true, true}}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh view for each case, so that no range or order carries over from the one before.
    ViewManager v(view_table());
    v.set_order(c.order);
    if (c.only_n >= 0) v.set_range({{N, static_cast<double>(c.only_n)}});
    const std::vector<std::string> expected = sorted(c.order, c.only_n);
    EXPECT_EQ(v.count(), static_cast<long>(expected.size()));

    std::vector<std::string> forwards;
    // The last row of a page is the only position carried to the next read, and false leaves that
    // row out; otherwise the loop would never end. Thirty rows come as seven pages of 4 and one of
    // 2, then an empty page stops it.
    for (std::vector<Record> page = v.first(4); !page.empty();
         page = v.after(page.back(), false, 4)) {
      for (auto& k : keys(page)) forwards.push_back(k);
    }
    EXPECT_EQ(forwards, expected);

    std::vector<std::string> backwards;
    std::vector<Record> page = v.last(4);
    // last() returns its rows in the view's order, so they are walked from the end to collect them
    // backwards.
    for (auto it = page.rbegin(); it != page.rend(); ++it) backwards.emplace_back(it->text(K));
    while (!page.empty()) {
      page = v.before(page.front(), false, 4);  // nearest first
      for (auto& k : keys(page)) backwards.push_back(k);
      // Puts the page back in the view's order, so that front() is again the row farthest back.
      // After rows 26 to 29, before() gives 25, 24, 23, 22, and the next read must start from 22,
      // not 25.
      std::reverse(page.begin(), page.end());
    }
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(backwards, expected);

    // From any row: itself first when inclusive, the next one otherwise; skipping counts rows.
    for (size_t i = 0; i < expected.size(); i += 5) {
      // The anchor is the copy in memory, not a record the view returned: its column values are
      // enough to find the place.
      Record anchor = *std::find_if(rows.begin(), rows.end(),
                                    [&](const Record& r) { return r.text(K) == expected[i]; });
      EXPECT_EQ(keys(v.after(anchor, true, 1)), std::vector<std::string>{expected[i]});
      // Starting after row i and skipping 2 leads to i + 3. Both ends are capped for the short
      // range: with 7 rows and i = 5 they both become 7, and no row is expected.
      std::vector<std::string> next(
          expected.begin() + static_cast<long>(std::min(i + 3, expected.size())),
          expected.begin() + static_cast<long>(std::min(i + 5, expected.size())));
      EXPECT_EQ(keys(v.after(anchor, false, 2, 2)), next);
      if (i > 0) {
        EXPECT_EQ(keys(v.before(anchor, false, 1)), std::vector<std::string>{expected[i - 1]});
      }
    }
    // Around a row in one statement: rows before it and from it, in order.
    auto slice = [&](size_t from, size_t to) {
      to = std::min(to, expected.size());
      return std::vector<std::string>(expected.begin() + static_cast<long>(from),
                                      expected.begin() + static_cast<long>(to));
    };
    for (size_t i = 0; i < expected.size(); i += 4) {
      Record anchor = *std::find_if(rows.begin(), rows.end(),
                                    [&](const Record& r) { return r.text(K) == expected[i]; });
      for (bool inclusive : {true, false}) {
        // When the anchor is left out of the rows from it, it counts among those above. For i = 4,
        // inclusive gives rows 2 to 6 and exclusive gives 3 to 7, with two above in both. For i =
        // 0, exclusive has only the anchor above.
        const size_t at = inclusive ? i : i + 1;  // where the rows from the anchor start
        const size_t from = at >= 2 ? at - 2 : 0;
        ViewManager::Around a = v.around(anchor, inclusive, 3, 2);
        EXPECT_EQ(keys(a.rows), slice(from, at + 3)) << i << " inclusive " << inclusive;
        EXPECT_EQ(a.above, static_cast<int>(at - from)) << i << " inclusive " << inclusive;
      }
    }
    // Positions count from 0, so this is the fourth and fifth row; even the range case, with 7
    // rows, has them.
    EXPECT_EQ(keys(v.at_position(3, 2)),
              std::vector<std::string>(expected.begin() + 3, expected.begin() + 5));
  }
}

TEST_F(ViewTest, LocatesTheFirstRowAtOrPastAValue) {
  ViewManager v(view_table());
  v.set_order({{T, false, true}});
  // Upper-cased: "beta" is found by "B", and "ñu" sorts after "N" as Ñ does.
  auto located = v.locate(std::string("b"), 1);
  ASSERT_EQ(located.size(), 1u);
  EXPECT_EQ(platform::text::upper(located[0].text(T)), "BETA");
  located = v.locate(std::string("ZZ"), 1);
  ASSERT_EQ(located.size(), 1u) << "Ñ and É sort after the ASCII letters in byte order";
  // Asks for 2 rows from the located one and 3 before it, hence 5 in all with the located row at
  // index 3. Six rows read "ALBA" in upper case, enough to fill the three above.
  auto around = v.locate_around(std::string("b"), 2, 3);
  ASSERT_EQ(around.rows.size(), 5u);
  EXPECT_EQ(around.above, 3);
  EXPECT_EQ(platform::text::upper(around.rows[3].text(T)), "BETA") << "the located row";
  EXPECT_EQ(platform::text::upper(around.rows[2].text(T)), "ALBA") << "and the one before it";
  v.set_order({{N, true, false}});
  // In descending order, at or past 2 means 2 and below, so the rows with N = 3 are passed over.
  EXPECT_EQ(v.locate(2.0, 100).front().integer(N), 2);
  EXPECT_EQ(v.locate(2.0, 100).size(), 23u) << "N 2, 1 and 0 in descending order";
}

TEST_F(ViewTest, FiltersTakeTheirValueAtEveryRead) {
  ViewManager v(view_table());
  double limit = 2;
  // The lambda holds limit by reference, so changing the variable is enough for the next count to
  // use the new value. It goes from 18 rows at 2 to 6 rows at 4.
  v.add_filter(R, platform::Compare::kGreaterOrEqual, [&] { return platform::Value(limit); });
  long at_two = v.count();
  limit = 4;
  long at_four = v.count();
  EXPECT_EQ(at_two, std::count_if(rows.begin(), rows.end(),
                                  [](const Record& r) { return r.real(R) >= 2; }));
  EXPECT_EQ(at_four, std::count_if(rows.begin(), rows.end(),
                                   [](const Record& r) { return r.real(R) >= 4; }));
  // Overrides the filter, which would still match six rows: both reads and counts now give
  // nothing.
  v.set_empty(true);
  EXPECT_TRUE(v.first(5).empty());
  EXPECT_EQ(v.count(), 0);
}

TEST_F(ViewTest, AnUpperCasedFilterMatchesATextWhateverItsCase) {
  // "beta" is stored in two casings, while "ÑU" and "élite" are stored only in another one.
  // Upper-cased they match 6, 3 and 3 rows; compared as stored, 3, 0 and 0.
  for (const char* value : {"beta", "ÑU", "élite"}) {
    ViewManager v(view_table());
    v.add_filter(T, platform::Compare::kEqual, [&] { return platform::Value(std::string(value)); },
                 true);
    const std::string wanted = platform::text::upper(value);
    EXPECT_EQ(v.count(), std::count_if(rows.begin(), rows.end(), [&](const Record& r) {
                return platform::text::upper(r.text(T)) == wanted;
              })) << value;
    // Keeps the check above from passing with zero on both sides.
    EXPECT_GT(v.count(), 0) << value;
    ViewManager plain(view_table());
    plain.add_filter(T, platform::Compare::kEqual, [&] { return platform::Value(std::string(value)); });
    EXPECT_LT(plain.count(), v.count()) << value << ": without upper-casing only the same case matches";
  }
}

}  // namespace
