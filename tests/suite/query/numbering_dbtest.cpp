// Numbering: consecutive numbers per key, never the same one twice, even from two sessions
// asking at the same time.
#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/table.h"
#include "suite/dictionary/dictionary.h"
#include "suite/globals/globals.h"
#include "suite/query/numbering.h"
#include "tests/support/testdb.h"

namespace {

class NumberingTest : public ::testing::Test {
 protected:
  qxtest::TestDatabase tdb;
};

TEST_F(NumberingTest, ConsecutiveNumbersPerKeyLeftInTheRecord) {
  auto& cns = platform::db::buffer(suite::table("CNS"));
  suite::glo().MODULO = "PLTEV01";
  EXPECT_EQ(suite::OGENCNS(), 1);
  EXPECT_EQ(suite::OGENCNS(), 2);
  EXPECT_EQ(suite::OGENCNS(), 3);
  EXPECT_EQ(cns.text("MODULO"), "PLTEV01");
  EXPECT_EQ(cns.integer("NUMERO"), 3);

  suite::glo().MODULO = "PLTEV02";
  EXPECT_EQ(suite::OGENCNS(), 1);
  EXPECT_EQ(cns.text("MODULO"), "PLTEV02");
  EXPECT_EQ(cns.integer("NUMERO"), 1);

  suite::glo().MODULO = "PLTEV01";
  EXPECT_EQ(suite::OGENCNS(), 4);
  EXPECT_EQ(tdb.scalar("SELECT NUMERO FROM CNS WHERE MODULO = 'PLTEV01'"), 4);
}

TEST_F(NumberingTest, TwoSessionsAtOnceNeverGetTheSameNumber) {
  constexpr int kEach = 100;
  std::vector<long> got[2];
  std::string failure[2];
  std::latch ready(2);
  auto work = [&](int which) {
    auto session = tdb.new_session(which == 0 ? "uno" : "dos");
    bool arrived = false;
    try {
      platform::SessionScope scope(*session);
      suite::glo().MODULO = "PLTCONC";
      session->database().sql();  // connected before the race starts
      arrived = true;
      ready.arrive_and_wait();
      for (int i = 0; i < kEach; ++i) {
        long n = suite::OGENCNS();
        // The record holds what was returned, not the other session's number.
        if (platform::db::buffer(suite::table("CNS")).integer("NUMERO") != n) n = -n;
        got[which].push_back(n);
      }
    } catch (const std::exception& e) {
      failure[which] = e.what();  // a halt, say: a failure of this test, not a crash of the run
      if (!arrived) ready.count_down();
    }
    session->database().close_thread_connection();
  };
  std::thread a(work, 0), b(work, 1);
  a.join();
  b.join();
  EXPECT_EQ(failure[0], "");
  EXPECT_EQ(failure[1], "");
  std::vector<long> all(got[0]);
  all.insert(all.end(), got[1].begin(), got[1].end());
  ASSERT_EQ(all.size(), 2u * kEach);
  for (const auto& g : got) EXPECT_TRUE(std::is_sorted(g.begin(), g.end()));
  std::sort(all.begin(), all.end());
  for (int i = 0; i < 2 * kEach; ++i) EXPECT_EQ(all[static_cast<size_t>(i)], i + 1);
}

}  // namespace
