#pragma once
// The printing of the evaluation report: for every (employee, evaluation) pair of the range,
// the employee's and the evaluation's bands, then the information items asked for, laid out
// on the report manager's engine. The rows are read a chunk of employees at a time, one
// statement per table and chunk, so that a big evaluation costs a few statements and holds
// one chunk in memory.
#include <functional>
#include <string>
#include <vector>

#include "platform/classes/report.h"
#include "qxev/reports/report_bands.h"
#include "qxev/reports/report_selection.h"

namespace qxev::reports {

struct ReportRequest {
  ReportRange range;
  std::string format;              // the evaluation format (FMT:CNSFMT) of the items
  std::vector<std::string> items;  // item codes (FMTM:CNSFMTM) to print, in order
  HeaderValues header;             // the page header's fixed values
  ReportFonts fonts = default_fonts();
};

// Told after each pair printed: how many of how many. False stops the printing.
using ReportProgress = std::function<bool(size_t done, size_t total)>;

// Prints the report on `layout`; returns the pairs printed (0: nothing was printed). Stopped
// by its progress, it returns the pairs printed until then and sets `stopped`.
size_t print_report(const ReportRequest& request, platform::report::Layout& layout,
                    const ReportProgress& progress = {}, bool* stopped = nullptr);

// An employee's or an evaluator's name as the report shows it: surnames, a blank and names,
// each without trailing blanks.
std::string person_name(const std::string& surnames, const std::string& names);

}  // namespace qxev::reports
