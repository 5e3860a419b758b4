// The qxev user and var commands, run as the program itself against the test's database.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "suite/framework/rights.h"
#include "suite/framework/users.h"
#include "suite/globals/globals.h"
#include "suite/query/variables.h"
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

// Runs build/bin/qxev with `args` (no shell), feeding `input` to its standard input.
Outcome qxev(std::vector<std::string> args, const std::string& input = {}) {
  std::string program = std::string(QXEV_TEST_BIN_DIR) + "/qxev";
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return {};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_adddup2(&fa, err[1], 2);
  for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
    posix_spawn_file_actions_addclose(&fa, fd);
  pid_t pid;
  int spawned = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(in[0]);
  close(out[1]);
  close(err[1]);
  Outcome r;
  if (spawned != 0) {
    close(in[1]);
    close(out[0]);
    close(err[0]);
    return r;
  }
  // The outputs are a few lines, well within a pipe's buffer: write, then read.
  if (!input.empty() && write(in[1], input.data(), input.size()) < 0) r.err = "write failed";
  close(in[1]);
  r.out = read_all(out[0]);
  r.err += read_all(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

class CommandsTest : public ::testing::Test {
 protected:
  std::vector<std::string> with_db(std::vector<std::string> args) {
    args.push_back("--db");
    args.push_back(tdb.url());
    return args;
  }
  qxtest::TestDatabase tdb;
};

TEST_F(CommandsTest, UserAddCreatesAnActiveUserWithoutPassword) {
  Outcome r = qxev(with_db({"user", "add", "carla", "--group", "rrhh", "--name", "Carla Ruiz"}));
  ASSERT_EQ(r.rc, 0) << r.err;
  auto u = suite::find_user("CARLA");
  ASSERT_TRUE(u.has_value());
  EXPECT_EQ(u->name, "Carla Ruiz");
  EXPECT_EQ(u->group, "RRHH");
  EXPECT_FALSE(u->admin);
  EXPECT_TRUE(u->active);
  EXPECT_FALSE(suite::verify_login("CARLA", ""));

  r = qxev(with_db({"user", "add", "CARLA"}));
  EXPECT_NE(r.rc, 0);
  EXPECT_NE(r.err.find("ya existe"), std::string::npos) << r.err;

  ASSERT_EQ(qxev(with_db({"user", "add", "jefe", "--admin"})).rc, 0);
  EXPECT_TRUE(suite::find_user("JEFE")->admin);
  EXPECT_NE(qxev(with_db({"user", "add", "otro", "--group", "GRUPO"})).rc, 0);
  EXPECT_FALSE(suite::find_user("OTRO").has_value());
}

TEST_F(CommandsTest, PasswdReadsThePasswordFromStandardInput) {
  ASSERT_EQ(qxev(with_db({"user", "add", "carla"})).rc, 0);
  Outcome r = qxev(with_db({"user", "passwd", "carla"}), "clave muy larga\n");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_TRUE(suite::verify_login("CARLA", "clave muy larga"));
  EXPECT_FALSE(suite::verify_login("CARLA", "clave muy larga\n"));
  EXPECT_EQ(r.out.find("clave muy larga"), std::string::npos);
  EXPECT_EQ(r.err.find("clave muy larga"), std::string::npos);

  // Windows line ends are not part of the password.
  ASSERT_EQ(qxev(with_db({"user", "passwd", "CARLA"}), "otra clave\r\n").rc, 0);
  EXPECT_TRUE(suite::verify_login("CARLA", "otra clave"));

  // No input, an empty line or an unknown user change nothing.
  EXPECT_NE(qxev(with_db({"user", "passwd", "CARLA"}), "").rc, 0);
  EXPECT_NE(qxev(with_db({"user", "passwd", "CARLA"}), "\n").rc, 0);
  EXPECT_TRUE(suite::verify_login("CARLA", "otra clave"));
  r = qxev(with_db({"user", "passwd", "NADIE"}), "clave\n");
  EXPECT_NE(r.rc, 0);
  EXPECT_NE(r.err.find("no existe"), std::string::npos) << r.err;
}

TEST_F(CommandsTest, PasswordIsNotTakenFromTheCommandLine) {
  ASSERT_EQ(qxev(with_db({"user", "add", "carla"})).rc, 0);
  EXPECT_NE(qxev(with_db({"user", "passwd", "carla", "secreto"})).rc, 0);
  EXPECT_NE(qxev(with_db({"user", "passwd", "carla", "--password", "secreto"})).rc, 0);
  EXPECT_FALSE(suite::verify_login("CARLA", "secreto"));
}

TEST_F(CommandsTest, GrantGivesExactlyTheRightsNamed) {
  ASSERT_EQ(qxev(with_db({"user", "add", "carla", "--group", "rrhh"})).rc, 0);
  ASSERT_EQ(qxev(with_db({"user", "add", "dario", "--group", "rrhh"})).rc, 0);
  Outcome r = qxev(with_db({"user", "grant", "carla", "Qxev:FrmFTE", "--add", "--delete"}));
  ASSERT_EQ(r.rc, 0) << r.err;
  r = qxev(with_db({"user", "grant", "--group", "rrhh", "Qxev:FrmFTE", "--view-only"}));
  ASSERT_EQ(r.rc, 0) << r.err;
  r = qxev(with_db({"user", "grant", "dario", "Qxev:BrwHEV", "--change"}));
  ASSERT_EQ(r.rc, 0) << r.err;

  auto& k = suite::ktb();
  ASSERT_TRUE(suite::O_VERIFI("CARLA", "QXEV", "Qxev:FrmFTE"));
  EXPECT_EQ(std::vector<int>({k.A_ADI, k.A_MOD, k.A_BOR, k.A_VERONLY}),
            std::vector<int>({1, 0, 1, 0}));
  ASSERT_TRUE(suite::O_VERIFI("DARIO", "QXEV", "Qxev:FrmFTE"));
  EXPECT_EQ(std::vector<int>({k.A_ADI, k.A_MOD, k.A_BOR, k.A_VERONLY}),
            std::vector<int>({0, 0, 0, 1}));
  ASSERT_TRUE(suite::O_VERIFI("DARIO", "QXEV", "Qxev:BrwHEV"));
  EXPECT_EQ(k.A_MOD, 1);
  EXPECT_FALSE(suite::O_VERIFI("CARLA", "QXEV", "Qxev:BrwHEV"));

  // A user that does not exist, or a group with a name as well, is refused.
  EXPECT_NE(qxev(with_db({"user", "grant", "nadie", "Qxev:FrmFTE", "--add"})).rc, 0);
  EXPECT_NE(qxev(with_db({"user", "grant", "carla", "--group", "rrhh", "Qxev:FrmFTE"})).rc, 0);
  EXPECT_NE(qxev(with_db({"user", "grant", "Qxev:FrmFTE"})).rc, 0);
  ASSERT_TRUE(suite::O_VERIFI("CARLA", "QXEV", "Qxev:FrmFTE"));
  EXPECT_EQ(k.A_ADI, 1);
}

TEST_F(CommandsTest, VarSetChangesWhatTheModuleReads) {
  Outcome r = qxev(with_db({"var", "get", "HEV:TPCierre"}));
  EXPECT_NE(r.rc, 0);
  EXPECT_NE(r.err.find("no existe"), std::string::npos) << r.err;

  EXPECT_EQ(suite::LEERVSV_TEXTO("HEV:TPCierre", "Tipo de Cierre A-Activo,R-Reversar", "A"), "A");
  r = qxev(with_db({"var", "get", "HEV:TPCierre"}));
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "A\n");

  r = qxev(with_db({"var", "set", "HEV:TPCierre", "R"}));
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(suite::LEERVSV_TEXTO("HEV:TPCierre", "Tipo de Cierre A-Activo,R-Reversar", "A"), "R");
  EXPECT_EQ(qxev(with_db({"var", "get", "HEV:TPCierre"})).out, "R\n");

  EXPECT_EQ(suite::LEERVSV_NUMERO("VSY:DiasANO", "Dias de Año", 365), 365);
  r = qxev(with_db({"var", "set", "VSY:DiasANO", "trescientos"}));
  EXPECT_NE(r.rc, 0);
  EXPECT_NE(r.err.find("Numerica"), std::string::npos) << r.err;
  ASSERT_EQ(qxev(with_db({"var", "set", "VSY:DiasANO", "360"})).rc, 0);
  EXPECT_EQ(suite::LEERVSV_NUMERO("VSY:DiasANO", "Dias de Año", 365), 360);
}

TEST(CommandsWithoutSchema, AskForTheSchemaFirst) {
  qxtest::TestDatabase empty(false);
  Outcome r = qxev({"user", "add", "carla", "--db", empty.url()});
  EXPECT_NE(r.rc, 0);
  EXPECT_NE(r.err.find("db init"), std::string::npos) << r.err;
  r = qxev({"var", "get", "HEV:TPCierre", "--db", empty.url()});
  EXPECT_NE(r.rc, 0);
  EXPECT_NE(r.err.find("db init"), std::string::npos) << r.err;
}

}  // namespace
