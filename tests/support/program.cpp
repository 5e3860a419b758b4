/*
 * Spawns the qxev binary with its three standard streams on pipes and collects the result.
 * Arguments and environment are built as strings first, then as null-terminated pointer arrays
 * into them. The input is written and its pipe closed, both outputs are drained, and then the
 * child is reaped. A failed pipe or spawn returns the default result, rc -1.
 */
#include "tests/support/program.h"

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qxtest {

ProgramRun run_qxev(std::vector<std::string> args, const ProgramOptions& options) {
  const std::string program = std::string(QXEV_TEST_BIN_DIR) + "/qxev";
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    bool replaced = false;
    // The "=" belongs to the prefix, so setting PATH drops PATH=/bin but keeps PATHEXT=x.
    for (const auto& [name, _] : options.env) replaced |= entry.rfind(name + "=", 0) == 0;
    if (!replaced) env.push_back(std::move(entry));
  }
  for (const auto& [name, value] : options.env) env.push_back(name + "=" + value);
  // Pointers are taken once env is complete: a growing vector moves its strings and could leave
  // them dangling.
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  ProgramRun run;
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return run;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (!options.workdir.empty()) posix_spawn_file_actions_addchdir_np(&fa, options.workdir.c_str());
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_adddup2(&fa, err[1], 2);
  // Runs after the dup2 actions. A child still holding in[1] would never see the end of its own
  // input.
  for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
    posix_spawn_file_actions_addclose(&fa, fd);
  pid_t pid;
  int spawned = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  close(in[0]);
  // While the parent held these write ends, the reads below would never return 0.
  close(out[1]);
  close(err[1]);
  if (spawned != 0) {
    for (int fd : {in[1], out[0], err[0]}) close(fd);
    return run;
  }
  if (!options.input.empty() &&
      write(in[1], options.input.data(), options.input.size()) < 0)
    run.err = "write failed";
  close(in[1]);

  // Both outputs at once, so that a full pipe on one never stalls the other.
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open_fds = 2;
  while (open_fds > 0 && poll(fds, 2, -1) > 0) {
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        // poll skips negative descriptors, so the finished stream stays quiet.
        fds[i].fd = -1;
        --open_fds;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace qxtest
