#pragma once
// The action plans of the chosen evaluation (GLO:EVALUACION) and the aspects to improve of the
// highlighted plan, as the plans list and its consultation both show them. Each plan shows the
// employee's name, job and valuation level; each aspect the result line it comes from, with
// the line's competency or factor. What a row shows beyond its own columns is read once per
// employee or line while the list is in view, and read again after the rows changed.
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "platform/classes/window_manager.h"
#include "platform/db/record.h"

namespace qxev {

// The employee, job and valuation level a plan row shows, and the result line an aspect row
// shows with its competency, factor and factor question.
class PlanDetails {
 public:
  PlanDetails();

  struct Employee {
    std::string name, job, level, action;
    double range = 0;
    bool assigned = false;  // the employee is in the evaluation
  };
  const Employee& employee(std::string_view evaluation, std::string_view code);

  struct Line {
    platform::db::Record line;  // cleared when the aspect names no line that exists
    std::string kind;           // "Factor" or "Competencias"
    std::string competency;     // the competency's description (blank for a factor)
  };
  const Line& line(const platform::db::Record& aspect);

  // Read again the next time one is asked for.
  void forget();

 private:
  std::map<std::pair<std::string, std::string>, Employee> employees_;
  std::map<std::string, Line> lines_;
};

// The plans' window: with the maintenance buttons (the plans list) or with the query type
// (the consultation).
platform::ui::Window plans_window(bool maintenance);

struct PlanLists {
  platform::BrowseClass* plans = nullptr;
  platform::BrowseClass* aspects = nullptr;
};

// The two lists on `window`, limited to the evaluation `evaluation` gives at every reset and,
// when `employee` is not blank, to that employee's plans.
PlanLists add_plan_lists(platform::WindowManager& window, const std::string& employee,
                         PlanDetails& details, std::function<std::string()> evaluation);

// Reads `code` into the evaluation buffer (HEV) by its key; false, with the buffer cleared,
// when there is no such evaluation.
bool read_evaluation(std::string_view code);

// The code an entry holds, without the blanks around it, cut to the width of an evaluation.
std::string typed_code(const std::string& typed);

// The employee's surnames, a blank and names; blank for an unknown employee.
std::string plan_employee_name(std::string_view code);

}  // namespace qxev
