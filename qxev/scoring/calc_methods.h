#pragma once
// The two rating methods. Both work on the lines already selected, read what they need through
// the catalog, write their log lines as they go and mark the lines to store with their values;
// the caller writes them back.
#include "qxev/scoring/calc_catalog.h"
#include "qxev/scoring/calc_lines.h"
#include "qxev/scoring/calc_log.h"

namespace qxev::scoring {

struct Rating {
  Lines& lines;
  Catalog& catalog;
  CalcLog& log;
  const Selection& selection;
  bool detail = false;  // write the detail lines
  bool store = true;    // the direct method stores its lines (not in mode "I")
};

// Every line on its own: its competency's weight in the job, shared out over the questions of
// competencies of the same type, on the levels of its rating table.
void rate_direct(Rating& r);

// Lines added up per (employee, competency, evaluator) group first; then each line gets its
// share of its group's average. Stores in every mode.
void rate_grouped(Rating& r);

}  // namespace qxev::scoring
