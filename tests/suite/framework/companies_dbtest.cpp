// The suite's companies and the company a user's sessions work for.
#include <gtest/gtest.h>

#include <stdexcept>

#include "suite/framework/companies.h"
#include "suite/framework/users.h"
#include "tests/support/testdb.h"

namespace {

// Google Test builds a new fixture object for each test, so each test starts with its own
// TestDatabase and sees no company or user that another test stored.
class CompaniesTest : public ::testing::Test {
 protected:
  qxtest::TestDatabase tdb;
};

TEST_F(CompaniesTest, AUserWorksForTheirOwnCompanyOrElseTheDatabases) {
  // These checks must come before the first set_company: with no company stored, user_company
  // still returns a Company, with an empty code.
  EXPECT_FALSE(suite::database_company().has_value());
  suite::User none{"NADIE", "", "", false, true, ""};
  EXPECT_EQ(suite::user_company(none).code, "") << "no company anywhere";

  suite::set_company({"01", "Industrias del Sur S.A."}, true);
  suite::set_company({"02", "Logística del Norte"}, false);
  struct Case {
    const char* name;
    const char* own;
    const char* code;
    const char* company_name;
  };
  const Case cases[] = {
      {"no company of their own", "", "01", "Industrias del Sur S.A."},
      {"blank company", "   ", "01", "Industrias del Sur S.A."},
      {"their own", "02", "02", "Logística del Norte"},
      {"their own, with trailing blanks", "02  ", "02", "Logística del Norte"},
      {"a code the database does not know", "09", "09", ""},
  };
  for (const auto& c : cases) {
    // The own code is trimmed and then looked up, so "02  " finds 02. A blank one falls back to
    // the database's 01, but the unknown "09" keeps its code with an empty name and does not fall
    // back.
    suite::Company got = suite::user_company({"U", "", "", false, true, c.own});
    EXPECT_EQ(got.code, c.code) << c.name;
    EXPECT_EQ(got.name, c.company_name) << c.name;
  }
}

TEST_F(CompaniesTest, OnlyOneCompanyIsTheDatabasesAndARenameKeepsIt) {
  suite::set_company({"01", "Primera"}, true);
  suite::set_company({"02", "Segunda"}, true);
  EXPECT_EQ(suite::database_company()->code, "02");
  // Flagging 02 has to clear the flag on 01, which leaves one row with PRINCIPAL set, not two.
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM CIA WHERE PRINCIPAL <> 0"), 1);
  suite::set_company({"02", "Segunda S.A."}, false);
  EXPECT_EQ(suite::database_company()->code, "02") << "renaming does not demote it";
  EXPECT_EQ(suite::database_company()->name, "Segunda S.A.");
  EXPECT_EQ(suite::find_company("01")->name, "Primera");
  EXPECT_FALSE(suite::find_company("03").has_value());
  // A code of blanks counts as no code at all, and one of 21 characters is too wide; both throw.
  EXPECT_THROW(suite::set_company({" ", "Sin código"}, false), std::invalid_argument);
  EXPECT_THROW(suite::set_company({std::string(21, '1'), ""}, false), std::invalid_argument);
}

TEST_F(CompaniesTest, AUsersCompanyIsStoredUpperCasedAndCheckedForWidth) {
  ASSERT_TRUE(suite::add_user({"ANA", "Ana", "", false, true, "sur"}));
  // The company given as "sur" comes back as "SUR", while an empty one stays empty.
  EXPECT_EQ(suite::find_user("ANA")->company, "SUR");
  ASSERT_TRUE(suite::add_user({"LUIS", "Luis", "", false, true, ""}));
  EXPECT_EQ(suite::find_user("LUIS")->company, "");
  EXPECT_THROW(suite::add_user({"EVA", "", "", false, true, std::string(21, 'C')}),
               std::invalid_argument);
}

}  // namespace
