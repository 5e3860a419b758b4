/*
 * Checks what a session keeps to itself, what its threads share and what belongs to a single
 * thread. Module state and the clipboard live in the session, and its threads reach them through
 * Session::current(); record buffers and the global request belong to the thread. The stamp tests
 * mostly hand the generator a fixed clock, so the numbers can be worked out in advance. The last
 * tests halt a session, compare the exception, the halt message and the clipboard, and check that
 * no later thread does its work.
 */
#include "platform/session/session.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "platform/text/dates.h"

#include "platform/db/record.h"
#include "platform/db/rejected.h"
#include "platform/db/stamp.h"
#include "platform/db/table.h"
#include "platform/session/request.h"

namespace {

// State is looked up by type, and a session that has not used it yet starts with the default value
// of 0.
struct Counter {
  int value = 0;
};

TEST(Session, ModuleWideStateIsPerSession) {
  platform::Session a, b;
  a.state<Counter>().value = 7;
  EXPECT_EQ(a.state<Counter>().value, 7);
  EXPECT_EQ(b.state<Counter>().value, 0) << "a second session saw the first one's state";
  b.state<Counter>().value = 3;
  EXPECT_EQ(a.state<Counter>().value, 7);
}

TEST(Session, ThreadsOfASessionShareItsStateAndClipboard) {
  platform::Session s;
  s.state<Counter>().value = 1;
  std::thread t = platform::start_session_thread(s, [] {
    auto* cur = platform::Session::current();
    ASSERT_NE(cur, nullptr);
    cur->state<Counter>().value += 1;
    cur->set_clipboard("desde el hilo");
  });
  t.join();
  EXPECT_EQ(s.state<Counter>().value, 2);
  EXPECT_EQ(s.clipboard(), "desde el hilo");
}

TEST(Session, OnlyOneThreadWorksAtATimeAndWaitingReleasesTheLock) {
  platform::Session s;
  std::atomic<int> inside{0}, overlap{0};
  auto work = [&] {
    for (int i = 0; i < 200; ++i) {
      // A count above 1 means both threads are between this line and the decrement, which the
      // session's lock must prevent. The yield gives the other thread every chance to get in.
      if (++inside > 1) ++overlap;
      std::this_thread::yield();
      // Has to come before the wait: a thread still counted while it waits would make the other
      // one's turn look like an overlap.
      --inside;
      platform::UserWait wait;  // the other thread may work while this one waits for the user
      std::this_thread::yield();
    }
  };
  std::thread t1 = platform::start_session_thread(s, work);
  std::thread t2 = platform::start_session_thread(s, work);
  t1.join();
  t2.join();
  EXPECT_EQ(overlap.load(), 0);
}

platform::db::Table small_table() {
  platform::db::Table t;
  t.code = "TST";
  t.columns = {{"CODIGO", platform::db::Type::Text, 5}, {"VALOR", platform::db::Type::Real, 0}};
  t.keys = {{"TSTLLAVE", {"CODIGO"}, true, true}};
  return t;
}

TEST(ThreadState, RecordBuffersAndRequestsArePerThreadAndSharedByCallees) {
  // Static, so the lambda below can use it without capturing it.
  static const platform::db::Table t = small_table();
  platform::db::buffer(t).set("CODIGO", "A1");
  platform::GlobalRequest() = platform::kChangeRecord;
  // A callee on the same thread sees the caller's buffer: it is the same object.
  auto callee = [] { return std::string(platform::db::buffer(t).text("CODIGO")); };
  EXPECT_EQ(callee(), "A1");
  EXPECT_EQ(&platform::db::file(t).record(), &platform::db::buffer(t));

  // Starting values that differ from the expected "" and 0, so a thread that stored nothing would
  // be noticed.
  std::string seen_code = "unset";
  int seen_request = -1;
  std::thread other([&] {
    seen_code = std::string(platform::db::buffer(t).text("CODIGO"));
    seen_request = platform::GlobalRequest();
    // Written after both readings; the last check shows that it did not reach this thread's
    // buffer.
    platform::db::buffer(t).set("CODIGO", "B2");
  });
  other.join();
  EXPECT_EQ(seen_code, "") << "a new thread must start with a cleared buffer";
  EXPECT_EQ(seen_request, 0);
  EXPECT_EQ(platform::db::buffer(t).text("CODIGO"), "A1");
}

TEST(Stamps, TenThousandInATightLoopAreDistinctWithoutWaitingForTheClock) {
  // A frozen clock: every number after the first runs ahead of it instead of waiting.
  int clock_reads = 0;
  // The clock gives a day number and hundredths of a second since midnight: 4500000 is 12:30. A
  // stamp is the two written one after the other, and the 10000 numbers run from 4500000 to
  // 4509999, all of one length, so the first in text order is also the first given.
  platform::db::StampGenerator g([&] {
    ++clock_reads;
    return platform::db::Stamp{46000, 4500000};
  });
  std::set<std::string> seen;
  for (int i = 0; i < 10000; ++i) seen.insert(g.next());
  EXPECT_EQ(seen.size(), 10000u);
  EXPECT_EQ(clock_reads, 10000) << "the generator read the clock more than once a number";
  EXPECT_EQ(*seen.begin(), "460004500000");
}

TEST(Stamps, RunningPastMidnightMovesToTheNextDay) {
  // 8639999 is the last hundredth of a day of 8640000. The next stamp is day 46001 with 0, written
  // "460010" because the second part is not padded.
  platform::db::StampGenerator g([] { return platform::db::Stamp{46000, 8639999}; });
  EXPECT_EQ(g.next(), "460008639999");
  EXPECT_EQ(g.next(), "460010");
  EXPECT_EQ(g.next(), "460011");
}

TEST(Stamps, TheProcessGeneratorFollowsTheClock) {
  std::string a = platform::db::next_stamp(), b = platform::db::next_stamp();
  EXPECT_NE(a, b);
  EXPECT_EQ(a.substr(0, 5), std::to_string(platform::text::today()));
}

// halt is a plain function pointer, so the cases can only use lambdas that capture nothing.
struct RejectedCase {
  const char* name;
  void (*halt)();
  const char* message;
  const char* clipboard;
};

TEST(RejectedStatement, EachFormOfTheHaltMessage) {
  // The forms differ in where the statement stands in the message. Trailing blanks of the
  // statement are dropped, and the form without a statement leaves the clipboard at "antes".
  const RejectedCase cases[] = {
      {"standard",
       [] { platform::db::halt_rejected("Error en la sentencia", "DELETE FROM HEVE WHERE X = ?  ", "no such column: X"); },
       "Error en la sentencia DELETE FROM HEVE WHERE X = ? no such column: X",
       "DELETE FROM HEVE WHERE X = ?"},
      {"with table",
       [] { platform::db::halt_rejected_table("Error en la sentencia", "HEV", "SELECT 1", "fallo"); },
       "Error en la sentencia HEV fallo SELECT 1", "SELECT 1"},
      {"without statement",
       [] { platform::db::halt_rejected_without_statement("Error en la sentencia", "fallo"); },
       "Error en la sentencia fallo", "antes"},
      {"source first",
       [] { platform::db::halt_rejected_source_first("Error en la sentencia", "SELECT 2", "fallo"); },
       "Error en la sentencia fallo SELECT 2", "SELECT 2"},
  };
  for (const auto& c : cases) {
    platform::Session s;
    // Makes s the current session of this thread, which the halt functions act on without being
    // given it. Each case gets a fresh one, as a halt stays in force.
    platform::SessionScope scope(s);
    s.set_clipboard("antes");
    try {
      c.halt();
      ADD_FAILURE() << c.name << ": no halt";
    } catch (const platform::Halt& h) {
      EXPECT_EQ(std::string(h.what()), c.message) << c.name;
    }
    EXPECT_TRUE(s.halted()) << c.name;
    EXPECT_EQ(s.halt_message(), c.message) << c.name;
    EXPECT_EQ(s.clipboard(), c.clipboard) << c.name;
  }
}

TEST(RejectedStatement, AHaltedSessionStartsNoMoreWork) {
  platform::Session s;
  bool ran = false;
  // Joined before the next thread is started, so the session is certain to be halted by then.
  platform::start_session_thread(s, [] { platform::Session::current()->halt("parada"); }).join();
  platform::start_session_thread(s, [&] { ran = true; }).join();
  EXPECT_TRUE(s.halted());
  EXPECT_FALSE(ran);
}

}  // namespace
