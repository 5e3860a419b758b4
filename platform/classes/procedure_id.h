#pragma once
#include <string>

namespace platform {

// A procedure's identity as the framework knows it: its key ("Qxev:FrmFTE"), which names it
// to the access check, the customisation and the error reporter, and its window's title.
struct ProcedureId {
  std::string key;
  std::string title;
};

}  // namespace platform
