// Whole requests as a client may send them, after the HTTP library has split them: any method,
// path, cookie, CSRF header, content type and body, with or without the cookie of a live
// session. Whatever comes, the answer is no server error, carries the security headers, is
// JSON where it says so, and gives nothing behind a session to a request without one.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "host/web/app.h"
#include "platform/db/database.h"
#include "platform/session/session.h"
#include "suite/dictionary/dictionary.h"
#include "suite/framework/users.h"
#include "tests/fuzz/check.h"

namespace {

namespace web = host::web;

constexpr const char* kUser = "FZQ7";
constexpr const char* kPassword = "clave de la prueba 9137";
constexpr const char* kRoutes[] = {"/api/login",  "/api/logout", "/api/session", "/api/menu",
                                   "/api/start",  "/api/windows", "/api/event",  "/api/wait",
                                   "/api/files",  "/api/document/", "/", "/assets/"};
constexpr const char* kMethods[] = {"GET", "POST", "HEAD", "PUT", "DELETE", "OPTIONS"};
constexpr const char* kTypes[] = {"application/json", "application/json; charset=utf-8",
                                  "APPLICATION/JSON", "text/plain", "application/jsonx"};

// One database, one user and one App for the whole run, with a session logged in from an
// address of its own, so that the fuzzed logins' throttling never locks it out.
struct World {
  std::shared_ptr<platform::db::Database> db;
  std::unique_ptr<platform::Session> setup;
  std::unique_ptr<platform::SessionScope> scope;
  std::unique_ptr<web::App> app;
  std::string token, csrf;

  World() {
    std::string dir = (std::filesystem::temp_directory_path() / "qxev-fuzz-XXXXXX").string();
    FUZZ_CHECK(::mkdtemp(dir.data()) != nullptr, "no temporary folder");
    db = std::make_shared<platform::db::Database>("sqlite3://db=" + dir + "/fuzz.db");
    setup = std::make_unique<platform::Session>(db, "fuzz");
    scope = std::make_unique<platform::SessionScope>(*setup);
    suite::migrate(*db);
    FUZZ_CHECK(suite::add_user({kUser, "Usuario de la prueba", "", false, true, ""}),
               "the user could not be added");
    FUZZ_CHECK(suite::set_password(kUser, kPassword), "the password could not be set");
    start();
  }

  // A new App (no sessions, no throttling) and a session on it.
  void start() {
    app.reset();
    const auto fixed = web::Clock::now();
    web::AppParts parts{db, {}, [fixed] { return fixed; }, [](const std::string& line) {
                          for (unsigned char ch : line)
                            FUZZ_CHECK(ch >= 0x20 && ch != 0x7f, "a log line holds a control "
                                                                 "character: %s",
                                       line.c_str());
                          FUZZ_CHECK(line.find(kPassword) == std::string::npos,
                                     "a log line holds the password: %s", line.c_str());
                        }};
    app = std::make_unique<web::App>(web::ServerConfig{}, std::move(parts));
    web::Request r;
    r.method = "POST";
    r.path = "/api/login";
    r.headers["content-type"] = "application/json";
    r.body = nlohmann::json{{"user", kUser}, {"password", kPassword}}.dump();
    r.client = "10.200.0.1";
    const web::Response answer = app->handle(r);
    FUZZ_CHECK(answer.status == 200, "the login answered %d: %s", answer.status,
               answer.body.c_str());
    const std::string prefix = app->cookie_name() + "=";
    token.clear();
    for (const auto& [name, value] : answer.headers)
      if (name == "Set-Cookie" && value.starts_with(prefix))
        token = value.substr(prefix.size(), value.find(';') - prefix.size());
    csrf = nlohmann::json::parse(answer.body).at("csrf").get<std::string>();
    FUZZ_CHECK(!token.empty() && !csrf.empty(), "the login gave no cookie or CSRF token");
  }

