#pragma once
// The valuation of an evaluation's employees on its valuation table (HETV, levels HETP): an
// employee's total score (HEVE:PUNTAJETOT) falls on the first level, in lower-limit order, whose
// limits hold it, both ends included; the level's lower limit goes into HEVE:LIMITE_INF, and 0
// when no level holds the total. A level is thus named by (table, lower limit).
#include <functional>
#include <string>
#include <vector>

#include "platform/db/database.h"
#include "platform/ui/control.h"

namespace qxev::valuation {

struct Level {
  double low = 0, high = 0;  // HETP:LIMITE_INF, HETP:LIMITE_SUP
  std::string name;          // HETP:NIVEL
  long employees = 0;        // employees whose HEVE:LIMITE_INF is this level's lower limit
};

// How the employees of an evaluation spread over the levels of a table.
struct Spread {
  std::vector<Level> levels;  // in lower-limit order
  long unvalued = 0;          // employees whose HEVE:LIMITE_INF names no level of the table
  long total() const;
};

// The spread of `evaluation`'s employees (every evaluator's) over the levels of `table`, as the
// list shows them: an employee counts on the level its HEVE:LIMITE_INF names, and as not valued
// when it names none (0, with no level starting at 0, or a level since removed).
Spread spread(platform::db::Database& db, const std::string& evaluation, const std::string& table);

// One bar per level, "Nivel (desde a hasta)", then the employees not valued, set apart.
std::vector<platform::ui::Bar> bars(const Spread& spread);
// "Bueno (60 a 79,99)": a level as its bar names it.
std::string level_label(const Level& level);

enum class Outcome { kDone, kCancelled, kNoEvaluation };

// The automatic valuation of every employee of `evaluation`, whatever the evaluator, on the
// levels of `table`: a few set-based statements, each over a slice of the employees in code
// order, in one transaction. After each slice `shown` gets the spread as it stands and the
// progress is reported; a cancel rolls all back (kCancelled) and leaves the evaluation as it
// was. kNoEvaluation, writing nothing, when the evaluation's header does not exist. A statement
// the database rejects halts the session.
Outcome value_all(platform::db::Database& db, const std::string& evaluation,
                  const std::string& table, const std::function<void(const Spread&)>& shown);

// What the list shows of one employee's result lines.
struct LineMarks {
  bool complete = false;     // the employee has lines and every one is answered
  bool to_plan = false;      // at least one line is marked for the action plan
};
// A factor line ("F", in any case) is answered with a value above zero, any other line with a
// rating level.
LineMarks line_marks(platform::db::Database& db, const std::string& evaluation,
                     const std::string& employee);

}  // namespace qxev::valuation
