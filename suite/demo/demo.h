#pragma once
// A realistic Spanish sample company for trying the module out and for measuring it: the
// master tables the evaluation module reads (employees, jobs with their competencies and
// questions, organisation, references, templates, documents), the module's catalogues
// (factors, a rating table and a valuation table), demo users, and optionally one sample
// evaluation. The same seed always gives the same company.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/database.h"

namespace suite::demo {

// Rows written, per table, in the order they were written.
struct Summary {
  std::vector<std::pair<std::string, long>> rows;
  bool skipped = false;  // --if-empty found employees and wrote nothing

  void add(const std::string& table, long count);
  long total() const;
  long of(const std::string& table) const;  // 0 for a table not written
};

struct Options {
  int employees = 50;  // at least 1
  uint32_t seed = 1;
  bool evaluation = true;  // one sample evaluation over every employee
  bool if_empty = false;   // write nothing when EMP already has rows
};

// The company's code and name, as the session globals carry them.
inline constexpr char kCompany[] = "01";
inline constexpr char kEvaluation[] = "EV2026";

// True when EMP has at least one row.
bool has_employees(platform::db::Database& db);

// Fills the database with the sample company, in one transaction: all of it or nothing. The
// schema must exist (suite::migrate). `db` must be the database of the calling thread's host
// session (the demo users are added through the framework's services). Without `if_empty`, a
// database that already has employees is refused with std::runtime_error; with it, nothing
// is written and the summary says `skipped`. Also sets the company's session globals
// (GLO:CIAUSR, GLO:COMPANIA, GLO:EMPRESA) of the calling session.
Summary fill(platform::db::Database& db, const Options& options);

// The demo users, created without a password.
std::vector<std::string> demo_users();

// What build_evaluation makes.
struct EvaluationSpec {
  std::string code = kEvaluation;  // HEV:CNSHEV; must not exist yet
  int employees = 0;               // 0: every employee whose job has questions
  int lines_per_employee = 0;      // 0: one line per question of the employee's job
  double answered_fraction = 0.6;  // share of the lines answered on the rating table
  uint32_t seed = 1;
  std::string rating_table;     // blank: the first "C" table (by code) that has levels
  std::string valuation_table;  // blank: the first "V" table (by code)
};

// Builds one evaluation over the employees already in the database, in one transaction: a
// header (HEV) on the valuation table, its evaluators (HEVV: each employee's evaluator is
// the first holder of the superior job of the employee's job, or an external person for a
// job without one), the employees (HEVE) with their classification snapshot, a template link
// (HEVP) and competency result lines (HEVM) from the questions of each employee's job, with
// time-stamp numbers, part of them answered on the rating table by their evaluator.
// Employees are taken in code order among those whose job has questions. With
// `lines_per_employee` above the questions of a job, the questions are put again, each round
// answered by the next evaluator of the evaluation (in code order, going round), so that
// exactly employees x lines_per_employee lines are made. Throws std::invalid_argument when the
// database has fewer such employees than asked, or lacks the tables the evaluation needs.
Summary build_evaluation(platform::db::Database& db, const EvaluationSpec& plan);
Summary build_evaluation(platform::db::Database& db, const std::string& code, int employees,
                         int lines_per_employee, double answered_fraction, uint32_t seed);

}  // namespace suite::demo
