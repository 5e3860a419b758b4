/*
 * Places employees on the levels of a valuation table by their total score, and counts how many
 * stand on each. The counting works on a map from stored lower limit to number of employees, which
 * fold lays over the levels; a limit that matches none goes to the unvalued. value_all updates
 * that map slice by slice, taking a slice's old counts out before its update and putting the new
 * ones in after, so the whole evaluation is counted only once. Its work becomes permanent only at
 * the final commit.
 */
#include "qxev/scoring/valuation.h"

#include <algorithm>
#include <map>

#include "platform/db/rejected.h"
#include "platform/db/statement.h"
#include "platform/text/picture.h"
#include "platform/text/text.h"
#include "platform/ui/channel.h"
#include "qxev/preparation/generation_support.h"

namespace qxev::valuation {

namespace {

namespace db = platform::db;

constexpr const char* kProgressText = "Valoracion";
// Employees valued by one statement: enough to keep the statements few, few enough that the
// progress and the chart move while a large evaluation is valued.
constexpr size_t kSlice = 5000;

// Employees per HEVE:LIMITE_INF value.
using Counts = std::map<double, long>;

// The counts of the evaluation's employees, of all, or of those from `first` to `last`.
void add_counts(db::Database& db, const std::string& evaluation, Counts& counts, long sign,
                const std::string* first = nullptr, const std::string* last = nullptr) {
  // `first` and `last` go together: giving `first` adds both placeholders and binds both values.
  // With `sign` -1 the same count is subtracted, and a limit that drops to zero employees stays in
  // the map harmlessly, adding nothing in fold.
  db::Query q(db, std::string("SELECT LIMITE_INF, COUNT(*) FROM HEVE WHERE CNSHEV = ?") +
                      (first ? " AND EMPLEADO >= ? AND EMPLEADO <= ?" : "") +
                      " GROUP BY LIMITE_INF");
  q.bind(evaluation);
  if (first) q.bind(*first).bind(*last);
  db::each_or_halt(q, [&](const soci::row& r) {
    counts[db::row_number(r, 0)] += sign * static_cast<long>(db::row_number(r, 1));
    return true;
  });
}

// The employee counts start at zero and are filled in by fold. The order by lower limit is the one
// the bars and the spread keep.
std::vector<Level> levels_of(db::Database& db, const std::string& table) {
  std::vector<Level> out;
  db::Query q(db,
              "SELECT LIMITE_INF, LIMITE_SUP, NIVEL FROM HETP WHERE CNSHETV = ? ORDER BY "
              "LIMITE_INF");
  q.bind(table);
  db::each_or_halt(q, [&](const soci::row& r) {
    out.push_back({db::row_number(r, 0), db::row_number(r, 1),
                   std::string(platform::text::clip(db::row_text(r, 2))), 0});
    return true;
  });
  return out;
}

// Takes the levels by value, so value_all can pass the same zeroed list after each slice without
// counts piling up.
Spread fold(std::vector<Level> levels, const Counts& counts) {
  Spread s{std::move(levels), 0};
  for (const auto& [low, n] : counts) {
    // Exact comparison of doubles serves here because the valuation copies the level's own lower
    // limit into the employee's row. If two levels share a lower limit, the first takes all the
    // employees.
    auto it = std::find_if(s.levels.begin(), s.levels.end(),
                           [low = low](const Level& l) { return l.low == low; });
    if (it != s.levels.end())
      it->employees += n;
    else
      s.unvalued += n;
  }
  return s;
}

std::string limit_text(double v) {
  static const auto picture = platform::text::Picture::parse("@n10.2");
  const std::string shown = platform::text::format(picture, v);
  // Drops the picture's padding on the left, so that the limits sit close together inside the
  // label.
  const size_t start = shown.find_first_not_of(' ');
  return start == std::string::npos ? shown : shown.substr(start);
}

}  // namespace

long Spread::total() const {
  long n = unvalued;
  for (const auto& l : levels) n += l.employees;
  return n;
}

Spread spread(db::Database& db, const std::string& evaluation, const std::string& table) {
  Counts counts;
  add_counts(db, evaluation, counts, 1);
  return fold(levels_of(db, table), counts);
}

std::string level_label(const Level& level) {
  const std::string limits = limit_text(level.low) + " a " + limit_text(level.high);
  return level.name.empty() ? limits : level.name + " (" + limits + ")";
}

std::vector<platform::ui::Bar> bars(const Spread& spread) {
  std::vector<platform::ui::Bar> out;
  for (const auto& l : spread.levels)
    out.push_back({level_label(l), static_cast<double>(l.employees), false});
  // Added even when no employee is unvalued; the true flag is what tells this bar from those of
  // the levels.
  out.push_back({"Sin valorar", static_cast<double>(spread.unvalued), true});
  return out;
}

Outcome value_all(db::Database& db, const std::string& evaluation, const std::string& table,
                  const std::function<void(const Spread&)>& shown) {
  // Opened before the first check, so that each return ahead of the commit leaves the evaluation
  // unchanged.
  db::Transaction transaction(db);
  if (!generation::evaluation_exists(db, evaluation)) return Outcome::kNoEvaluation;
  platform::ui::progress_or_cancel(0, kProgressText);

  const std::vector<Level> levels = levels_of(db, table);
  std::vector<std::string> codes;
  {
    // The slices below are ranges of codes, so the codes must come in the database's own order,
    // and they are kept unclipped to be bound back as read.
    db::Query q(db, "SELECT EMPLEADO FROM HEVE WHERE CNSHEV = ? ORDER BY EMPLEADO");
    q.bind(evaluation);
    db::each_or_halt(q, [&](const soci::row& r) {
      codes.push_back(db::row_text(r, 0));
      return true;
    });
  }
  Counts counts;
  add_counts(db, evaluation, counts, 1);
  if (shown) shown(fold(levels, counts));

  // The first level in lower-limit order whose limits hold the total, both ends included;
  // 0 when none does.
  const std::string value =
      "UPDATE HEVE SET LIMITE_INF = COALESCE((SELECT HETP.LIMITE_INF FROM HETP WHERE "
      "HETP.CNSHETV = ? AND HETP.LIMITE_INF <= HEVE.PUNTAJETOT AND HEVE.PUNTAJETOT <= "
      "HETP.LIMITE_SUP ORDER BY HETP.LIMITE_INF LIMIT 1), 0) WHERE CNSHEV = ? AND EMPLEADO >= ? "
      "AND EMPLEADO <= ?";
  const long total = static_cast<long>(codes.size());
  // With 12000 employees the slices end at positions 4999, 9999 and 11999. A code repeated across
  // a boundary is valued twice with the same result, and the counts still hold.
  for (size_t first = 0; first < codes.size(); first += kSlice) {
    const size_t last = std::min(codes.size(), first + kSlice) - 1;
    // Must run before the update, while the old limits can still be read. An employee going from 0
    // to 60 takes one off the count at 0 here and adds one at 60 afterwards.
    add_counts(db, evaluation, counts, -1, &codes[first], &codes[last]);
    db::Query q(db, value);
    // The table comes first because its placeholder stands in the inner SELECT, ahead of those in
    // the outer WHERE.
    q.bind(table).bind(evaluation).bind(codes[first]).bind(codes[last]);
    db::execute_or_halt(q);
    add_counts(db, evaluation, counts, 1, &codes[first], &codes[last]);
    if (shown) shown(fold(levels, counts));
    if (!generation::progress(kProgressText, static_cast<long>(last + 1), total))
      return Outcome::kCancelled;  // the transaction rolls back
  }
  transaction.commit();
  return Outcome::kDone;
}

LineMarks line_marks(db::Database& db, const std::string& evaluation, const std::string& employee) {
  LineMarks m;
  // Sums over no rows are null, hence the COALESCE to 0; the test on the number of lines then
  // keeps an employee without lines from being complete. A factor line with a null value fails the
  // comparison with zero and counts as unanswered.
  db::Query q(db,
              "SELECT COUNT(*), COALESCE(SUM(CASE WHEN UPPER(COALESCE(INDEVALUACION, '')) = 'F' "
              "THEN CASE WHEN FTEVALOR > 0 THEN 0 ELSE 1 END ELSE CASE WHEN COALESCE(CNSHETV, "
              "'') <> '' THEN 0 ELSE 1 END END), 0), COALESCE(SUM(CASE WHEN INDAPLANACCION = "
              "'1' THEN 1 ELSE 0 END), 0) FROM HEVM WHERE CNSHEV = ? AND EMPLEADO = ?");
  q.bind(evaluation).bind(employee);
  db::each_or_halt(q, [&](const soci::row& r) {
    const double lines = db::row_number(r, 0), unanswered = db::row_number(r, 1);
    m.complete = lines > 0 && unanswered == 0;
    m.to_plan = db::row_number(r, 2) > 0;
    // The aggregate yields a single row, so reading stops here.
    return false;
  });
  return m;
}

}  // namespace qxev::valuation
