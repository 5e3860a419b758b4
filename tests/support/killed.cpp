/*
 * Runs the work in a forked child, waits on a pipe until it speaks or ends, then kills it and
 * reports how it finished.
 */
#include "tests/support/killed.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

namespace qxtest {

Killed kill_in_the_middle(const std::function<void(int out)>& work) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::close(fds[0]);
    work(fds[1]);
    _exit(3);  // the work must not come back
  }
  ::close(fds[1]);
  char said[8] = {};
  // The parent's write end is closed, so a child that ends early gives 0 here instead of blocking.
  const ssize_t n = ::read(fds[0], said, 4);
  ::kill(child, SIGKILL);
  ::close(fds[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child) throw std::runtime_error("waitpid failed");
  Killed k;
  k.reached_middle = n == 4;
  k.by_sigkill = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  k.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return k;
}

}  // namespace qxtest
