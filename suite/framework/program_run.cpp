/*
 * Starts a program directly from an argument list, captures its output and error text through two
 * pipes, and waits for it within a time limit. The caller reads the result in steps: whether it
 * started, whether it finished in time, and its exit code. Whichever way the run ends, a started
 * child is killed if late and then waited for, so it does not linger as a zombie.
 */
#include "suite/framework/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

extern char** environ;

namespace suite {

namespace {

// Limit for each stream separately.
constexpr size_t kKept = 64 * 1024;

// Closes whatever is still open on every return; -1 marks an end already closed.
struct Pipe {
  int fd[2] = {-1, -1};
  ~Pipe() {
    for (int f : fd)
      if (f >= 0) close(f);
  }
};

}  // namespace

ProgramRun run_program(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
  ProgramRun run;
  if (argv.empty()) return run;
  Pipe out, err;
  // O_CLOEXEC keeps the original pipe ends out of the child. The copies made by dup2 for
  // descriptors 1 and 2 do not carry the flag and stay open there.
  if (pipe2(out.fd, O_CLOEXEC) != 0 || pipe2(err.fd, O_CLOEXEC) != 0) {
    run.start_error = errno;
    return run;
  }
  // The argument array needs writable pointers, so the strings are copied first. `args` must not
  // change afterwards, or the pointers would dangle.
  std::vector<std::string> args(argv);
  std::vector<char*> arg_ptrs;
  for (auto& a : args) arg_ptrs.push_back(a.data());
  arg_ptrs.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err.fd[1], 2);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, arg_ptrs.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error code itself instead of setting errno.
  if (rc != 0) {
    run.start_error = rc;
    return run;
  }
  run.started = true;
  // While the parent held a write end, its own read would never see the end of the output.
  close(out.fd[1]);
  out.fd[1] = -1;
  close(err.fd[1]);
  err.fd[1] = -1;

  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string* sinks[2] = {&run.out, &run.err};
  pollfd fds[2] = {{out.fd[0], POLLIN, 0}, {err.fd[0], POLLIN, 0}};
  int open_fds = 2;
  bool killed = false;
  while (open_fds > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Remainders below one millisecond are cut to 0 and count as expired.
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
    int n = poll(fds, 2, static_cast<int>(left.count()));
    if (n < 0) {
      if (errno == EINTR) continue;
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[4096];
      ssize_t got = read(fds[i].fd, buf, sizeof buf);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        // poll() ignores negative descriptors, so the closed stream drops out while the other goes
        // on. The real descriptor is still closed by Pipe.
        fds[i].fd = -1;
        --open_fds;
        continue;
      }
      // Reading continues past the limit and drops the excess, since a full pipe would block the
      // child. With 65000 bytes kept and 4096 read, only 536 more are added.
      std::string& sink = *sinks[i];
      if (sink.size() < kKept)
        sink.append(buf, std::min(static_cast<size_t>(got), kKept - sink.size()));
    }
  }
  // A program may close its output and go on: it still gets only what is left of the limit.
  int status = 0;
  for (;;) {
    // After a kill the wait may block, as the child is about to end; otherwise it polls every 5 ms
    // so the deadline can still be enforced.
    pid_t r = waitpid(pid, &status, killed ? 0 : WNOHANG);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) break;
    if (r == 0) {
      if (std::chrono::steady_clock::now() >= deadline) {
        kill(pid, SIGKILL);
        killed = true;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
  }
  run.finished = !killed;
  // A child ended by a signal has no exit code and gives -1.
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace suite
