#pragma once
// The module's own module-wide variables. They keep their value between procedure calls for
// as long as the module is loaded, one copy per host session (two users never share them),
// seen by every thread of that session.
#include <cstdint>
#include <string>

namespace qxev {

struct ModuleGlobals {
  std::string EVALUACION;  // GLO:EVALUACION, text(20): evaluation chosen in the current window
  std::string EVALUADOR;   // GLO:EVALUADOR, text(20): evaluator chosen
  uint8_t BORRACLA = 0;     // GLO:BORRACLA: delete the previous selection before a generation
  uint8_t GENFACTORES = 0;  // GLO:GENFACTORES: generate factor result lines as well
  uint8_t CALCULADO = 0;    // GLO:CALCULADO: the rating calculation has run
  uint8_t RANGFECHAS = 0;   // GLO:RANGFECHAS: the report is limited to a date range
};

// This session's module-wide variables (the calling thread's session).
ModuleGlobals& module_globals();

}  // namespace qxev
