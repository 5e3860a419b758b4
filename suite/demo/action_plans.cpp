// The demo's action plans: the first employees of the sample evaluation (in code order) with
// answered lines get a plan whose aspects to improve are their two lowest-rated answered
// lines, marked for the plan and linked back to it, as the plan generation leaves them.
#include <string>
#include <vector>

#include "platform/db/rejected.h"
#include "platform/db/stamp.h"
#include "platform/db/statement.h"
#include "platform/text/dates.h"
#include "suite/demo/parts.h"

namespace suite::demo::detail {

namespace {

using platform::db::Database;
using platform::db::Query;
using platform::db::row_text;

// Both are upper bounds: with fewer employees or answered lines, fewer plans or aspects are
// written.
constexpr int kEmployeesWithPlans = 3;
constexpr int kAspectsPerPlan = 2;

// Values are bound in the order of the question marks, and `columns` must not exceed the columns
// the SELECT returns. Everything comes back as text.
std::vector<std::vector<std::string>> rows(Database& db, const std::string& sql,
                                           const std::vector<std::string>& values, int columns) {
  Query q(db, sql);
  for (const auto& v : values) q.bind(v);
  std::vector<std::vector<std::string>> out;
  platform::db::each_or_halt(q, [&](const soci::row& r) {
    std::vector<std::string> row;
    for (int i = 0; i < columns; ++i) row.push_back(row_text(r, i));
    out.push_back(std::move(row));
    return true;
  });
  return out;
}

// For statements that return no rows; a rejected one halts, as in `rows`.
void run(Database& db, const std::string& sql, const std::vector<std::string>& values) {
  Query q(db, sql);
  for (const auto& v : values) q.bind(v);
  platform::db::execute_or_halt(q);
}

}  // namespace

void write_action_plans(Database& db, const std::string& evaluation, Summary& summary) {
  // Only employees with at least one rated line are listed, so each plan finds a line to take as
  // an aspect. The order by code makes the choice repeatable.
  const auto employees = rows(db,
                              "SELECT DISTINCT EMPLEADO FROM HEVM WHERE CNSHEV = ? AND "
                              "CNSHETV IS NOT NULL AND CNSHETV <> '' ORDER BY EMPLEADO",
                              {evaluation}, 1);
  long plans = 0, aspects = 0;
  for (size_t e = 0; e < employees.size() && e < kEmployeesWithPlans; ++e) {
    const std::string& employee = employees[e][0];
    // This stamp keys the plan and is written again into its aspects and their result lines, which
    // ties the three together.
    const std::string plan = platform::db::next_stamp();
    // The plan's stamp fills the question mark in the SELECT list; the dates, score and remarks
    // are copied from the employee's evaluation row.
    run(db,
        "INSERT INTO HEPA (CNSHEPA, CNSHEV, EMPLEADO, FREAL, FPROGRAMADA, PUNTAJE, "
        "OBSERVACIONESJ, OBSERVACIONESE, EFICACIA) SELECT ?, CNSHEV, EMPLEADO, FREAL, "
        "FPROGRAMADA, PUNTAJETOT, OBSERVACIONESJ, OBSERVACIONESE, 'S' FROM HEVE WHERE CNSHEV = ? "
        "AND EMPLEADO = ?",
        {plan, evaluation, employee});
    ++plans;
    // Lowest rating first, by the lower limit of the level: lines at 60, 0 and 40 give the ones at
    // 0 and 40. Ties are settled by the line's own key, so the pick does not vary.
    const auto lines = rows(db,
                            "SELECT CNSHEVM FROM HEVM WHERE CNSHEV = ? AND EMPLEADO = ? AND "
                            "CNSHETV IS NOT NULL AND CNSHETV <> '' ORDER BY LIMITE_INF, CNSHEVM",
                            {evaluation, employee}, 1);
    for (size_t l = 0; l < lines.size() && l < kAspectsPerPlan; ++l) {
      const std::string aspect = platform::db::next_stamp();
      // Identifies the result line in both statements below, in the order of their WHERE clauses.
      const std::vector<std::string> key = {evaluation, employee, lines[l][0]};
      // The plan and aspect stamps are bound first, as their question marks stand in the SELECT
      // list. The line's score goes into CUANTOTIENE, while RESULTADOV starts at 0.
      run(db,
          "INSERT INTO HEPD (CNSHEV, EMPLEADO, CNSHEVM, CNSHEPA, CNSHEPD, HABILIDAD, OFICIO, "
          "CODAUX, CNSFTE, CNSFTEG, COD_VALOR, RESULTADOV, METODOLOGIA, FECHA, CUANTOTIENE) "
          "SELECT CNSHEV, EMPLEADO, CNSHEVM, ?, ?, HABILIDAD, OFICIO, CODAUX, CNSFTE, CNSFTEG, "
          "COD_VALOR, 0, 'Taller', FECHAEVAL, PUNTAJE FROM HEVM "
          "WHERE CNSHEV = ? AND EMPLEADO = ? AND CNSHEVM = ?",
          {plan, aspect, key[0], key[1], key[2]});
      // Writes the link in the other direction, from the line to its plan and aspect. The mark '1'
      // is the value that line_marks looks for when it reports lines to plan.
      run(db,
          "UPDATE HEVM SET INDAPLANACCION = '1', CNSHEPA = ?, CNSHEPD = ? "
          "WHERE CNSHEV = ? AND EMPLEADO = ? AND CNSHEVM = ?",
          {plan, aspect, key[0], key[1], key[2]});
      ++aspects;
    }
  }
  summary.add("HEPA", plans);
  summary.add("HEPD", aspects);
}

}  // namespace suite::demo::detail
