// How many sessions and windows the server takes, and the end of a user's sessions when the
// user's access changes.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <regex>
#include <thread>

#include "host/web/session_registry.h"
#include "platform/db/database.h"
#include "tests/host/web/test_window.h"
#include "tests/host/web/web_fixture.h"

namespace qxtest::web {
namespace {

using nlohmann::json;

// The test window on a thread that counts its own end.
std::atomic<int> g_unwound{0};
// The destructor counts both a plain return and an exception that unwinds the thread's stack, so a
// window cut short is counted like one that was closed.
struct Unwound {
  ~Unwound() { ++g_unwound; }
};
void run_guarded_window() {
  // Declared before the call, so it is destroyed only after the window procedure has been left.
  Unwound u;
  run_test_window();
}
constexpr const char* kGuarded = "QXEV:GUARDADA";

class WebSessionLimitsTest : public WebServerTest {
 protected:
  // Leaves the server unstarted: each test first sets its limits in config and then calls
  // start_server().
  void SetUp() override {
    register_test_window();
    suite::ProcedureRegistry::instance().add(
        {kGuarded, suite::EntryKind::Procedure, reinterpret_cast<void*>(&run_guarded_window)});
    // Passwords follow from the name, "clave-de-ANA" for ANA, and as() builds the same string to
    // log in.
    for (const char* u : {"ANA", "BEA", "CARLOS", "DORA"}) add_user(u, "clave-de-" + std::string(u));
  }
  void TearDown() override {
    // The base fixture is torn down first, so the procedures stay registered until it has
    // finished.
    WebServerTest::TearDown();
    suite::ProcedureRegistry::instance().remove(kTestProcedure);
    suite::ProcedureRegistry::instance().remove(kGuarded);
  }
  Login as(const std::string& user) { return login(user, "clave-de-" + user); }
  HttpResponse start(const Login& l) {
    return client.post("/api/start", R"({"procedure":"Prueba"})", l.with_csrf());
  }
};

TEST_F(WebSessionLimitsTest, ASessionOpensOnlySoManyWindows) {
  config.limits.max_windows_per_session = 2;
  start_server();
  Login ana = as("ANA"), bea = as("BEA");
  ASSERT_EQ(start(ana).status, 202);
  ASSERT_EQ(start(ana).status, 202);
  // Two windows fill the limit of 2, so this third start is answered 409 where the others got 202.
  HttpResponse third = start(ana);
  EXPECT_EQ(third.status, 409);
  EXPECT_EQ(third.json()["error"], "too_many_windows");
  EXPECT_EQ(third.json()["message"],
            "Tiene ya 2 ventanas abiertas en esta sesión. Cierre alguna antes de abrir Prueba.");
  EXPECT_NE(log_text().find("ventana Prueba de ANA rechazada"), std::string::npos) << log_text();
  EXPECT_EQ(start(bea).status, 202) << "another session has windows of its own";

  // A window closed makes room for another.
  HttpResponse closed = client.post("/api/event", R"({"kind":"close","stack":1})", ana.with_csrf());
  ASSERT_EQ(closed.status, 200) << closed.body;
  // Of ANA's two stacks one is left, which puts her under the limit again.
  ASSERT_EQ(closed.json()["view"]["stacks"].size(), 1u);
  EXPECT_EQ(start(ana).status, 202);
}

TEST_F(WebSessionLimitsTest, AUserHoldsOnlySoManySessions) {
  config.limits.max_sessions_per_user = 2;
  start_server();
  Login first = as("ANA"), second = as("ANA");
  ASSERT_EQ(first.response.status, 200);
  ASSERT_EQ(second.response.status, 200);
  Login third = as("ANA");
  EXPECT_EQ(third.response.status, 409);
  EXPECT_EQ(third.response.json()["error"], "too_many_user_sessions");
  EXPECT_EQ(third.response.json()["message"],
            "El usuario ANA tiene ya 2 sesiones abiertas. Cierre alguna antes de entrar de nuevo.");
  // A refused login hands out no token, so the client has nothing to go on with.
  EXPECT_EQ(third.token, "") << "no session was made";
  EXPECT_EQ(as("BEA").response.status, 200) << "another user is not counted with ANA";

  // A login from a browser that holds one of the sessions replaces it, so it is not refused.
  Login again = login("ANA", "clave-de-ANA", first.cookie());
  EXPECT_EQ(again.response.status, 200);
  // The cookie of the replaced session no longer works. ANA still holds two sessions, second and
  // again, so the limit is kept.
  EXPECT_EQ(client.get("/api/session", first.cookie()).status, 401);

  // Ending second leaves only again, and the next login is ANA's second session, within the limit.
  ASSERT_EQ(client.post("/api/logout", "{}", second.with_csrf()).status, 200);
  EXPECT_EQ(as("ANA").response.status, 200) << "a logout makes room";
}

TEST_F(WebSessionLimitsTest, TheServerHoldsOnlySoManySessions) {
  config.limits.max_sessions = 3;
  start_server();
  Login ana = as("ANA");
  ASSERT_EQ(as("BEA").response.status, 200);
  ASSERT_EQ(as("CARLOS").response.status, 200);
  // The three sessions belong to three different users, so it is the server's total that refuses
  // DORA and not the limit per user. This answer is 429 with a Retry-After header, where the
  // user's own limit gives 409.
  Login dora = as("DORA");
  EXPECT_EQ(dora.response.status, 429);
  EXPECT_EQ(dora.response.json()["error"], "too_many_sessions");
  EXPECT_EQ(dora.response.json()["message"],
            "El servidor atiende ya el máximo de 3 sesiones. Inténtelo más tarde.");
  EXPECT_EQ(dora.response.header("retry-after"), "60");
  // The refused login did not add to the count.
  EXPECT_EQ(server->app().sessions(), 3u);

  ASSERT_EQ(client.post("/api/logout", "{}", ana.with_csrf()).status, 200);
  EXPECT_EQ(as("DORA").response.status, 200);
}

// Changes ANA's access as a command or an administrator would.
struct Change {
  // Also becomes the last part of the test's name, where GoogleTest accepts only letters, digits
  // and underscores.
  const char* what;
  std::function<void(platform::db::Database&)> apply;
};

class WebRevocationTest : public WebSessionLimitsTest,
                          public ::testing::WithParamInterface<Change> {};

TEST_P(WebRevocationTest, ASessionEndsWithItsThreadsWhenItsUsersAccessChanges) {
  // Done before ANA logs in, so her sessions start with this access and only the change under test
  // can end them. It also gives the "not_admin" case something to take away.
  ASSERT_TRUE(suite::set_admin("ANA", true));
  start_server();
  // ANA has one session with a window and one without, and both must end; BEA's is the control
  // that must survive.
  Login one = as("ANA"), two = as("ANA"), bea = as("BEA");
  ASSERT_EQ(client.post("/api/start", R"({"procedure":"Guardada"})", one.with_csrf()).status, 202);
  // The counter is shared by all the cases in the program, so the test compares with its value now
  // and not with zero.
  int unwound = g_unwound.load();

  GetParam().apply(*tdb.shared());
  server->app().revoke_changed();  // what the server does every second

  for (const Login* l : {&one, &two}) {
    HttpResponse r = client.get("/api/session", l->cookie());
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.json()["error"], "session_revoked") << r.body;
  }
  EXPECT_EQ(client.get("/api/session", bea.cookie()).status, 200) << "BEA's access did not change";
  // The open window's thread ends too, off the thread that noticed.
  for (int i = 0; i < 500 && g_unwound.load() == unwound; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The loop above waits up to 500 times 10 ms, about 5 s, and stops as soon as the counter moves.
  // Just one thread was started, so it must have grown by exactly one.
  EXPECT_EQ(g_unwound.load(), unwound + 1) << "the window's thread ended";
  EXPECT_NE(log_text().find("sesion de ANA terminada"), std::string::npos) << log_text();
  // Three sessions were open and ANA's two are gone, which leaves BEA's.
  EXPECT_EQ(server->app().sessions(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, WebRevocationTest,
    ::testing::Values(
        Change{"password", [](platform::db::Database&) { suite::set_password("ANA", "otra"); }},
        Change{"disabled", [](platform::db::Database&) { suite::set_active("ANA", false); }},
        Change{"not_admin", [](platform::db::Database&) { suite::set_admin("ANA", false); }},
        Change{"by_command",
               [](platform::db::Database& db) {
                 // Two are the sessions ANA opened in the test; BEA's is not counted.
                 EXPECT_EQ(host::web::end_listed_sessions(db, "ANA"), 2)
                     << "the command hears how many it ends";
               }}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(WebSessionLimitsTest, EachRequestIsLoggedWithItsAnswerAndItsUser) {
  start_server();
  Login ana = as("ANA");
  // Three requests for three kinds of log line: one accepted, one refused with 403 though its
  // session is valid, and one with no session at all. The log is read once, after the last answer.
  client.get("/api/menu", ana.cookie());
  client.post("/api/start", R"({"procedure":"Prueba"})", ana.cookie());  // no CSRF token
  client.get("/api/nada");
  std::string log = log_text();
  // Each fragment ends in the blank after the status, so the status is matched whole and the time
  // taken can follow it.
  for (const char* line : {"POST /api/login 200 ", "GET /api/menu 200 ", "POST /api/start 403 ",
                           "GET /api/nada 401 "})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  EXPECT_NE(log.find(" ms 127.0.0.1 ANA\n"), std::string::npos) << "the session's user" << log;
  // The line must end right after the address, which proves that no user name was written there.
  EXPECT_TRUE(std::regex_search(log, std::regex(R"(\nGET /api/nada 401 \d+ ms 127\.0\.0\.1\n)")))
      << "no user without a session\n"
      << log;
}

TEST_F(WebSessionLimitsTest, NothingChangedEndsNoSession) {
  start_server();
  Login ana = as("ANA");
  // Another user's change ends nothing of ANA's.
  ASSERT_TRUE(suite::set_active("BEA", false));
  // The result is the number of sessions ended. BEA's access did change, but she has no session to
  // end.
  EXPECT_EQ(server->app().revoke_changed(), 0u);
  EXPECT_EQ(client.get("/api/session", ana.cookie()).status, 200);
  // With no session listed for BEA, the command's count is 0 and not an error.
  EXPECT_EQ(host::web::end_listed_sessions(*tdb.shared(), "BEA"), 0);
}

}  // namespace
}  // namespace qxtest::web
