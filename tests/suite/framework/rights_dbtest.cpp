// Access checks: who may run a procedure, and the rights it leaves in KTB:A_*.
#include <gtest/gtest.h>

#include <stdexcept>

#include "suite/framework/rights.h"
#include "suite/framework/users.h"
#include "suite/globals/globals.h"
#include "tests/support/testdb.h"

namespace {

using suite::Grantee;
using suite::Rights;

// gtest builds a new fixture for each test, and tdb, being a member, exists before SetUp runs, so
// the users and grants below can be written to it. A failed ASSERT in SetUp keeps the test body
// from running on half the data.
class RightsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The values are code, name, group, administrator and active, then a last one left blank here.
    // BAJA and JEFEBAJA differ from the others in having active false.
    ASSERT_TRUE(suite::add_user({"ANA", "Ana", "RRHH", false, true, ""}));
    ASSERT_TRUE(suite::add_user({"BETO", "Beto", "RRHH", false, true, ""}));
    ASSERT_TRUE(suite::add_user({"SINGRUPO", "Sin grupo", "", false, true, ""}));
    ASSERT_TRUE(suite::add_user({"JEFE", "Jefe", "", true, true, ""}));
    ASSERT_TRUE(suite::add_user({"BAJA", "De baja", "RRHH", false, false, ""}));
    ASSERT_TRUE(suite::add_user({"JEFEBAJA", "Jefe de baja", "", true, false, ""}));
    // The group sees the form; Ana has rights of her own on it, which take the group's place.
    suite::grant_rights(Grantee::Group, "rrhh", "QXEV", "Qxev:FrmFTE", {0, 0, 0, 1});
    // Lower-case codes are used on purpose: the checks ask for ANA and RRHH, so grant_rights has
    // to store codes upper-cased for these rows to be found.
    suite::grant_rights(Grantee::User, "ana", "QXEV", "Qxev:FrmFTE", {1, 1, 0, 0});
    // Access to the list without any right.
    suite::grant_rights(Grantee::Group, "RRHH", "QXEV", "Qxev:BrwHEV", {0, 0, 0, 0});
    suite::grant_rights(Grantee::User, "SINGRUPO", "QXEV", "Qxev:BrwFTE", {1, 0, 1, 0});
    // BAJA gets every right on the key, so the refusal expected below can come only from the
    // inactive flag, not from a missing row.
    suite::grant_rights(Grantee::User, "BAJA", "QXEV", "Qxev:BrwFTE", {1, 1, 1, 1});
    // A right in another application does not count in this one.
    suite::grant_rights(Grantee::User, "BETO", "OTRA", "Qxev:FrmHEV", {1, 1, 1, 1});
  }

  qxtest::TestDatabase tdb;
};

struct Case {
  const char* name;
  const char* user;
  const char* application;
  const char* key;
  // Kept apart from the rights because access may be granted with all four at 0, as for ANA on
  // Qxev:BrwHEV; a caller cannot deduce one from the other.
  bool granted;
  Rights rights;  // add, change, delete, view only
};

TEST_F(RightsTest, AccessAndRightsLeftInTheGlobals) {
  const Case cases[] = {
      {"own rights take the group's place", "ANA", "QXEV", "Qxev:FrmFTE", true, {1, 1, 0, 0}},
      {"group rights", "BETO", "QXEV", "Qxev:FrmFTE", true, {0, 0, 0, 1}},
      {"codes compared upper-cased", "beto ", "qxev", "QXEV:FRMFTE", true, {0, 0, 0, 1}},
      {"access without any right", "ANA", "QXEV", "Qxev:BrwHEV", true, {0, 0, 0, 0}},
      {"own rights without a group", "SINGRUPO", "QXEV", "Qxev:BrwFTE", true, {1, 0, 1, 0}},
      {"no row: denied", "BETO", "QXEV", "Qxev:BrwFTE", false, {0, 0, 0, 0}},
      {"no group: denied", "SINGRUPO", "QXEV", "Qxev:FrmFTE", false, {0, 0, 0, 0}},
      {"other application's right", "BETO", "QXEV", "Qxev:FrmHEV", false, {0, 0, 0, 0}},
      {"administrator, any procedure", "JEFE", "QXEV", "Qxev:Cualquiera", true, {1, 1, 1, 1}},
      {"administrator, security definition", "jefe", "QXEV", "KTB045", true, {1, 1, 1, 1}},
      {"inactive user with rights", "BAJA", "QXEV", "Qxev:BrwFTE", false, {0, 0, 0, 0}},
      {"inactive administrator", "JEFEBAJA", "QXEV", "Qxev:FrmFTE", false, {0, 0, 0, 0}},
      {"unknown user", "NADIE", "QXEV", "Qxev:FrmFTE", false, {0, 0, 0, 0}},
      {"blank user", "", "QXEV", "Qxev:FrmFTE", false, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    auto& k = suite::ktb();
    // 7 is neither 0 nor 1, so a global that O_VERIFI fails to write shows up in every case. On a
    // refusal the four must be set to 0, not left as they were.
    k.A_ADI = k.A_MOD = k.A_BOR = k.A_VERONLY = 7;  // what an earlier check left
    // The call comes before the four reads because it returns only whether access is granted; the
    // rights themselves arrive through the globals that k refers to.
    EXPECT_EQ(suite::O_VERIFI(c.user, c.application, c.key), c.granted) << c.name;
    EXPECT_EQ(k.A_ADI, c.rights.add) << c.name;
    EXPECT_EQ(k.A_MOD, c.rights.change) << c.name;
    EXPECT_EQ(k.A_BOR, c.rights.remove) << c.name;
    EXPECT_EQ(k.A_VERONLY, c.rights.view_only) << c.name;
  }
}

TEST_F(RightsTest, GrantReplacesTheRightsOnTheKey) {
  // The fixture left {1, 1, 0, 0} on this key. Replacing gives {0, 0, 1, 0}, while merging the two
  // would give {1, 1, 1, 0} and fail the first two checks.
  suite::grant_rights(Grantee::User, "ANA", "QXEV", "Qxev:FrmFTE", {0, 0, 1, 0});
  ASSERT_TRUE(suite::O_VERIFI("ANA", "QXEV", "Qxev:FrmFTE"));
  EXPECT_EQ(suite::ktb().A_ADI, 0);
  EXPECT_EQ(suite::ktb().A_MOD, 0);
  EXPECT_EQ(suite::ktb().A_BOR, 1);
  // One row means the second grant overwrote the first, although the fixture wrote it as \"ana\"
  // and this test as \"ANA\".
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM DER WHERE CODIGO = 'ANA'"), 1);
}

TEST_F(RightsTest, GrantRefusesBlankOrTooLongCodes) {
  // GRUPO has five characters, where the four of RRHH are accepted by the fixture. Codes that do
  // not fit are refused with an exception instead of being cut, since a cut code could name
  // another group.
  EXPECT_THROW(suite::grant_rights(Grantee::Group, "GRUPO", "QXEV", "K", {}),
               std::invalid_argument);
  EXPECT_THROW(suite::grant_rights(Grantee::User, "", "QXEV", "K", {}), std::invalid_argument);
  // A procedure key of 26 characters is too long, though user and application are valid.
  EXPECT_THROW(suite::grant_rights(Grantee::User, "ANA", "QXEV", std::string(26, 'K'), {}),
               std::invalid_argument);
  EXPECT_THROW(suite::grant_rights(Grantee::User, "ANA", "", "K", {}), std::invalid_argument);
}

}  // namespace
