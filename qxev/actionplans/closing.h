#pragma once
// The closing of an evaluation and its reversal as data: the state of the header and of every
// employee of the evaluation (all evaluators), and after a reversal the user variable that
// armed it, written in one transaction: wholly or not at all.
#include <string>

namespace qxev {

// The state of a closed evaluation; any other value is open.
inline constexpr const char* kClosedState = "1";
// The user variable that chooses between closing ("A", its resting value) and reversal ("R").
inline constexpr const char* kClosingTypeVariable = "HEV:TPCierre";

enum class ClosingRun {
  kClosing,   // header and employees "1"
  kReversal,  // header and employees blank, and the variable back to "A"
};

struct ClosingOutcome {
  bool done = false;             // false: nothing was written (cancelled, or no such header)
  bool header_found = false;     // the header was there when the transaction began
  bool cancelled = false;        // the user cancelled from the progress box
  bool variable_reset = false;   // a reversal found the variable and put it back to "A"
  long employees = 0;            // employee rows written
};

// Writes the run for evaluation `evaluation` on this session's database, showing the
// progress over its employees; a refusal by the database halts the session and rolls all
// back. The header is locked for the transaction, so two runs of one evaluation take turns.
ClosingOutcome run_closing(const std::string& evaluation, ClosingRun run);

}  // namespace qxev
