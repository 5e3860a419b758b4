// Idle and absolute timeouts end a session and its host session.
#include <gtest/gtest.h>

#include <thread>

#include "platform/session/session.h"
#include "suite/modules/registry.h"
#include "tests/host/web/web_fixture.h"

namespace qxtest::web {
namespace {

using std::chrono::minutes;
using std::chrono::seconds;

// Logs in, moves the clock over the idle limit of 10 minutes or the absolute limit of 60, and
// checks that the web session is refused and that the host session behind it is gone. The proof of
// the latter is an EndProbe, which a procedure started through /api/start leaves in the session's
// state and whose destructor raises this counter. The counter lives as long as the process, so
// tests compare it with a value read beforehand, and it is atomic because the destructor may run
// on another thread.
std::atomic<int> g_ended{0};
struct EndProbe {
  ~EndProbe() { ++g_ended; }
};
// Called for its side effect: the result is dropped, and the probe stays in the current session
// until that session's state is destroyed.
void leave_probe() { platform::Session::current()->state<EndProbe>(); }

class WebTimeoutTest : public WebServerTest {
 protected:
  void SetUp() override {
    suite::ProcedureRegistry::instance().add(
        {"QXEV:WEBFIN", suite::EntryKind::Procedure, reinterpret_cast<void*>(&leave_probe)});
    add_user("ANA", "clave-de-ana");
    config.timeouts.idle = minutes(10);
    config.timeouts.absolute = minutes(60);
    start_server();
  }
  void TearDown() override {
    // The server stops first, so that the procedure is not taken away while it still serves
    // requests.
    WebServerTest::TearDown();
    suite::ProcedureRegistry::instance().remove("QXEV:WEBFIN");
  }
  Login logged_in_with_probe() {
    Login ana = login("ANA", "clave-de-ana");
    EXPECT_EQ(client.post("/api/start", R"({"procedure":"WebFin"})", ana.with_csrf()).status, 202);
    return ana;
  }
};

TEST_F(WebTimeoutTest, AnIdleSessionEndsAtTheIdleTimeout) {
  Login ana = logged_in_with_probe();
  int ended = g_ended.load();
  clock.advance(minutes(10) - seconds(1));
  EXPECT_EQ(client.get("/api/menu", ana.cookie()).status, 200) << "one second to spare";
  // Now 19 min 58 s after the login: this passes only if the request before restarted the idle
  // time. The next step, of exactly 10 minutes, shows that the limit itself already counts as
  // expired.
  clock.advance(minutes(10) - seconds(1));
  EXPECT_EQ(client.get("/api/menu", ana.cookie()).status, 200) << "the last request restarted it";
  clock.advance(minutes(10));
  HttpResponse late = client.get("/api/menu", ana.cookie());
  EXPECT_EQ(late.status, 401);
  EXPECT_EQ(late.json()["error"], "session_expired");
  // Its threads end off the thread that answered.
  for (int i = 0; i < 500 && g_ended.load() == ended; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The loop gives up after 500 waits of 10 ms, about 5 s, so a session that never ends fails here
  // instead of hanging the test.
  EXPECT_EQ(g_ended.load(), ended + 1) << "the host session ended";
  EXPECT_EQ(server->app().sessions(), 0u);
  EXPECT_EQ(client.get("/api/menu", ana.cookie()).json()["error"], "session_expired")
      << "asked again, the browser still hears why";
}

TEST_F(WebTimeoutTest, ASessionEndsAtTheAbsoluteTimeoutHoweverBusy) {
  Login ana = logged_in_with_probe();
  // Eleven steps of 5 minutes make 55. No gap reaches the idle limit of 10, so only the absolute
  // one can end the session at 60.
  for (int i = 0; i < 11; ++i) {
    clock.advance(minutes(5));
    ASSERT_EQ(client.get("/api/session", ana.cookie()).status, 200) << i;
  }
  clock.advance(minutes(5));  // 60 minutes since the login
  EXPECT_EQ(client.get("/api/session", ana.cookie()).status, 401);
  EXPECT_EQ(server->app().sessions(), 0u);
}

TEST_F(WebTimeoutTest, TheSweepEndsExpiredSessionsNobodyAsksFor) {
  Login ana = logged_in_with_probe();
  login("ANA", "clave-de-ana");  // a second browser
  int ended = g_ended.load();
  EXPECT_EQ(server->app().sweep(), 0u);
  clock.advance(minutes(10));
  EXPECT_EQ(server->app().sweep(), 2u);
  // Two sessions were swept but only the first holds a probe, hence one more. There is no waiting
  // loop here: the host session must have ended by the time sweep() returns.
  EXPECT_EQ(g_ended.load(), ended + 1) << "the probe's host session ended";
  EXPECT_EQ(server->app().sessions(), 0u);
  // The sweep came first, yet the browser hears that its session timed out.
  HttpResponse late = client.get("/api/session", ana.cookie());
  EXPECT_EQ(late.status, 401);
  EXPECT_EQ(late.json()["error"], "session_expired");
}

TEST_F(WebTimeoutTest, AFailedRouteCheckDoesNotKeepASessionAlive) {
  Login ana = login("ANA", "clave-de-ana");
  clock.advance(minutes(9));
  // Requests refused for their CSRF token or body are no activity of the user.
  EXPECT_EQ(client.post("/api/start", R"({"procedure":"WebFin"})", ana.cookie()).status, 403);
  // The first two headers are the valid cookie and CSRF token, so only the content type is left to
  // refuse.
  EXPECT_EQ(client
                .post("/api/start", "x",
                      {ana.with_csrf()[0], ana.with_csrf()[1], "Content-Type: text/plain"})
                .status,
            415);
  // 9 + 1 minutes reach the idle limit. Had either refused request counted as activity, the
  // session would be one minute idle and answer 200.
  clock.advance(minutes(1));
  EXPECT_EQ(client.get("/api/session", ana.cookie()).status, 401);
}

}  // namespace
}  // namespace qxtest::web
