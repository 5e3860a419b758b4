#pragma once
// What the evaluation report prints: the (employee, evaluation) pairs of a range of evaluation
// codes, optionally only evaluations whose start date lies in a range of dates (QHEVE), in
// employee code order and, for one employee, in evaluation code order.
#include <string>
#include <vector>

namespace qxev::reports {

struct ReportRange {
  std::string from, to;  // evaluation codes, both included
  bool dates = false;    // only evaluations whose start date (HEV:FIV) lies in [start, end]
  int start = 0, end = 0;
};

// One entry of QHEVE.
struct QheveEntry {
  std::string EMPLEADO;
  std::string CNSHEV;
  std::string DOCTO_IDENT;  // not filled
};

// The pairs to print, each once, by one ordered statement over HEVE joined with HEV. An
// evaluation without a start date is outside every date range.
std::vector<QheveEntry> select_evaluations(const ReportRange& range);

// The range line centred under the page header's title: "Evaluaciones Del E1 Al E2", followed
// with a date range by " Del dd/mm/yyyy Al dd/mm/yyyy".
std::string range_line(const ReportRange& range);

// A day number as dd/mm/yyyy; blank for no date.
std::string report_date(int day);

}  // namespace qxev::reports
