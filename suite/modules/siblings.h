#pragma once
// The sibling modules the evaluation module starts and stops with it. Here they are small
// stand-ins of the suite: their entries keep a log of the calls they received, so that the
// order of start-up and shut-down and the arguments passed can be seen.
#include <string>
#include <vector>

#include "suite/modules/registry.h"

namespace suite {

struct SiblingCall {
  std::string module;  // "QXCO2", ...
  std::string entry;   // "INIT" or "KILL"
  const platform::ErrorClass* reporter = nullptr;
  const platform::INIClass* settings = nullptr;
};

struct SiblingModule {
  const char* word;
  const char* init_name;  // "QXCO2:INIT", as registered
  const char* kill_name;
  InitEntry init;
  KillEntry kill;
};

// The eight sibling modules in the order they are started and stopped: QXCO2, QXPL, QXCOMUN,
// the reference-data module, the shared dictionary module, QXLQ, the documents module, QXNOM.
// Their entries are in the procedure registry once this has been called.
const std::vector<SiblingModule>& sibling_modules();

// Calls received by the sibling modules' entries, oldest first (process-wide).
std::vector<SiblingCall> sibling_calls();
void clear_sibling_calls();

}  // namespace suite
