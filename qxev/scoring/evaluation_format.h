#pragma once
// The evaluation format of the evaluation entry: which format applies to an employee, and the
// lines of its tree (the format, its sections and the items the employee's policies allow).
#include <string>
#include <vector>

namespace qxev {

class PolicyTest;

// One line of the format tree.
struct FormatLine {
  std::string text{};
  int level = 0;         // -1 the format, 2 a section, 3 an item
  std::string action{};  // what running it does: "EVALUACION", a section's word, an item's kind
  std::string argument{};  // a template code or a table name
  std::string order{};    // position in the tree, "001", "002", ...
  std::string colour{};   // text colour ("#0000FF"); blank for the list's own
};

// The text colour of a tree level: 1 black, 2 blue, 3 dark red, 4 dark green, others none.
std::string level_colour(int level);

// The code of the first evaluation format "format" whose policy is blank or met by the
// employee; blank when none applies.
std::string choose_format(const std::string& format, const std::string& employee,
                          PolicyTest& policies);

// The tree of format `format` for the employee, numbered and coloured; `found` tells whether
// the format exists (when it does not, the tree is empty).
std::vector<FormatLine> format_tree(const std::string& format, const std::string& employee,
                                    PolicyTest& policies, bool& found);

// The single line shown when no format applies.
FormatLine no_format_line();

}  // namespace qxev
