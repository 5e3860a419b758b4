#pragma once
// The module's procedures as the framework knows them: name, window title and subsystem.
#include <string>
#include <vector>

namespace qxev {

enum class Subsystem { Catalogues, Preparation, Scoring, ActionPlans, Reports };

struct ProcedureInfo {
  const char* name;   // as spelled, e.g. "FrmFTE"
  const char* title;  // the window's title; empty for the calculation
  Subsystem subsystem;
  int texts;          // number of text arguments it takes
};

const std::vector<ProcedureInfo>& procedures();
const ProcedureInfo* find_procedure(const std::string& name);

// The procedure key: "Qxev:" followed by the procedure name as spelled ("Qxev:FrmFTE").
std::string procedure_key(const std::string& name);

}  // namespace qxev