  // Logs in again when the input ended the session (a logout with its token, say).
  void keep_session() {
    web::Request r;
    r.method = "GET";
    r.path = "/api/session";
    r.cookies[app->cookie_name()] = token;
    r.client = "10.200.0.1";
    if (app->handle(r).status != 200) start();
  }
};

World& world() {
  static World w;
  return w;
}

const std::string* header_of(const web::Response& r, std::string_view name) {
  for (const auto& [n, v] : r.headers)
    if (n == name) return &v;
  return nullptr;
}

// A string from the fuzzer: one of `known`, or text of its own.
template <size_t N>
std::string pick(FuzzedDataProvider& in, const char* const (&known)[N], size_t max_length) {
  const size_t i = in.ConsumeIntegralInRange<size_t>(0, N);
  if (i < N) return known[i];
  return in.ConsumeRandomLengthString(max_length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = world();
  FuzzedDataProvider in(data, size);

  web::Request r;
  r.method = pick(in, kMethods, 8);
  r.path = pick(in, kRoutes, 64);
  if (in.ConsumeBool()) r.path += in.ConsumeRandomLengthString(64);
  r.client = "127.0.0.1";
  const std::string cookie_name = in.ConsumeBool() ? w.app->cookie_name()
                                                   : in.ConsumeRandomLengthString(24);
  bool live = false;
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
      break;
    case 1:
      r.cookies[cookie_name] = w.token;
      live = cookie_name == w.app->cookie_name();
      break;
    case 2: {
      // The live token with a change of the fuzzer's.
      std::string t = w.token;
      const size_t at = in.ConsumeIntegralInRange<size_t>(0, t.size());
      t.insert(at, in.ConsumeRandomLengthString(4));
      live = t == w.token && cookie_name == w.app->cookie_name();
      r.cookies[cookie_name] = std::move(t);
      break;
    }
    default:
      r.cookies[cookie_name] = in.ConsumeRandomLengthString(64);
  }
  bool right_csrf = false;
  switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0:
      break;
    case 1:
      r.headers["x-csrf-token"] = w.csrf;
      right_csrf = true;
      break;
    default:
      r.headers["x-csrf-token"] = in.ConsumeRandomLengthString(64);
      right_csrf = r.headers["x-csrf-token"] == w.csrf;
  }
  if (in.ConsumeBool()) r.headers["content-type"] = pick(in, kTypes, 40);
  if (in.ConsumeBool()) r.headers["if-none-match"] = in.ConsumeRandomLengthString(40);
  if (in.ConsumeBool()) r.headers["x-forwarded-for"] = in.ConsumeRandomLengthString(40);
  r.body = in.ConsumeRemainingBytesAsString();

  // A poll of a live session waits for the page's next event by design; nothing to fuzz.
  if (live && r.path == "/api/wait") return 0;

  const web::Response answer = w.app->handle(r);

  FUZZ_CHECK(answer.status >= 200 && answer.status < 500, "%s %s answered %d: %s",
             r.method.c_str(), r.path.c_str(), answer.status, answer.body.c_str());
  for (const char* name : {"Content-Security-Policy", "X-Content-Type-Options",
                           "X-Frame-Options", "Referrer-Policy", "Cache-Control"})
    FUZZ_CHECK(header_of(answer, name) != nullptr, "%s %s answered without %s",
               r.method.c_str(), r.path.c_str(), name);
  if (answer.content_type.starts_with("application/json")) {
    const auto body = nlohmann::json::parse(answer.body, nullptr, false);
    FUZZ_CHECK(!body.is_discarded(), "%s %s answered JSON that is none: %s", r.method.c_str(),
               r.path.c_str(), answer.body.c_str());
    if (answer.status >= 400)
      FUZZ_CHECK(body.is_object() && body.value("error", nlohmann::json()).is_string() &&
                     body.value("message", nlohmann::json()).is_string(),
                 "%s %s refused without a code and a message: %s", r.method.c_str(),
                 r.path.c_str(), answer.body.c_str());
  }
  FUZZ_CHECK(answer.body.find(kPassword) == std::string::npos, "an answer holds the password");

  // Nothing but login and the page's files answers without the live session's cookie.
  if (r.path.starts_with("/api/") && r.path != "/api/login" && !live)
    FUZZ_CHECK(answer.status == 401, "%s %s without a session answered %d: %s",
               r.method.c_str(), r.path.c_str(), answer.status, answer.body.c_str());
  // A session's POST without its CSRF token changes nothing.
  if (live && r.method == "POST" && !right_csrf && r.path != "/api/login")
    FUZZ_CHECK(answer.status >= 400, "POST %s without the CSRF token answered %d: %s",
               r.path.c_str(), answer.status, answer.body.c_str());

  w.keep_session();
  return 0;
}
