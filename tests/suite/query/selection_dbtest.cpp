// The users' job filter.
#include <gtest/gtest.h>

#include "suite/framework/users.h"
#include "suite/globals/globals.h"
#include "suite/query/selection.h"
#include "tests/support/testdb.h"

namespace {

class SelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(suite::add_user({"ANA", "Ana", "", false, true, ""}));
    ASSERT_TRUE(suite::add_user({"LIBRE", "Sin filtro", "", false, true, ""}));
    // Given in lower case, yet the cases below expect the range to hold for ANA, so the user code
    // is matched without regard to case.
    suite::add_job_filter("ana", "A10", "A20");
    suite::add_job_filter("ANA", "B05", "B05");
  }
  // The filter takes its input from the shared globals: the user and a list holding the single
  // job.
  bool passes(const std::string& user, const std::string& job) {
    auto& k = suite::ktb();
    k.USUARIO = user;
    k.SELFSV.clear();
    k.SELFSV.push_back(job);
    return suite::O_VERSELFSV();
  }

  qxtest::TestDatabase tdb;
};

// A20 with a trailing blank still counts as A20, but B051 sorts after B05 and falls outside. Users
// without ranges, even the unknown NADIE, pass with every job tried, blank included.
TEST_F(SelectionTest, JobPassesWhenWithinOneOfTheUsersRanges) {
  struct {
    const char* user;
    const char* job;
    bool passes;
  } cases[] = {
      {"ANA", "A10", true},   {"ANA", "A15", true},  {"ANA", "A20", true},   {"ANA", "A20 ", true},
      {"ANA", "A09", false},  {"ANA", "A21", false}, {"ANA", "B05", true},   {"ANA", "B051", false},
      {"ANA", "", false},     {"ana", "A15", true},  {"LIBRE", "Z99", true}, {"LIBRE", "", true},
      {"NADIE", "Z99", true},
  };
  for (const auto& c : cases) EXPECT_EQ(passes(c.user, c.job), c.passes) << c.user << "/" << c.job;
}

TEST_F(SelectionTest, RangeStartingAtTheSameCodeIsReplaced) {
  // The range A10 to A20 becomes A10 to A12, so A15 no longer passes.
  suite::add_job_filter("ANA", "A10", "A12");
  EXPECT_TRUE(passes("ANA", "A12"));
  EXPECT_FALSE(passes("ANA", "A15"));
}

TEST_F(SelectionTest, EmptyJobFilterInputIsABlankJob) {
  auto& k = suite::ktb();
  k.USUARIO = "ANA";
  // The list is left with no entry at all, unlike the blank entry that passes() can push.
  k.SELFSV.clear();
  EXPECT_FALSE(suite::O_VERSELFSV());
  k.USUARIO = "LIBRE";
  EXPECT_TRUE(suite::O_VERSELFSV());
}

}  // namespace
