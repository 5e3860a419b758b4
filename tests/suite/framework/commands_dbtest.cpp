// The qxev user and var commands, run as the program itself against the test's database.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "host/web/session_registry.h"
#include "platform/db/database.h"
#include "suite/framework/rights.h"
#include "suite/framework/users.h"
#include "suite/globals/globals.h"
#include "suite/query/variables.h"
#include "tests/support/program.h"
#include "tests/support/testdb.h"

namespace {

using Outcome = qxtest::ProgramRun;

// Runs build/bin/qxev with `args` (no shell), feeding `input` to its standard input.
Outcome qxev(std::vector<std::string> args, const std::string& input = {}) {
  qxtest::ProgramOptions options;
  options.input = input;
  return qxtest::run_qxev(std::move(args), options);
}

// Each test has its own database. The command runs as a separate process that learns of it through
// `--db`, and the test then checks the result by calling the suite's functions in its own process.
class CommandsTest : public ::testing::Test {
 protected:
  // Takes the arguments by value and adds the database at the end, so the subcommand and its
  // operands keep their positions.
  std::vector<std::string> with_db(std::vector<std::string> args) {
    args.push_back("--db");
    args.push_back(tdb.url());
    return args;
  }
  qxtest::TestDatabase tdb;
};

// The code and the group are turned to capitals, while the name is kept as typed. A user without a
// password is not a user with an empty one: logging in with "" must fail.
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
  EXPECT_EQ(u->company, "") << "without --company: the database's";

  // The same user as "carla" above once the code is in capitals, so this is a duplicate.
  r = qxev(with_db({"user", "add", "CARLA"}));
  EXPECT_NE(r.rc, 0);
  EXPECT_NE(r.err.find("ya existe"), std::string::npos) << r.err;

  ASSERT_EQ(qxev(with_db({"user", "add", "jefe", "--admin"})).rc, 0);
  EXPECT_TRUE(suite::find_user("JEFE")->admin);
  // A refused group must not leave the user half made, which is why the lookup follows.
  EXPECT_NE(qxev(with_db({"user", "add", "otro", "--group", "GRUPO"})).rc, 0);
  EXPECT_FALSE(suite::find_user("OTRO").has_value());

  ASSERT_EQ(qxev(with_db({"user", "add", "lucia", "--company", "02"})).rc, 0);
  EXPECT_EQ(suite::find_user("LUCIA")->company, "02");
  // Twenty-one characters are refused as a company, again without creating the user.
  EXPECT_NE(qxev(with_db({"user", "add", "largo", "--company", std::string(21, '9')})).rc, 0);
  EXPECT_FALSE(suite::find_user("LARGO").has_value());
}

// The password is the line without its end: with the line feed included it must not be accepted.
// Neither output of the command may repeat it.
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
  // The login still works with the previous password, so the two failed commands did not blank or
  // replace it.
  EXPECT_TRUE(suite::verify_login("CARLA", "otra clave"));
  r = qxev(with_db({"user", "passwd", "NADIE"}), "clave\n");
  EXPECT_NE(r.rc, 0);
  EXPECT_NE(r.err.find("no existe"), std::string::npos) << r.err;
}

// Each command here must end the user's sessions on both servers at once and leave other people's
// alone.
TEST_F(CommandsTest, WhatChangesAUsersAccessEndsTheUsersWebSessions) {
  // `said` is the message the command prints, and `holds` asks the database whether the change was
  // really made.
  struct Case {
    std::vector<std::string> args;
    std::string input, said;
    std::function<bool()> holds;
  };
  ASSERT_EQ(qxev(with_db({"user", "add", "carla", "--admin"})).rc, 0);
  // The cases share one user and run in order: she starts as administrator, loses that, gets it
  // back and is disabled last. Moving one can leave a command with nothing to change.
  const std::vector<Case> cases = {
      {{"user", "passwd", "carla"}, "clave nueva\n", "contraseña de CARLA cambiada",
       [] { return suite::verify_login("CARLA", "clave nueva"); }},
      {{"user", "admin", "carla", "--remove"}, "", "usuario CARLA ya no es administrador",
       [] { return !suite::find_user("CARLA")->admin; }},
      {{"user", "admin", "carla"}, "", "usuario CARLA es ahora administrador",
       [] { return suite::find_user("CARLA")->admin; }},
      {{"user", "disable", "carla"}, "", "usuario CARLA desactivado",
       [] { return !suite::find_user("CARLA")->active; }},
  };
  auto& db = *tdb.shared();
  // The session list has to exist before the loop can enter sessions in it.
  host::web::create_session_list(db);
  for (const Case& c : cases) {
    // Two live sessions of CARLA's on two servers, and one of someone else's.
    host::web::list_session(db, "s1", "CARLA", "servidor-1");
    host::web::list_session(db, "s2", "CARLA", "servidor-2");
    host::web::list_session(db, "s3", "DARIO", "servidor-1");
    Outcome r = qxev(with_db(c.args), c.input);
    ASSERT_EQ(r.rc, 0) << c.args[1] << ": " << r.err;
    // The count must follow the message directly, and it is 2 because the third session belongs to
    // DARIO.
    EXPECT_NE(r.out.find(c.said + "\nsesiones web de CARLA terminadas: 2\n"), std::string::npos)
        << c.args[1] << ": " << r.out;
    EXPECT_TRUE(c.holds()) << c.args[1];
    EXPECT_EQ(host::web::listed_sessions(db, "servidor-1"), std::set<std::string>{"s3"})
        << c.args[1];
    EXPECT_TRUE(host::web::listed_sessions(db, "servidor-2").empty()) << c.args[1];
    // The command has already taken s1 and s2 off the list; s3 is removed by hand so that the next
    // case starts from an empty one.
    host::web::unlist_session(db, "s3");
  }
  Outcome again = qxev(with_db({"user", "enable", "carla"}));
  ASSERT_EQ(again.rc, 0) << again.err;
  EXPECT_TRUE(suite::find_user("CARLA")->active);
  for (const char* sub : {"disable", "enable", "admin"}) {
    Outcome r = qxev(with_db({"user", sub, "nadie"}));
    EXPECT_NE(r.rc, 0) << sub;
    EXPECT_NE(r.err.find("el usuario NADIE no existe"), std::string::npos) << sub << ": " << r.err;
  }
}

