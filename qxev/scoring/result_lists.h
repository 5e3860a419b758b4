#pragma once
// The result lines of one employee, as the results list and its selector both show them: the
// evaluation and the employee in the header, the lines of the current HEVE record in key order
// (their headers sort them), each line with the description of its competency or of its
// factor and factor question. The descriptions of all the employee's lines are read in one
// query per catalogue, whatever the number of lines, and read again after the lines changed.
#include <map>
#include <string>
#include <utility>

#include "platform/classes/window_manager.h"

namespace qxev {

// The descriptions of the competencies, factors and factor questions that one employee's
// result lines name, keyed by their codes without trailing blanks.
class ResultDescriptions {
 public:
  const std::string& competency(std::string_view code);
  const std::string& factor(std::string_view code);
  const std::string& question(std::string_view factor, std::string_view question);
  // Read again the next time one is asked for.
  void forget() { loaded_ = false; }

 private:
  void load();
  bool loaded_ = false;
  std::string evaluation_, employee_;
  std::map<std::string, std::string> competencies_, factors_;
  std::map<std::pair<std::string, std::string>, std::string> questions_;
};

// The window: with the evaluator column and the maintenance buttons (the list) or without
// them (the selector).
platform::ui::Window results_window(bool maintenance);

// The list of the employee's lines on `window`, its descriptions taken from `descriptions`.
platform::BrowseClass& add_result_list(platform::WindowManager& window, bool maintenance,
                                       ResultDescriptions& descriptions);

// Shows the current evaluation and employee in the header, the employee by name.
void show_result_header(platform::WindowManager& window);

}  // namespace qxev
