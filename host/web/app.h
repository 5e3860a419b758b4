#pragma once
// The web application: the routes of the HTTP API and the page's assets, behind the checks
// that every request passes. Every route but login and the assets needs a live session; every
// POST needs a JSON body, and every POST of a session its CSRF token in X-CSRF-Token.
#include <functional>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <vector>

#include "host/web/clock.h"
#include "host/web/config.h"
#include "host/web/http.h"
#include "host/web/menu.h"
#include "host/web/session_store.h"
#include "host/web/throttle.h"

namespace platform::db {
class Database;
}

namespace host::web {

// The route that takes a company's file for import, whose body may be larger than others'.
inline constexpr const char* kImportPath = "/api/import";

// Where the server's log lines go. Passwords and tokens never reach it.
using Log = std::function<void(const std::string& line)>;

struct AppParts {
  std::shared_ptr<platform::db::Database> database;
  std::vector<MenuEntry> menu;
  Now now = system_now();
  Log log;  // standard error when empty
  ProcedureDefaults defaults{};  // the texts a procedure starts with when the page gives none
};

class App {
 public:
  App(ServerConfig config, AppParts parts);
  ~App();

  Response handle(const Request& request);

  size_t sweep() { return sessions_.sweep(); }
  void end_sessions() { sessions_.end_all(); }
  size_t sessions() const { return sessions_.size(); }
  void log(const std::string& line) const;

  // The session cookie's name: "__Host-qxev_session" when cookies are secure, else
  // "qxev_session".
  std::string cookie_name() const;

 private:
  struct Context {
    const Request& request;
    std::shared_ptr<WebSession> session;  // for routes that need one
    const std::string* token = nullptr;   // the session's cookie token
  };
  using Handler = Response (App::*)(Context&);
  struct Route {
    const char* method;
    const char* path;
    bool session;  // needs a live session
    bool touch;    // counts as the user's activity (a poll does not)
    Handler handler;
    // A path that ends in "/" takes every path below it ("/api/document/ID").
    bool matches(const std::string& path) const;
  };
  static const std::vector<Route>& routes();

  Response api(const Request& request);
  Response asset(const Request& request);
  std::string session_cookie(const std::string& token) const;
  std::string expired_cookie() const;

  // Routes, in login_routes.cpp, menu_routes.cpp, window_routes.cpp and document_routes.cpp.
  Response login(Context& c);
  Response logout(Context& c);
  Response session_info(Context& c);
  Response menu(Context& c);
  Response start(Context& c);
  Response windows(Context& c);
  Response event(Context& c);
  Response wait(Context& c);
  Response files(Context& c);
  Response document(Context& c);
  // In import_routes.cpp.
  Response import_tables(Context& c);
  Response import_file(Context& c);

  ServerConfig config_;
  AppParts parts_;
  SessionStore sessions_;
  LoginThrottle throttle_;
  std::counting_semaphore<1024> password_checks_;
  std::mutex import_mutex_;  // one import at a time: each holds a transaction and a file
};

}  // namespace host::web