// Both an extra operand and an option are refused as a whole, so the command fails and sets no
// password.
TEST_F(CommandsTest, PasswordIsNotTakenFromTheCommandLine) {
  ASSERT_EQ(qxev(with_db({"user", "add", "carla"})).rc, 0);
  EXPECT_NE(qxev(with_db({"user", "passwd", "carla", "secreto"})).rc, 0);
  EXPECT_NE(qxev(with_db({"user", "passwd", "carla", "--password", "secreto"})).rc, 0);
  EXPECT_FALSE(suite::verify_login("CARLA", "secreto"));
}

TEST_F(CommandsTest, GrantGivesExactlyTheRightsNamed) {
  ASSERT_EQ(qxev(with_db({"user", "add", "carla", "--group", "rrhh"})).rc, 0);
  ASSERT_EQ(qxev(with_db({"user", "add", "dario", "--group", "rrhh"})).rc, 0);
  // The rights not named stay at 0: adding and deleting do not bring changing with them.
  Outcome r = qxev(with_db({"user", "grant", "carla", "Qxev:FrmFTE", "--add", "--delete"}));
  ASSERT_EQ(r.rc, 0) << r.err;
  r = qxev(with_db({"user", "grant", "--group", "rrhh", "Qxev:FrmFTE", "--view-only"}));
  ASSERT_EQ(r.rc, 0) << r.err;
  r = qxev(with_db({"user", "grant", "dario", "Qxev:BrwHEV", "--change"}));
  ASSERT_EQ(r.rc, 0) << r.err;

  // `O_VERIFI` answers whether there is access and leaves the rights in these shared fields, so
  // they must be read before the next call replaces them.
  auto& k = suite::ktb();
  ASSERT_TRUE(suite::O_VERIFI("CARLA", "QXEV", "Qxev:FrmFTE"));
  // Both users are in RRHH, but Carla's own grant replaces the group's view-only one and is not
  // merged with it. Dario has none of his own for this form, so he gets the group's.
  EXPECT_EQ(std::vector<int>({k.A_ADI, k.A_MOD, k.A_BOR, k.A_VERONLY}),
            std::vector<int>({1, 0, 1, 0}));
  ASSERT_TRUE(suite::O_VERIFI("DARIO", "QXEV", "Qxev:FrmFTE"));
  EXPECT_EQ(std::vector<int>({k.A_ADI, k.A_MOD, k.A_BOR, k.A_VERONLY}),
            std::vector<int>({0, 0, 0, 1}));
  ASSERT_TRUE(suite::O_VERIFI("DARIO", "QXEV", "Qxev:BrwHEV"));
  EXPECT_EQ(k.A_MOD, 1);
  // The grant on this list was to Dario personally, so a colleague in the same group gets nothing
  // from it.
  EXPECT_FALSE(suite::O_VERIFI("CARLA", "QXEV", "Qxev:BrwHEV"));

  // A user that does not exist, or a group with a name as well, is refused.
  EXPECT_NE(qxev(with_db({"user", "grant", "nadie", "Qxev:FrmFTE", "--add"})).rc, 0);
  EXPECT_NE(qxev(with_db({"user", "grant", "carla", "--group", "rrhh", "Qxev:FrmFTE"})).rc, 0);
  EXPECT_NE(qxev(with_db({"user", "grant", "Qxev:FrmFTE"})).rc, 0);
  // Read again after the refusals: the one that named carla together with a group must not have
  // touched her rights.
  ASSERT_TRUE(suite::O_VERIFI("CARLA", "QXEV", "Qxev:FrmFTE"));
  EXPECT_EQ(k.A_ADI, 1);
}

// Asking for a variable does not create it, so the first `get` fails. The module's own read does
// create it, with the default it passes.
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
  // The default is still "A", but it counts only while the variable does not exist; the stored "R"
  // wins.
  EXPECT_EQ(suite::LEERVSV_TEXTO("HEV:TPCierre", "Tipo de Cierre A-Activo,R-Reversar", "A"), "R");
  EXPECT_EQ(qxev(with_db({"var", "get", "HEV:TPCierre"})).out, "R\n");

  EXPECT_EQ(suite::LEERVSV_NUMERO("VSY:DiasANO", "Dias de Año", 365), 365);
  // The variable was created by a numeric read, so a text value is refused with a message that
  // names the type.
  r = qxev(with_db({"var", "set", "VSY:DiasANO", "trescientos"}));
  EXPECT_NE(r.rc, 0);
  EXPECT_NE(r.err.find("Numerica"), std::string::npos) << r.err;
  ASSERT_EQ(qxev(with_db({"var", "set", "VSY:DiasANO", "360"})).rc, 0);
  EXPECT_EQ(suite::LEERVSV_NUMERO("VSY:DiasANO", "Dias de Año", 365), 360);
}

// Does not use the fixture, whose database is ready for the commands: the false asks for one
// without the schema. The error has to lead the operator to `db init`.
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
