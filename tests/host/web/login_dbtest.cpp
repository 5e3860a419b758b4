// Login, the session cookie, its rotation and logout.
#include <gtest/gtest.h>

#include "platform/session/session.h"
#include "suite/modules/registry.h"
#include "tests/host/web/web_fixture.h"

namespace qxtest::web {
namespace {

// Drives login, the session cookie and logout over HTTP against a server started for each test,
// and checks the answers, the server's session count and its log. SetUp creates the accounts
// before the server starts: an ordinary user, an administrator, an inactive user and one with a
// blank password. Each test gets a Login from login(), holding the response, the cookie token and
// the csrf value, and passes its cookie() or with_csrf() to later requests. Reads go with the
// cookie alone, logout and start with with_csrf().
class WebLoginTest : public WebServerTest {
 protected:
  void SetUp() override {
    add_user("ANA", "clave de Ana ñ", false, true, "Ana Núñez");
    add_user("JEFE", "clave-del-jefe", true);
    add_user("BAJA", "clave-de-baja", false, false);
    ASSERT_TRUE(suite::add_user({"SINCLAVE", "", "", false, true, ""}));
    start_server();
  }
};

TEST_F(WebLoginTest, ALoginGivesAnHttpOnlyStrictCookieAndTheSession) {
  // The name is typed in lower case and comes back as ANA: names match without regard to case,
  // while passwords do not.
  Login ana = login("ana", "clave de Ana ñ");
  ASSERT_EQ(ana.response.status, 200);
  std::string cookie = ana.response.header("set-cookie");
  // 256 bits at 6 bits a character take 42.67, so 43 characters without padding.
  EXPECT_EQ(ana.token.size(), 43u) << cookie;  // 32 bytes in base64url
  EXPECT_NE(cookie.find("; HttpOnly"), std::string::npos) << cookie;
  EXPECT_NE(cookie.find("; SameSite=Strict"), std::string::npos) << cookie;
  EXPECT_NE(cookie.find("; Path=/"), std::string::npos) << cookie;
  EXPECT_EQ(cookie.find("Secure"), std::string::npos) << "plain HTTP: " << cookie;
  EXPECT_EQ(cookie.find("Max-Age"), std::string::npos) << cookie;
  auto j = ana.response.json();
  EXPECT_EQ(j["user"], "ANA");
  EXPECT_EQ(j["name"], "Ana Núñez");
  EXPECT_EQ(j["admin"], false);
  EXPECT_EQ(ana.csrf.size(), 43u);
  // The csrf value travels in JSON that page scripts can read; if it equalled the token, HttpOnly
  // would hide nothing.
  EXPECT_NE(ana.csrf, ana.token);

  HttpResponse s = client.get("/api/session", ana.cookie());
  ASSERT_EQ(s.status, 200);
  EXPECT_EQ(s.json()["user"], "ANA");
  EXPECT_EQ(s.json()["csrf"], ana.csrf);
  EXPECT_EQ(login("jefe", "clave-del-jefe").response.json()["admin"], true);
}

TEST_F(WebLoginTest, WrongInactiveUnknownOrPasswordlessLoginsAreRefusedAlike) {
  const std::pair<const char*, const char*> cases[] = {
      {"ANA", "clave de ana ñ"},  // case matters in a password
      {"ANA", ""},
      {"BAJA", "clave-de-baja"},  // inactive
      {"NADIE", "clave de Ana ñ"},
      {"SINCLAVE", ""},
      {"", ""},
  };
  for (const auto& [user, password] : cases) {
    Login l = login(user, password);
    // Status and message are the same for each case, so the answer does not tell whether the name
    // exists, is inactive or has no password.
    EXPECT_EQ(l.response.status, 401) << user;
    EXPECT_EQ(l.response.json()["message"], "Usuario o contraseña incorrectos.") << user;
    EXPECT_FALSE(l.response.has("set-cookie")) << user;
  }
  EXPECT_EQ(server->app().sessions(), 0u);
}

TEST_F(WebLoginTest, MalformedLoginsAreRefused) {
  struct Case {
    const char* what;
    std::string body;
    Headers headers;
    long status;
  };
  // The content type is judged before the body: two of the 415 cases carry Ana's right password,
  // and the form body gets 415 rather than 400.
  const Case cases[] = {
      {"not JSON", "user=ANA&password=x", {"Content-Type: application/x-www-form-urlencoded"}, 415},
      {"text", R"({"user":"ANA","password":"clave de Ana ñ"})", {"Content-Type: text/plain"}, 415},
      {"no type", R"({"user":"ANA","password":"clave de Ana ñ"})", {"Content-Type:"}, 415},
      {"broken JSON", R"({"user":"ANA",)", {}, 400},
      {"array", R"(["ANA","clave de Ana ñ"])", {}, 400},
      {"number password", R"({"user":"ANA","password":5})", {}, 400},
      {"no password", R"({"user":"ANA"})", {}, 400},
      {"huge user", R"({"user":")" + std::string(200, 'A') + R"(","password":"x"})", {}, 400},
  };
  for (const auto& c : cases) {
    HttpResponse r = client.post("/api/login", c.body, c.headers);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_FALSE(r.has("set-cookie")) << c.what;
  }
  // JSON with a charset is JSON.
  EXPECT_EQ(client
                .post("/api/login", R"({"user":"ANA","password":"clave de Ana ñ"})",
                      {"Content-Type: application/json; charset=utf-8"})
                .status,
            200);
}

TEST_F(WebLoginTest, EachLoginGetsANewTokenAndEndsTheBrowsersOldSession) {
  Login first = login("ANA", "clave de Ana ñ");
  ASSERT_EQ(first.response.status, 200);
  // Sending the first cookie along makes this a second login from the same browser, so the session
  // is replaced and the count below stays at 1.
  Login second = login("ANA", "clave de Ana ñ", first.cookie());
  ASSERT_EQ(second.response.status, 200);
  EXPECT_NE(second.token, first.token);
  EXPECT_NE(second.csrf, first.csrf);
  EXPECT_EQ(client.get("/api/session", first.cookie()).status, 401) << "the old token is dead";
  EXPECT_EQ(client.post("/api/logout", "{}", first.with_csrf()).status, 401);
  EXPECT_EQ(client.get("/api/session", second.cookie()).status, 200);
  EXPECT_EQ(server->app().sessions(), 1u);

  // A login from another browser (no cookie) leaves the first browser's session alone.
  Login elsewhere = login("ANA", "clave de Ana ñ");
  EXPECT_EQ(client.get("/api/session", second.cookie()).status, 200);
  EXPECT_EQ(client.get("/api/session", elsewhere.cookie()).status, 200);
  EXPECT_EQ(server->app().sessions(), 2u);
}

// Left behind in a host session by a procedure; counts the host sessions that ended.
std::atomic<int> g_ended_sessions{0};
struct EndProbe {
  ~EndProbe() { ++g_ended_sessions; }
};
// Called for its side effect: the host session keeps the probe, whose destructor runs when that
// session is destroyed.
void touch_session() { platform::Session::current()->state<EndProbe>(); }

TEST_F(WebLoginTest, LogoutEndsTheSessionAndItsHostSession) {
  suite::ProcedureRegistry::instance().add(
      {"QXEV:WEBSONDA", suite::EntryKind::Procedure, reinterpret_cast<void*>(&touch_session)});
  Login ana = login("ANA", "clave de Ana ñ");
  ASSERT_EQ(client.post("/api/start", R"({"procedure":"WebSonda"})", ana.with_csrf()).status, 202);
  // The counter is never reset, so the test compares the difference across the logout.
  int before = g_ended_sessions.load();

  HttpResponse out = client.post("/api/logout", "{}", ana.with_csrf());
  EXPECT_EQ(out.status, 200);
  std::string cookie = out.header("set-cookie");
  // An empty value with Max-Age=0 makes the browser drop the cookie at once.
  EXPECT_EQ(cookie_value(cookie, "qxev_session"), "") << cookie;
  EXPECT_NE(cookie.find("Max-Age=0"), std::string::npos) << cookie;
  EXPECT_EQ(g_ended_sessions.load(), before + 1) << "the host session ended with the logout";
  EXPECT_EQ(server->app().sessions(), 0u);
  EXPECT_EQ(client.get("/api/session", ana.cookie()).status, 401);
  EXPECT_EQ(client.post("/api/logout", "{}", ana.with_csrf()).status, 401);
  suite::ProcedureRegistry::instance().remove("QXEV:WEBSONDA");
}

TEST_F(WebLoginTest, NoPasswordOrTokenReachesTheLog) {
  Login ana = login("ANA", "clave de Ana ñ");
  login("ANA", "una clave equivocada");
  login("X\n2026-01-01 qxev serve: sesion iniciada: JEFE", "x");  // a forged line
  client.post("/api/logout", "{}", ana.with_csrf());
  {
    // The inner block gives up log_mutex before log_text() is called.
    std::lock_guard g(log_mutex);
    for (const auto& line : log_lines) EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  }
  std::string log = log_text();
  EXPECT_NE(log.find("inicio de sesión fallido: X 2026-01-01 QXEV SERVE"), std::string::npos)
      << "the line break became a blank: " << log;
  EXPECT_NE(log.find("sesión iniciada: ANA"), std::string::npos) << log;
  EXPECT_NE(log.find("inicio de sesión fallido: ANA"), std::string::npos) << log;
  // Fragments of the right and the wrong password are searched for, so a partly logged password
  // fails the test too.
  for (const std::string& secret :
       {std::string("clave de Ana"), std::string("equivocada"), ana.token, ana.csrf})
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

}  // namespace
}  // namespace qxtest::web
