// qxev demo, run as the program itself against the test's database.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "suite/dictionary/dictionary.h"
#include "tests/support/testdb.h"

extern char** environ;

namespace {

struct Outcome {
  int rc = -1;
  std::string out, err;
};

std::string read_all(int fd) {
  std::string s;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
  close(fd);
  return s;
}

// Runs build/bin/qxev with `args` (no shell). The error output is read after the standard
// output, which is far below a pipe's buffer for these runs.
Outcome qxev(std::vector<std::string> args) {
  std::string program = std::string(QXEV_TEST_BIN_DIR) + "/qxev";
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return {};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_adddup2(&fa, err[1], 2);
  for (int fd : {out[0], out[1], err[0], err[1]}) posix_spawn_file_actions_addclose(&fa, fd);
  pid_t pid;
  int spawned = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);
  close(err[1]);
  Outcome r;
  if (spawned != 0) {
    close(out[0]);
    close(err[0]);
    return r;
  }
  r.out = read_all(out[0]);
  r.err = read_all(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(DemoCommand, CreatesTheSchemaFillsOnceAndSaysWhatItWrote) {
  qxtest::TestDatabase tdb(false);  // no schema yet: the command makes it
  Outcome r = qxev({"demo", "--db", tdb.url(), "--employees", "12", "--seed", "5"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM EMP"), 12);
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM HEV"), 1);  // small: with its evaluation
  for (const char* line :
       {"  EMP          12\n", "  HEVE         12\n", "  total ", " s\n", "qxev user passwd"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  double lines = tdb.scalar("SELECT COUNT(*) FROM HEVM");

  // --if-empty: a filled database is left alone, and that is not an error.
  r = qxev({"demo", "--db", tdb.url(), "--employees", "30", "--if-empty"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_NE(r.out.find("ya tiene empleados"), std::string::npos) << r.out;
  // Without it, a second company is refused.
  r = qxev({"demo", "--db", tdb.url(), "--employees", "30"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find("ya tiene empleados"), std::string::npos) << r.err;
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM EMP"), 12);
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM HEVM"), lines);
}

TEST(DemoCommand, TheEvaluationIsOptional) {
  struct Case {
    std::vector<std::string> args;
    double evaluations;
  };
  const Case cases[] = {
      {{"--employees", "8", "--no-evaluation"}, 0},
      {{"--employees", "1001"}, 0},  // large: only when asked
      {{"--employees", "1001", "--evaluation"}, 1},
  };
  for (const auto& c : cases) {
    qxtest::TestDatabase tdb(false);
    std::vector<std::string> args = {"demo", "--db", tdb.url()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Outcome r = qxev(args);
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM HEV"), c.evaluations) << c.args.back();
  }
}

TEST(DemoCommand, RefusesBadOptions) {
  qxtest::TestDatabase tdb(false);
  for (const auto& extra : std::vector<std::vector<std::string>>{
           {"--employees", "0"}, {"--employees", "muchos"}, {"--evaluation", "--no-evaluation"}}) {
    std::vector<std::string> args = {"demo", "--db", tdb.url()};
    args.insert(args.end(), extra.begin(), extra.end());
    EXPECT_NE(qxev(args).rc, 0) << extra.back();
  }
  EXPECT_EQ(suite::installed_version(tdb.db()), 0);
}

}  // namespace
