#pragma once
// Runs the qxev program of this build as a user would, without a shell, and gives back what
// it printed and its exit status.
#include <string>
#include <utility>
#include <vector>

namespace qxtest {

struct ProgramRun {
  int rc = -1;  // exit status; -1 when it did not start or ended by a signal
  std::string out, err;
};

struct ProgramOptions {
  std::string input;    // fed to standard input (which is empty otherwise)
  std::string workdir;  // the program's working folder; the test's own when empty
  std::vector<std::pair<std::string, std::string>> env;  // variables set or replaced
};

ProgramRun run_qxev(std::vector<std::string> args, const ProgramOptions& options = {});

}  // namespace qxtest
