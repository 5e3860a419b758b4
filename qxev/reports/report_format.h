#pragma once
// The evaluation document format the report prints from: the first format of type "Ev", its
// information items (FMTM) as the report window lists them, and the format code the window
// and the report share for the session.
#include <string>
#include <vector>

namespace qxev::reports {

// One entry of the report window's information list (QFEMPF).
struct InformationItem {
  unsigned char PROCESO = 0;  // 1 marked for printing
  std::string TEXTO;          // the item's description
  std::string CNSFMT;         // format code
  std::string CNSFMTM;        // item code
};

// The number of formats of type "Ev".
long evaluation_format_count();

// The code of the first format of type "Ev" in code order; blank when there is none.
std::string first_evaluation_format();

// Whether format `code` can be read.
bool format_exists(const std::string& code);

// The items of format `code`, unmarked, in the order of their priority.
std::vector<InformationItem> format_items(const std::string& code);

// The evaluation format code chosen for this session's report (set by the report window,
// read by the report).
std::string& evaluation_format_code();

}  // namespace qxev::reports
