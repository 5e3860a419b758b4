#pragma once
// Runs an outside program (lp, lpstat) without a shell: each argument reaches it as given, so
// no file or printer name can change what runs.
#include <chrono>
#include <string>
#include <vector>

namespace suite {

struct ProgramRun {
  bool started = false;   // false: the program was not found or could not be started
  int start_error = 0;    // errno of the failed start
  bool finished = false;  // false: it was stopped at the time limit
  int exit_code = -1;     // its exit status; -1 when it ended by a signal
  std::string out, err;   // what it wrote (each kept to its first 64 KiB)
  bool ok() const { return started && finished && exit_code == 0; }
};

// Runs `argv[0]`, looked up in PATH, with `argv`; its standard input is /dev/null. A program
// still running after `limit` is killed.
ProgramRun run_program(const std::vector<std::string>& argv,
                       std::chrono::milliseconds limit = std::chrono::seconds(60));

}  // namespace suite
