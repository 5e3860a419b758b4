/*
 * Reads names, documents, completeness and score totals for the employees of an evaluation, and
 * stores the totals in HEVE. The cache answers row by row for a list: a miss loads a page of
 * employees in code order, so the rows below are usually answered from memory. Its choice of
 * evaluation and evaluator must be set before facts are asked for. Scores are summed from the HEVM
 * lines, either for one employee or for the whole evaluation in one pass. A refused read halts,
 * while a refused write of totals is only reported.
 */
#include "qxev/preparation/employee_scores.h"

#include <utility>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/rejected.h"
#include "platform/db/statement.h"
#include "platform/db/table.h"
#include "platform/session/session.h"
#include "platform/text/picture.h"
#include "platform/text/text.h"
#include "platform/ui/channel.h"
#include "platform/ui/message_box.h"
#include "suite/dictionary/dictionary.h"

namespace qxev {

namespace {

namespace db = platform::db;
namespace text = platform::text;

// Rows read ahead of the first employee asked for: a page in view and the next ones.
constexpr int kFactsPage = 60;
// Past this many employees kept, the cache starts again.
constexpr size_t kFactsKept = 2000;
constexpr int kNameWidth = 45;

const char* const kTotalsProgress = "Recalculo General de Calificaciones";

std::string code_of(std::string_view s) { return std::string(text::clip(s)); }

db::Database& database() { return db::file(suite::table("HEVE")).database(); }

// Does not return, so callers need no fallback value after a failed read.
[[noreturn]] void halt(const db::Query& q, const std::string& table, const soci::soci_error& e) {
  db::Query& query = const_cast<db::Query&>(q);
  db::halt_rejected_table(db::refusal_error_text(e), table, q.text(),
                          std::string(text::clip(db::refusal_source_text(query.database(), e))));
}

// A result line not answered yet: a factor line without a value above 0, any other line
// without a rating-table code.
constexpr const char* kUnanswered =
    "((UPPER(RTRIM(COALESCE(M.INDEVALUACION, ''))) = 'F' AND NOT COALESCE(M.FTEVALOR, 0) > 0)"
    " OR (UPPER(RTRIM(COALESCE(M.INDEVALUACION, ''))) <> 'F'"
    " AND RTRIM(COALESCE(M.CNSHETV, '')) = ''))";

}  // namespace

// The cache is keyed by employee code alone, so facts of another evaluation or evaluator must be
// dropped here. Choosing the same pair again keeps them, even if the database has changed since.
void EmployeeFactsCache::choose(std::string evaluation, std::string evaluator) {
  if (evaluation == evaluation_ && evaluator == evaluator_) return;
  evaluation_ = std::move(evaluation);
  evaluator_ = std::move(evaluator);
  facts_.clear();
}

// The reference is good only until a later call empties the cache. The limit is tested before
// loading: with 2000 kept, a miss can still add 60 rows and one blank entry, reaching 2061.
const EmployeeFacts& EmployeeFactsCache::of(std::string_view employee) {
  const std::string code = code_of(employee);
  auto it = facts_.find(code);
  if (it != facts_.end()) return it->second;
  if (facts_.size() > kFactsKept) facts_.clear();
  load_from(code);
  // An employee the statement did not return (gone meanwhile) is not read again and again.
  return facts_[code];
}

// Starts at the code asked for and goes upwards, so a list scrolled downwards misses about once in
// 60 rows. The left join keeps employees of the evaluation that have no EMP record.
void EmployeeFactsCache::load_from(const std::string& employee) {
  std::string sql =
      "SELECT E.EMPLEADO, P.APELLIDOS, P.NOMBRES, P.DOCTO_IDENT,"
      " (SELECT COUNT(*) FROM HEVM M WHERE M.CNSHEV = E.CNSHEV AND M.EMPLEADO = E.EMPLEADO),"
      " CASE WHEN EXISTS (SELECT 1 FROM HEVM M WHERE M.CNSHEV = E.CNSHEV"
      " AND M.EMPLEADO = E.EMPLEADO AND " +
      std::string(kUnanswered) +
      ") THEN 1 ELSE 0 END"
      " FROM HEVE E LEFT JOIN EMP P ON P.EMPLEADO = E.EMPLEADO WHERE E.CNSHEV = ?";
  // An empty evaluator means the employees of every evaluator. The same test decides the bind
  // below, because values must be bound in the order of the question marks.
  if (!evaluator_.empty()) sql += " AND E.EVALUADOR = ?";
  sql += " AND E.EMPLEADO >= ? ORDER BY E.EMPLEADO LIMIT " + std::to_string(kFactsPage);
  db::Query q(database(), sql);
  q.bind(evaluation_);
  if (!evaluator_.empty()) q.bind(evaluator_);
  q.bind(employee);
  try {
    q.each([this](const soci::row& r) {
      EmployeeFacts f;
      const std::string surnames(text::clip(db::row_text(r, 1)));
      const std::string names(text::clip(db::row_text(r, 2)));
      if (!surnames.empty() || !names.empty()) f.name = text::cut(surnames + " " + names, kNameWidth);
      f.document = code_of(db::row_text(r, 3));
      // An employee with no result lines has nothing unanswered either, so the count must also be
      // above 0. Twelve lines with one unanswered are incomplete, and so are zero lines.
      f.complete = db::row_number(r, 4) > 0 && db::row_number(r, 5) == 0;
      facts_[code_of(db::row_text(r, 0))] = std::move(f);
      return true;
    });
  } catch (const soci::soci_error& e) {
    halt(q, "HEVM", e);
  }
}

// Without result lines the sum is 0. It is rounded as store_score_totals rounds, so both give the
// same figure for the same lines.
double score_total(const std::string& evaluation, const std::string& employee) {
  db::Query q(database(),
              "SELECT COALESCE(SUM(PUNTAJE), 0) FROM HEVM WHERE CNSHEV = ? AND EMPLEADO = ?");
  q.bind(evaluation).bind(employee);
  double total = 0;
  try {
    q.each([&total](const soci::row& r) {
      total = db::row_number(r, 0);
      return false;
    });
  } catch (const soci::soci_error& e) {
    halt(q, "HEVM", e);
  }
  return text::round_hundredths(total);
}

// False means the user cancelled and no total was changed; true also covers a write the database
// refused.
bool store_score_totals(const std::string& evaluation) {
  db::Database& db = database();
  std::vector<std::pair<std::string, double>> totals;
  {
    // The left join yields 0 for an employee without result lines, so a total left from earlier
    // ratings is overwritten too.
    db::Query q(db,
                "SELECT E.EMPLEADO, COALESCE(SUM(M.PUNTAJE), 0) FROM HEVE E LEFT JOIN HEVM M"
                " ON M.CNSHEV = E.CNSHEV AND M.EMPLEADO = E.EMPLEADO WHERE E.CNSHEV = ?"
                " GROUP BY E.EMPLEADO ORDER BY E.EMPLEADO");
    q.bind(evaluation);
    try {
      q.each([&totals](const soci::row& r) {
        totals.emplace_back(db::row_text(r, 0), text::round_hundredths(db::row_number(r, 1)));
        return true;
      });
    } catch (const soci::soci_error& e) {
      halt(q, "HEVM", e);
    }
  }
  // The bar starts at 60 here, climbs to 95 while rows are written and reaches 100 after the
  // commit.
  if (!platform::ui::progress_or_cancel(60, kTotalsProgress)) return false;

  const db::Table& heve = suite::table("HEVE");
  db::Transaction transaction(db);
  try {
    // Each row must be fed in this column order: the two keys, then the total.
    std::unique_ptr<db::RowSink> writer = db.dialect().keyed_updater(
        db.sql(), heve, {&heve.column("CNSHEV"), &heve.column("EMPLEADO")},
        {&heve.column("PUNTAJETOT")});
    // With 1000 totals the step is 50, giving 20 reports, and row 500 shows 60 + 17 = 77. Below 40
    // totals the step is 1; the max also prevents a division by zero in the modulo.
    const size_t step = std::max<size_t>(1, totals.size() / 20);
    for (size_t i = 0; i < totals.size(); ++i) {
      writer->text(evaluation);
      writer->text(totals[i].first);
      writer->number(totals[i].second);
      writer->end_row();
      if ((i + 1) % step == 0 &&
          !platform::ui::progress_or_cancel(60 + static_cast<int>(35 * (i + 1) / totals.size()),
                                            kTotalsProgress)) {
        // Leaving without the commit rolls back the rows already written.
        return false;
      }
    }
    // Kept inside the try, so that a refusal raised on finishing is reported like one raised on a
    // row.
    writer->finish();
  } catch (const soci::soci_error& e) {
    // The ratings stand; the totals are left as they were, and the user is told.
    platform::ui::message({"Recalculo General de Calificaciones",
                           "No se pudieron guardar los puntajes totales de la evaluación " +
                               evaluation + ": la base de datos rechazó la escritura.",
                           platform::ui::Icon::kExclamation, platform::ui::kOk, platform::ui::kOk});
    return true;
  }
  transaction.commit();
  platform::ui::progress(100, kTotalsProgress);
  return true;
}

}  // namespace qxev
