#pragma once
// The web application: the routes of the HTTP API and the page's assets, behind the checks
// that every request passes. Every route but login and the assets needs a live session; every
// POST needs a JSON body, and every POST of a session its CSRF token in X-CSRF-Token.
#include <functional>
#include <optional>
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
#include "host/web/waits.h"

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

  // Answers the request by calling `done` exactly once: at once on the calling thread, or
  // later on another one when the answer waits (a password check, a procedure at work).
  using Done = std::function<void(Response)>;
  void serve(Request request, Done done);
  // The same, waiting for the answer.
  Response handle(const Request& request);

  size_t sweep() { return sessions_.sweep(); }
  // Ends the sessions whose user's access changed since they began, or that a command ended
  // in the database's list; returns how many. Runs queries: on a thread that may wait.
  size_t revoke_changed();
  // Makes the database's list of sessions when it has none. Before serving.
  void open_list();
  // Keeps this server's rows in the database's list of sessions fresh.
  void refresh_list();
  // Answers every waiting request now; what comes afterwards is answered without waiting.
  void stop_waiting();
  void end_sessions();
  size_t sessions() const { return sessions_.size(); }
  void log(const std::string& line) const;

  // The session cookie's name: "__Host-qxev_session" when cookies are secure, else
  // "qxev_session".
  std::string cookie_name() const;

 private:
  // An answer that waits for the session to settle, at most `wait`; `answer` makes it.
  struct Later {
    std::shared_ptr<WebSession> session;
    std::chrono::milliseconds wait{0};
    std::function<Response(const platform::ui::Outcome&)> answer;
  };
  struct Context {
    const Request& request;
    std::shared_ptr<WebSession> session;  // for routes that need one
    const std::string* token = nullptr;   // the session's cookie token
    std::optional<Later> later;           // set by a route whose answer waits
  };
  using Handler = Response (App::*)(Context&);
  // Runs the route with a borrowed database connection; a failure is its answer.
  Response run_route(Handler handler, Context& c);
  struct Route {
    const char* method;
    const char* path;
    bool session;  // needs a live session
    bool touch;    // counts as the user's activity (a poll does not)
    Handler handler;
    bool blocks = false;  // may take long on its own: runs on the workers, off the event loop
    // A path that ends in "/" takes every path below it ("/api/document/ID").
    bool matches(const std::string& path) const;
  };
  static const std::vector<Route>& routes();

  // The answer, or nothing when it comes later through `done`.
  std::optional<Response> api(const std::shared_ptr<Request>& request, const Done& done);
  void finish(Response& r) const;
  void end_later(std::shared_ptr<WebSession> session);
  std::string access_stamp(const std::string& user);
  void unlist(const std::string& id);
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
  std::string server_id_;  // this server's sessions in the database's list
  // Declared before the sessions, which tell them of their changes while they end.
  SettleWaits waits_;
  Workers workers_;
  Workers enders_;
  SessionStore sessions_;
  LoginThrottle throttle_;
  std::counting_semaphore<1024> password_checks_;
  std::mutex import_mutex_;  // one import at a time: each holds a transaction and a file
};

}  // namespace host::web
