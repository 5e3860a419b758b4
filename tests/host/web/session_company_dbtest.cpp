// The company a web session works for: the settings' [company], the user's, the database's.
#include <gtest/gtest.h>

#include "host/web/admin.h"
#include "host/web/session_globals.h"
#include "suite/framework/companies.h"
#include "suite/globals/globals.h"
#include "tests/support/testdb.h"

namespace {

using host::web::Company;

// Checks how session_company picks a company's code and name from the settings, the user and the
// database, and how enter_session_globals puts the result into suite::glo(). Each test has a
// TestDatabase of its own and stores companies with suite::set_company before it asks for a result
// that depends on them. The last test reads the company back from the administrator's user record
// instead.
TEST(SessionCompany, TheSettingsOverrideTheUsersCompanyWhichFallsBackToTheDatabases) {
  qxtest::TestDatabase tdb;
  suite::set_company({"01", "Industrias del Sur S.A."}, true);
  suite::set_company({"02", "Logística del Norte"}, false);
  // The two users differ in the last field, the user's own company: blank here, "02" in the next
  // one.
  const suite::User without{"ANA", "Ana", "", false, true, ""};
  const suite::User with{"LUIS", "Luis", "", false, true, "02"};
  struct Case {
    const char* name;
    // A reference to one of the two users above, which must outlive the table.
    const suite::User& user;
    Company settings;
    Company expected;
  };
  const Case cases[] = {
      {"no settings, no own company", without, {}, {"01", "Industrias del Sur S.A."}},
      {"no settings, own company", with, {}, {"02", "Logística del Norte"}},
      {"settings code and name", with, {"03", "Otra S.A."}, {"03", "Otra S.A."}},
      {"settings code only: the database names it", without, {"02", ""},
       {"02", "Logística del Norte"}},
      {"settings name only renames", without, {"", "Sur"}, {"01", "Sur"}},
  };
  for (const auto& c : cases) {
    Company got = host::web::session_company(c.user, c.settings);
    EXPECT_EQ(got.code, c.expected.code) << c.name;
    EXPECT_EQ(got.name, c.expected.name) << c.name;
  }
}

// Rows a user creates are primed with GLO:CIAUSR; on a database that has a company, a session
// must never carry a blank one.
TEST(SessionCompany, ASessionOnADatabaseWithACompanyNeverHasABlankOne) {
  qxtest::TestDatabase tdb;
  const suite::User ana{"ANA", "Ana", "", false, true, ""};
  // Entered once while the database has no company and again after one is stored. The globals keep
  // what the last call gave them, so the company has to be worked out and entered anew.
  host::web::enter_session_globals(ana, host::web::session_company(ana, {}));
  EXPECT_EQ(suite::glo().CIAUSR, "") << "no company anywhere yet";
  suite::set_company({"01", "Industrias del Sur S.A."}, true);
  host::web::enter_session_globals(ana, host::web::session_company(ana, {}));
  EXPECT_EQ(suite::glo().CIAUSR, "01");
  EXPECT_EQ(suite::glo().COMPANIA, "01");
  EXPECT_EQ(suite::glo().EMPRESA, "Industrias del Sur S.A.");
}

TEST(SessionCompany, TheFirstAdministratorWorksForTheDatabasesCompany) {
  qxtest::TestDatabase tdb;
  // Stored before the administrator is created, so that there is a company to work for; the user
  // read back must carry its code.
  suite::set_company({"01", "Industrias del Sur S.A."}, true);
  ASSERT_TRUE(host::web::create_first_administrator().has_value());
  auto admin = suite::find_user(host::web::kFirstAdministrator);
  ASSERT_TRUE(admin.has_value());
  EXPECT_EQ(admin->company, "01");
}

}  // namespace
