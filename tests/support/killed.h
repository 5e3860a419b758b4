#pragma once
// A piece of work killed in its middle: a forked child runs it and writes four bytes to the
// pipe it is given when it has reached the middle, and is then killed with SIGKILL.
#include <functional>

namespace qxtest {

struct Killed {
  bool reached_middle = false;  // the child said so before it was killed
  bool by_sigkill = false;      // it ended by the kill, not on its own
  int exit_code = -1;           // when it ended on its own: its code (it says why)
};

// Forks; the child runs `work(out)`, which writes four bytes to `out` at the middle and then
// waits to be killed, and never returns. The parent kills it once it has spoken (or ended).
Killed kill_in_the_middle(const std::function<void(int out)>& work);

}  // namespace qxtest
