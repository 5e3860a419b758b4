#pragma once
// The two rating methods. Both read the selected lines an employee at a time, read what they
// need through the catalog, write their log lines as they go and write the values back in
// bulk, inside the caller's transaction.
#include "platform/db/database.h"
#include "qxev/scoring/calc_catalog.h"
#include "qxev/scoring/calc_lines.h"
#include "qxev/scoring/calc_log.h"

namespace qxev::scoring {

struct Rating {
  platform::db::Database& db;
  Codes& codes;
  Catalog& catalog;
  CalcLog& log;
  const Selection& selection;
  bool detail = false;  // write the detail lines
  bool store = true;    // the direct method stores its lines (not in mode "I")
};

// Every line on its own: its competency's weight in the job, shared out over the questions of
// competencies of the same type, on the levels of its rating table. A line's values depend on
// its job, competency, rating table and answer only, so they are found once for each such
// combination and written with one statement; lines are visited one by one only where the log
// names them.
void rate_direct(Rating& r);

// Lines added up per (employee, competency, evaluator) group first; then each line gets its
// share of its group's average. Stores in every mode.
void rate_grouped(Rating& r);

}  // namespace qxev::scoring
