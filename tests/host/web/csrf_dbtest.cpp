// Every POST of a session needs the session's CSRF token in X-CSRF-Token.
#include <gtest/gtest.h>

#include "suite/modules/registry.h"
#include "tests/host/web/web_fixture.h"

namespace qxtest::web {
namespace {

// Checks that a POST takes effect only with the token its own session got at login, and that a GET
// does without one. The fixture registers a procedure that merely counts its runs, adds two users
// and then starts the server. The counter is shared by the whole process, so the test compares it
// with a value taken beforehand.
std::atomic<int> g_runs{0};
void count_run() { ++g_runs; }

class WebCsrfTest : public WebServerTest {
 protected:
  void SetUp() override {
    suite::ProcedureRegistry::instance().add(
        {"QXEV:WEBCUENTA", suite::EntryKind::Procedure, reinterpret_cast<void*>(&count_run)});
    add_user("ANA", "clave-de-ana");
    add_user("LUIS", "clave-de-luis");
    start_server();
  }
  void TearDown() override {
    WebServerTest::TearDown();
    suite::ProcedureRegistry::instance().remove("QXEV:WEBCUENTA");
  }
};

TEST_F(WebCsrfTest, APostWithoutTheSessionsTokenIsRefusedAndDoesNothing) {
  Login ana = login("ANA", "clave-de-ana");
  Login luis = login("LUIS", "clave-de-luis");
  std::string wrong = ana.csrf;
  // Picks a replacement that surely differs from the first character, keeping the length the same.
  wrong[0] = wrong[0] == 'x' ? 'y' : 'x';
  // Each case sends ana's valid cookie, so a 403 is owed to the token and not to a missing login.
  // The shorter and longer ones would expose a comparison of only part of the token.
  const std::pair<const char*, Headers> cases[] = {
      {"missing", ana.cookie()},
      {"empty", {ana.cookie()[0], "X-CSRF-Token:  "}},
      {"one character changed", {ana.cookie()[0], "X-CSRF-Token: " + wrong}},
      {"shorter", {ana.cookie()[0], "X-CSRF-Token: " + ana.csrf.substr(1)}},
      {"longer", {ana.cookie()[0], "X-CSRF-Token: " + ana.csrf + "A"}},
      {"another session's", {ana.cookie()[0], "X-CSRF-Token: " + luis.csrf}},
      {"the session token itself", {ana.cookie()[0], "X-CSRF-Token: " + ana.token}},
  };
  int runs = g_runs.load();
  for (const auto& [what, headers] : cases) {
    HttpResponse start = client.post("/api/start", R"({"procedure":"WebCuenta"})", headers);
    EXPECT_EQ(start.status, 403) << what;
    EXPECT_EQ(start.json()["error"], "csrf") << what;
    EXPECT_EQ(client.post("/api/logout", "{}", headers).status, 403) << what;
  }
  EXPECT_EQ(g_runs.load(), runs) << "no refused start ran the procedure";
  EXPECT_EQ(client.get("/api/session", ana.cookie()).status, 200) << "no refused logout ended it";

  // With its own token the same requests go through.
  EXPECT_EQ(client.post("/api/start", R"({"procedure":"WebCuenta"})", ana.with_csrf()).status, 202);
  // A 202 does not promise that the procedure has run, so the count is read only after this
  // logout.
  EXPECT_EQ(client.post("/api/logout", "{}", ana.with_csrf()).status, 200);
  EXPECT_EQ(g_runs.load(), runs + 1) << "the logout waited for the procedure's thread";
}

TEST_F(WebCsrfTest, AGetNeedsNoTokenAndChangesNothing) {
  Login ana = login("ANA", "clave-de-ana");
  EXPECT_EQ(client.get("/api/menu", ana.cookie()).status, 200);
  EXPECT_EQ(client.get("/api/session", ana.cookie()).status, 200);
}

}  // namespace
}  // namespace qxtest::web
