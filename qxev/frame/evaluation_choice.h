#pragma once
// The choice of an evaluation and one of its evaluators in a window: the evaluation typed or
// picked in a selector, the evaluator taken from the selector's highlighted row or typed. The
// choice lives in the module's shared EVALUACION and EVALUADOR, the chosen evaluation's header
// in the HEV buffer.
#include <functional>
#include <string>

#include "platform/classes/window_manager.h"
#include "platform/db/record.h"
#include "platform/ui/window.h"

namespace qxev {

// The entries' names: the module's shared variables they show.
inline constexpr const char* kEvaluationEntry = "?GLO:EVALUACION";
inline constexpr const char* kEvaluatorEntry = "?GLO:EVALUADOR";
inline constexpr const char* kEvaluatorNameText = "?LOC:DSCEVALUADOR";

// A code typed into the evaluation or evaluator entry: leading blanks dropped, cut to the
// width of a code.
std::string entered_code(const std::string& typed);

// "Evaluacion :" with its entry, the selector button `selector_button` ("...") and the
// header's description.
void add_evaluation_controls(platform::ui::Window& window, const char* selector_button);
// "Evaluador :" with its entry and the evaluator's name.
void add_evaluator_controls(platform::ui::Window& window);

// Nothing chosen: evaluation, evaluator and the header buffer cleared.
void clear_evaluation_choice();

// How an evaluator typed into the window is taken; it is always followed as typed.
enum class TypedEvaluator {
  kUnnamed,         // its name is not looked up
  kNamedWhenFound,  // named when the evaluation has that evaluator
  kNamedWhenGiven,  // named when not blank and the evaluation has that evaluator
};

struct EvaluationChoiceSetup {
  const char* evaluation_entry = kEvaluationEntry;
  const char* selector_button = "?CallLookup";
  const char* evaluator_entry = kEvaluatorEntry;
  // The window's call of the selector, run to select a record: on completion the header
  // buffer holds the evaluation chosen and the evaluator buffer its highlighted evaluator.
  int selector = -1;
  // A typed evaluation is taken only when it is open; otherwise any with that evaluator.
  bool typed_open_only = false;
  TypedEvaluator typed_evaluator = TypedEvaluator::kUnnamed;
  // Where the chosen evaluator's name is kept for the window to show.
  std::string* evaluator_name = nullptr;
  // Run after every change of the choice, confirmed or not (the list follows it).
  std::function<void()> changed;
};

// Declares the entries' and the selector button's hooks on `window`; lives as long as it runs.
class EvaluationChoice {
 public:
  EvaluationChoice(platform::WindowManager& window, EvaluationChoiceSetup setup);
  EvaluationChoice(const EvaluationChoice&) = delete;
  EvaluationChoice& operator=(const EvaluationChoice&) = delete;

 private:
  void choose(const std::string& evaluation, const platform::db::Record* evaluator);
  void unchosen();
  bool pick();
  void take_typed_evaluation();
  void take_typed_evaluator();
  bool typed_taken(const std::string& evaluation) const;
  void set_name(std::string name);

  platform::WindowManager& window_;
  EvaluationChoiceSetup setup_;
};

}  // namespace qxev
