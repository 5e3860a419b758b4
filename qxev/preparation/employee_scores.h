#pragma once
// What the employees-to-evaluate list shows beside an employee's row, and the score totals it
// stores. The facts of the rows in view are read a page at a time, in one statement for the
// whole page, whatever the number of rows or of result lines; the totals of a whole evaluation
// are summed in one statement and written in bulk.
#include <map>
#include <string>
#include <string_view>

namespace qxev {

struct EmployeeFacts {
  std::string name;      // surnames, a blank, names; cut to 45 characters
  std::string document;  // the master's DOCTO_IDENT
  bool complete = false;  // every result line answered, and at least one line
};

// The facts of the employees of one evaluation (of one evaluator, or of all when the
// evaluator is blank), read for the page that starts at the first employee asked for and
// kept until forget().
class EmployeeFactsCache {
 public:
  const EmployeeFacts& of(std::string_view employee);
  void choose(std::string evaluation, std::string evaluator);
  void forget() { facts_.clear(); }

 private:
  void load_from(const std::string& employee);
  std::string evaluation_, evaluator_;
  std::map<std::string, EmployeeFacts> facts_;
};

// The sum of the scores of every result line of the employee, rounded to the hundredth.
double score_total(const std::string& evaluation, const std::string& employee);

// Stores the score total of every employee of the evaluation, all evaluators, as one
// transaction; reports its progress to the user, who may cancel it. Returns false when it was
// cancelled: then no total changed.
bool store_score_totals(const std::string& evaluation);

}  // namespace qxev
