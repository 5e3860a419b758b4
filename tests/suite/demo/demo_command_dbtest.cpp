// qxev demo, run as the program itself against the test's database.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "suite/dictionary/dictionary.h"
#include "tests/support/program.h"
#include "tests/support/testdb.h"

namespace {

using Outcome = qxtest::ProgramRun;

// Runs build/bin/qxev with `args` (no shell).
Outcome qxev(std::vector<std::string> args) { return qxtest::run_qxev(std::move(args)); }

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
