#pragma once
// A real web server on an ephemeral loopback port inside the test process, on a fresh test
// database, with a clock the test moves and a log the test reads.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/web/server.h"
#include "suite/framework/users.h"
#include "tests/host/web/http_client.h"
#include "tests/support/testdb.h"

namespace qxtest::web {

class FakeClock {
 public:
  host::web::Now now() {
    return
        [this] { return host::web::Clock::time_point(host::web::Clock::duration(ticks_.load())); };
  }
  void advance(std::chrono::seconds by) {
    ticks_ += std::chrono::duration_cast<host::web::Clock::duration>(by).count();
  }

 private:
  // Far from zero, so that nothing looks older than it is.
  std::atomic<host::web::Clock::rep> ticks_{
      std::chrono::duration_cast<host::web::Clock::duration>(std::chrono::hours(1000)).count()};
};

// What a login gave: the cookie to send back and the CSRF token.
struct Login {
  HttpResponse response;
  std::string token;  // the session cookie's value
  std::string csrf;
  Headers cookie() const { return {"Cookie: " + cookie_name + "=" + token}; }
  Headers with_csrf() const {
    return {"Cookie: " + cookie_name + "=" + token, "X-CSRF-Token: " + csrf};
  }
  std::string cookie_name = "qxev_session";
};

// The value of the cookie `name` that a Set-Cookie header sets, or "".
inline std::string cookie_value(const std::string& set_cookie, const std::string& name) {
  if (set_cookie.rfind(name + "=", 0) != 0) return "";
  std::string rest = set_cookie.substr(name.size() + 1);
  return rest.substr(0, rest.find(';'));
}

class WebServerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (server) server->stop();
  }

  // Starts the server with `config` as the test left it, on 127.0.0.1 and a free port.
  void start_server(const std::string& scheme = "http", const std::string& ca_file = {}) {
    config.address = "127.0.0.1";
    config.port = 0;
    host::web::AppParts parts{tdb.shared(), menu, clock.now(), [this](const std::string& line) {
                                std::lock_guard g(log_mutex);
                                log_lines.push_back(line);
                              },
                              defaults};
    server = std::make_unique<host::web::Server>(config, std::move(parts));
    server->start();
    client = HttpClient(scheme + "://127.0.0.1:" + std::to_string(server->port()), ca_file);
  }

  void add_user(const std::string& code, const std::string& password, bool admin = false,
                bool active = true, const std::string& name = "Usuario de Prueba",
                const std::string& group = "") {
    ASSERT_TRUE(suite::add_user({code, name, group, admin, active, ""}));
    ASSERT_TRUE(suite::set_password(code, password));
  }

  Login login(const std::string& user, const std::string& password, const Headers& extra = {}) {
    nlohmann::json body = {{"user", user}, {"password", password}};
    Login l;
    l.cookie_name = server->app().cookie_name();
    l.response = client.post("/api/login", body.dump(), extra);
    l.token = cookie_value(l.response.header("set-cookie"), l.cookie_name);
    auto j = l.response.json();
    if (j.is_object() && j.contains("csrf")) l.csrf = j["csrf"];
    return l;
  }

  std::string log_text() {
    std::lock_guard g(log_mutex);
    std::string all;
    for (const auto& l : log_lines) all += l + "\n";
    return all;
  }

  qxtest::TestDatabase tdb;
  FakeClock clock;
  host::web::ServerConfig config;
  std::vector<host::web::MenuEntry> menu;
  host::web::ProcedureDefaults defaults;
  std::unique_ptr<host::web::Server> server;
  HttpClient client;
  std::mutex log_mutex;
  std::vector<std::string> log_lines;
};

}  // namespace qxtest::web
