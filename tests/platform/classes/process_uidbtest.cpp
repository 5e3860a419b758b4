// The batch process hands every row of its view in order and tells its progress meanwhile.
#include <atomic>

#include "platform/classes/process.h"
#include "tests/platform/classes/classes_fixture.h"

namespace {

namespace ui = platform::ui;

// Both tests filter on CDGCIA "01", so their counts rest on this data: of 1200 rows, the 600 with
// an odd number, F0001 to F1199, carry "01" and the even ones "02".
class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::db::Transaction tx(tdb.db());
    for (int i = 0; i < 1200; ++i) {
      platform::db::Query q(tdb.db(),
                            "INSERT INTO FTE (CNSFTE, DESCRIPCION, CDGCIA, PONDERADOR) "
                            "VALUES (?, ?, ?, ?)");
      char code[8];
      // Padding to four digits makes the text order of the codes the same as their number order,
      // which the sorted check and the first and last codes expected below depend on.
      std::snprintf(code, sizeof code, "F%04d", i);
      q.bind(std::string(code)).bind("Factor").bind(i % 2 ? "01" : "02").bind(i);
      q.execute();
    }
    tx.commit();
  }
  qxtest::TestDatabase tdb;
};

TEST_F(ProcessTest, HandsTheRowsInOrderThroughTheFilterUntilTold) {
  platform::ProcessClass process(suite::table("FTE"));
  process.filter("CDGCIA", platform::Compare::kEqual, [] { return platform::Value("01"); });
  std::vector<std::string> codes;
  long handed = process.run([&](platform::db::Record& r) {
    codes.emplace_back(r.text("CNSFTE"));
    return true;
  });
  EXPECT_EQ(handed, 600);
  ASSERT_EQ(codes.size(), 600u);
  EXPECT_EQ(codes.front(), "F0001");
  EXPECT_EQ(codes[599], "F1199");
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
  EXPECT_EQ(std::string(platform::db::buffer(suite::table("FTE")).text("CNSFTE")), "F1199")
      << "each row is handed in the table's buffer";

  // The filter set above still holds in this second run, so F0007 is the fourth row handed and not
  // the eighth.
  long stopped = process.run([&](platform::db::Record& r) { return r.text("CNSFTE") != "F0007"; });
  EXPECT_EQ(stopped, 4) << "F0001, F0003, F0005 and the row that stopped it";
}

TEST_F(ProcessTest, TellsItsProgressToTheSessionsClient) {
  // A session of its own, so that the test thread holds no lock the process needs.
  platform::Session session(tdb.shared(), "proceso");
  ui::Driver d(session);
  uitest::Gate reached, go_on;
  std::atomic<long> handed{0};
  d.launch([&] {
    platform::ProcessClass process(suite::table("FTE"));
    process.filter("CDGCIA", platform::Compare::kEqual, [] { return platform::Value("01"); })
        .text("Revisando factores");
    // The handler counts while the run goes on; the value run() returns is then stored over that
    // count, so the last check of the test is on run()'s own result.
    handed = process.run([&](platform::db::Record&) {
      // Row 501 is the first after a full 500, and 500 * 100 / 600 gives the 83 percent expected.
      // Holding the handler here keeps the process working while the test thread looks at the
      // view.
      if (++handed == 501) {
        reached.open();
        go_on.wait();
      }
      return true;
    });
  });
  reached.wait();
  ui::Outcome o = d.settle(std::chrono::milliseconds(0));
  ASSERT_EQ(o.state, ui::Outcome::State::kWorking);
  ASSERT_EQ(o.view.stacks.size(), 1u);
  EXPECT_EQ(o.view.stacks[0].progress.percent, 83) << "the first page of 500 of 600 rows";
  EXPECT_EQ(o.view.stacks[0].progress.text, "Revisando factores");
  go_on.open();
  EXPECT_EQ(d.settle().state, ui::Outcome::State::kWaiting);
  EXPECT_EQ(handed, 600);
}

}  // namespace
