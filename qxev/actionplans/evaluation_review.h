#pragma once
// What the closing of evaluations and the consultation of evaluated employees share: the
// choice of an evaluation and one of its evaluators, the employees that evaluator rates with
// their score, valuation level, completeness, state and action-plan marks, and the results and
// the action plans of the highlighted employee.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/classes/window_manager.h"
#include "platform/ui/window.h"

namespace qxev {

// Which evaluations the window's evaluation is chosen from, and so which selector it opens.
enum class EvaluationsOffered {
  kOpen,    // typed codes are headers; the open evaluations' selector
  kClosed,  // typed codes are evaluator rows; the closed evaluations' selector
  kAll,     // typed codes are evaluator rows; the selector of every evaluation
};

// The window's controls after any of its own that come first: the evaluation and evaluator
// entries with their names, the employee list on its tab, "Consultar Calificaciones", the
// closing button when `closing_text` is not empty, "Consultar Plan de Accion", and the
// "Sa&lir", "A&yuda" and "&Seleccionar" buttons.
void add_review_controls(platform::ui::Window& window, const std::string& closing_text);

class ReviewWindow : public platform::WindowManager {
 public:
  ReviewWindow(platform::ProcedureId procedure, platform::ui::Window window);

  // Declares the employee list, the calls and the hooks. `offered` is asked at each choice.
  void declare(std::function<EvaluationsOffered()> offered);
  // Nothing chosen: evaluation, evaluator, their names, the header and the list.
  void clear_choice();
  // The list read again from the top (after the rows changed).
  void reload();
  // The evaluation chosen ("" for none).
  std::string evaluation() const;

  // Buttons shown only while an evaluator is chosen (and the rights and customisation
  // showed them when the window opened).
  std::vector<std::string> need_evaluator;

  void Display() override;

 private:
  struct Marks {
    bool complete = false;
    bool to_plan = false;
  };
  void choose_typed();
  void choose_in_selector();
  bool run_selector();
  void show_evaluator();
  void read_header();
  void take_evaluator();
  const Marks& marks_of(const platform::db::Record& row);
  platform::ui::Cell level_cell(const platform::db::Record& row, const char* column);

  std::function<EvaluationsOffered()> offered_;
  platform::BrowseClass* employees_ = nullptr;
  std::string evaluator_name_;
  std::string valuation_table_;  // of the chosen header
  int open_selector_ = -1, closed_selector_ = -1, all_selector_ = -1;
  int results_ = -1, plans_ = -1;
  std::map<std::string, bool> hidden_at_open_;
  std::string marks_key_;
  Marks marks_;
};

}  // namespace qxev
