// Every route but login and the page's assets refuses a request without a live session, and
// every response carries the security headers.
#include <gtest/gtest.h>

#include <regex>

#include "tests/host/web/web_fixture.h"

namespace qxtest::web {
namespace {

// Adds one user with a known password and starts the server, so a test can choose between calling
// with Ana's session and without one.
class WebAccessTest : public WebServerTest {
 protected:
  void SetUp() override {
    add_user("ANA", "clave-de-ana");
    start_server();
  }
};

struct Call {
  const char* method;
  const char* path;
};

// Every route of the API, paths that do not exist, and known paths with the wrong method.
const Call kSessionRoutes[] = {
    {"GET", "/api/session"},  {"GET", "/api/menu"},       {"POST", "/api/logout"},
    {"POST", "/api/start"},   {"GET", "/api/nothing"},    {"POST", "/api/nothing"},
    {"GET", "/api/logout"},   {"DELETE", "/api/menu"},    {"PUT", "/api/start"},
    {"GET", "/api/windows"},  {"POST", "/api/event"},     {"GET", "/api/wait"},
    {"POST", "/api/files"},   {"GET", "/api/document/x"}, {"GET", "/api/document/"},
    {"POST", "/api/windows"},
};

// Sends a JSON body with its content type on everything but GET, so a refusal cannot be put down
// to a missing or malformed body.
HttpResponse call(const HttpClient& client, const Call& c, const Headers& headers) {
  std::string body = R"({"procedure":"BrwFTE"})";
  Headers h = headers;
  if (std::string(c.method) != "GET") h.push_back("Content-Type: application/json");
  return client.send(c.method, c.path, std::string(c.method) == "GET" ? nullptr : &body, h);
}

// Unknown paths and wrong methods must answer 401 as well, not 404 or 405: without a session a
// caller cannot learn which routes exist.
TEST_F(WebAccessTest, EveryRouteRefusesARequestWithoutASession) {
  for (const auto& c : kSessionRoutes) {
    HttpResponse r = call(client, c, {});
    EXPECT_EQ(r.status, 401) << c.method << " " << c.path;
    EXPECT_EQ(r.json()["error"], "unauthenticated") << c.method << " " << c.path;
    EXPECT_EQ(r.header("content-type"), "application/json; charset=utf-8") << c.path;
  }
}

TEST_F(WebAccessTest, EveryRouteRefusesAForgedOrDeadToken) {
  Login ana = login("ANA", "clave-de-ana");
  ASSERT_EQ(ana.response.status, 200);
  std::string forged = ana.token;
  // Changes one character to another that is sure to differ: A becomes B, and anything else
  // becomes A. The token keeps its length.
  forged[5] = forged[5] == 'A' ? 'B' : 'A';
  const std::string tokens[] = {
      forged,                // well formed, never handed out
      ana.token.substr(1),   // malformed
      std::string(43, '-'),  // well formed, all the same
      "",                    // empty
  };
  for (const auto& t : tokens)
    for (const auto& c : kSessionRoutes) {
      // Sends Ana's real CSRF token, so the session cookie is the only thing wrong with the
      // request.
      HttpResponse r = call(client, c, {"Cookie: qxev_session=" + t, "X-CSRF-Token: " + ana.csrf});
      EXPECT_EQ(r.status, 401) << c.method << " " << c.path << " token " << t;
    }
  // The real token still works: the refusals did not end its session.
  EXPECT_EQ(client.get("/api/session", ana.cookie()).status, 200);
}

// The counterpart of the 401 checks: with a session, /api/nothing answers 404 and a GET of
// /api/logout answers 405.
TEST_F(WebAccessTest, WithASessionUnknownPathsAndWrongMethodsAreTold) {
  Login ana = login("ANA", "clave-de-ana");
  EXPECT_EQ(client.get("/api/nothing", ana.cookie()).status, 404);
  EXPECT_EQ(client.get("/api/logout", ana.cookie()).status, 405);
  EXPECT_EQ(client.get("/api/menu", ana.cookie()).status, 200);
}

TEST_F(WebAccessTest, LoginAndThePageNeedNoSession) {
  HttpResponse page = client.get("/");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.header("content-type"), "text/html; charset=utf-8");
  EXPECT_NE(page.body.find("/assets/app.js"), std::string::npos);
  for (const char* asset : {"/assets/app.js", "/assets/api.js", "/assets/login.js",
                            "/assets/menu.js", "/assets/dom.js", "/assets/style.css"}) {
    HttpResponse r = client.get(asset);
    EXPECT_EQ(r.status, 200) << asset;
    EXPECT_FALSE(r.body.empty()) << asset;
  }
  EXPECT_EQ(client.get("/assets/app.js").header("content-type"), "text/javascript; charset=utf-8");
  EXPECT_EQ(client.get("/assets/nothing.js").status, 404);
  // A path that climbs out of the assets is answered like an asset that does not exist.
  EXPECT_EQ(client.get("/assets/../server.cpp").status, 404);
  EXPECT_EQ(client.post("/", "{}").status, 405);
  // A wrong login is refused on its own terms, not for want of a session.
  EXPECT_EQ(login("ANA", "otra").response.status, 401);
}

TEST_F(WebAccessTest, AnAssetIsRevalidatedByItsTag) {
  HttpResponse first = client.get("/assets/style.css");
  // Without a tag the next request would prove nothing, so the test stops here.
  ASSERT_FALSE(first.header("etag").empty());
  HttpResponse again = client.get("/assets/style.css", {"If-None-Match: " + first.header("etag")});
  // A matching tag gets 304 and no body; a different one, as in the last check, gets the file
  // again with 200.
  EXPECT_EQ(again.status, 304);
  EXPECT_TRUE(again.body.empty());
  EXPECT_EQ(client.get("/assets/style.css", {"If-None-Match: \"otro\""}).status, 200);
}

TEST_F(WebAccessTest, EveryResponseCarriesTheSecurityHeaders) {
  Login ana = login("ANA", "clave-de-ana");
  // 204,800 bytes, meant to be over what the login accepts as a body.
  std::string big(200 * 1024, 'x');
  struct Case {
    const char* what;
    HttpResponse response;
    const char* cache;
  };
  // The requests go out while this table is being filled, from top to bottom, and the loop only
  // looks at the answers. The menu is asked for after a failed login as the same user, with the
  // session opened earlier. "csrf refused" sends the cookie without the CSRF token. The page and
  // existing assets may be stored but must be revalidated (no-cache); the rest, a missing asset
  // included, must not be stored.
  const Case cases[] = {
      {"page", client.get("/"), "no-cache"},
      {"asset", client.get("/assets/menu.js"), "no-cache"},
      {"missing asset", client.get("/assets/x.css"), "no-store"},
      {"no session", client.get("/api/menu"), "no-store"},
      {"failed login", login("ANA", "mala").response, "no-store"},
      {"login", ana.response, "no-store"},
      {"menu", client.get("/api/menu", ana.cookie()), "no-store"},
      {"csrf refused", client.post("/api/start", "{}", ana.cookie()), "no-store"},
      {"not json", client.post("/api/login", "user=a", {"Content-Type: text/plain"}), "no-store"},
      {"too large", client.post("/api/login", big), "no-store"},
  };
  for (const auto& c : cases) {
    const HttpResponse& r = c.response;
    // A status of 0 is no HTTP answer, so there would be no headers to check.
    ASSERT_NE(r.status, 0) << c.what;
    std::string csp = r.header("content-security-policy");
    // The directives are searched for one by one, so the policy can hold others in any order.
    EXPECT_NE(csp.find("default-src 'none'"), std::string::npos) << c.what;
    EXPECT_NE(csp.find("script-src 'self'"), std::string::npos) << c.what;
    EXPECT_NE(csp.find("frame-ancestors 'none'"), std::string::npos) << c.what;
    EXPECT_EQ(csp.find("unsafe-inline"), std::string::npos) << c.what;
    EXPECT_EQ(r.header("x-content-type-options"), "nosniff") << c.what;
    EXPECT_EQ(r.header("x-frame-options"), "DENY") << c.what;
    EXPECT_EQ(r.header("referrer-policy"), "no-referrer") << c.what;
    EXPECT_EQ(r.header("cache-control"), c.cache) << c.what;
  }
}

// The policy checked above does not allow inline code, so a browser would ignore an inline script
// or style in the page.
TEST_F(WebAccessTest, ThePageHasNoInlineScriptOrStyle) {
  std::string page = client.get("/").body;
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_EQ(page.find("style="), std::string::npos);
  EXPECT_EQ(page.find("<style"), std::string::npos);
  // Looks for a space, "on", lower-case letters and an equals sign. The space is needed so that
  // words that merely contain "on" do not match.
  EXPECT_FALSE(std::regex_search(page, std::regex(R"(\son[a-z]+\s*=)")));  // no onclick=
}

}  // namespace
}  // namespace qxtest::web
