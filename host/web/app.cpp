/*
 * Takes each HTTP request from arrival to answer: serve sends paths under /api/ to api and the
 * rest to asset. api checks session, path, method, body type and CSRF token in that order, then
 * answers at once, on workers_, or through waits_ when a procedure is still working. Each way
 * passes the response through finish and calls the same logging `done` once. Database work borrows
 * a pooled connection for one short task. At shutdown the waiting answers stop first, then the
 * sessions end, and enders_ stops last because sessions are ended on it.
 */
#include "host/web/app.h"

#include <sodium.h>

#include <chrono>
#include <ctime>
#include <future>
#include <iostream>
#include <mutex>
#include <optional>
#include <set>

#include "host/web/assets.h"
#include "host/web/session_registry.h"
#include "host/web/tokens.h"
#include "platform/db/database.h"
#include "platform/session/session.h"

namespace host::web {

namespace {

// Hashes the asset's bytes, so the tag changes when the content does. The 16 bytes become 32 hex
// digits plus a terminating zero, hence the 33 characters of `hex`; the quotes are part of the
// header's syntax.
std::string etag(const Asset& a) {
  unsigned char h[16];
  crypto_generichash(h, sizeof h, a.data, a.size, nullptr, 0);
  char hex[2 * sizeof h + 1];
  sodium_bin2hex(hex, sizeof hex, h, sizeof h);
  return std::string("\"") + hex + "\"";
}

// Expired and revoked sessions get codes of their own so that a client can tell them apart;
// anything else gets the plain one.
Response unauthenticated(SessionStore::Found found) {
  if (found == SessionStore::Found::kExpired)
    return error_response(401, "session_expired",
                          "La sesión terminó por tiempo. Inicie sesión de nuevo.");
  if (found == SessionStore::Found::kRevoked)
    return error_response(401, "session_revoked",
                          "La sesión terminó porque cambió el acceso de su usuario (contraseña, "
                          "usuario desactivado o administración). Inicie sesión de nuevo.");
  return error_response(401, "unauthenticated", "Inicie sesión para continuar.");
}

}  // namespace

// Members are built in the order app.h declares them, and `config` has been moved from by then, so
// the rest read config_. Half the hardware threads serve waits_, held between 2 and 8: 8 threads
// give 4, 32 give 8, and an unknown count of 0 gives 2. The password checks are clamped to 1024
// because that is the semaphore's maximum; 4 checks make 6 workers.
App::App(ServerConfig config, AppParts parts)
    : config_(std::move(config)),
      parts_(std::move(parts)),
      server_id_(new_token().text.substr(0, 32)),
      waits_(std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 2, 2, 8)),
      // Logins wait on the password checks' semaphore, so a few more threads than checks let
      // logouts through while hashes are computed.
      workers_(std::clamp(config_.limits.password_checks, 1, 1024) + 2, config_.limits.queued_work),
      enders_(2, 100000),
      sessions_(config_.timeouts, parts_.now,
                [this](std::shared_ptr<WebSession> s) { end_later(std::move(s)); }),
      throttle_(config_.throttle, parts_.now),
      password_checks_(std::clamp(config_.limits.password_checks, 1, 1024)) {}

// Both steps run while all members still exist: the waiting answers use the sessions and the
// database, so they are finished before the sessions end.
App::~App() {
  stop_waiting();
  end_sessions();
}

void App::stop_waiting() {
  waits_.stop();
  workers_.stop();
}

// The store was built with end_later as its way to end a session, and that posts to enders_, so
// enders_ is stopped only after end_all.
void App::end_sessions() {
  sessions_.end_all();
  enders_.stop();
}

// The task holds a copy of `s`, so when the queue refuses it the pointer is still here and the
// calling thread ends the session itself, however long that takes.
void App::end_later(std::shared_ptr<WebSession> s) {
  // Ending waits for the session's threads, which a procedure at work may keep a while.
  if (!enders_.post([s] { s->end(); })) s->end();
}

// A failure is logged and goes no further, so the caller can carry on with ending the session. An
// empty id or an app without a database does nothing.
void App::unlist(const std::string& id) {
  if (id.empty() || !parts_.database) return;
  try {
    platform::db::Borrow connection(*parts_.database);
    unlist_session(*parts_.database, id);
  } catch (const std::exception& e) {
    log("no se pudo quitar la sesion de la lista de sesiones: " + std::string(e.what()));
  }
}

// Needs parts_.database to be set and borrows no connection of its own; within a route, run_route
// has already done so. The qualified name is needed because this member hides the free function.
std::string App::access_stamp(const std::string& user) {
  return host::web::access_stamp(*parts_.database, user);
}

void App::open_list() {
  if (!parts_.database) return;
  platform::db::Borrow connection(*parts_.database);
  create_session_list(*parts_.database);
}

void App::refresh_list() {
  if (!parts_.database) return;
  platform::db::Borrow connection(*parts_.database);
  refresh_session_list(*parts_.database, server_id_);
}

// Takes a snapshot of the live sessions, asks the database for their users' stamps and this
// server's listed ids, and revokes the sessions that no longer agree. Without live sessions it
// returns before any query.
size_t App::revoke_changed() {
  auto live = sessions_.all();
  if (live.empty() || !parts_.database) return 0;
  platform::db::Borrow connection(*parts_.database);
  std::vector<std::string> users;
  for (const auto& s : live)
    if (std::find(users.begin(), users.end(), s->user()) == users.end()) users.push_back(s->user());
  auto stamps = access_stamps(*parts_.database, users);
  auto listed = listed_sessions(*parts_.database, server_id_);
  // Only the sessions that were live before the queries: one that began since is listed, and
  // has its stamp, after what the queries saw.
  std::set<const WebSession*> known;
  // The raw pointers stay valid because `live` owns the sessions until the function returns, so a
  // newer session cannot reuse one of these addresses.
  for (const auto& s : live) known.insert(s.get());
  auto gone = sessions_.revoke([&](const WebSession& s) {
    if (!known.contains(&s)) return false;
    auto it = stamps.find(s.user());
    // A session goes when its user has no stamp, when the stamp differs from the one it began
    // with, or when its id has left the list, as after a user command. The first test must stay
    // first, since it guards it->second.
    return it == stamps.end() || it->second != s.access_stamp() || !listed.contains(s.id());
  });
  for (const auto& s : gone)
    log("sesion de " + s->user() + " terminada: cambio el acceso del usuario");
  return gone.size();
}

void App::log(const std::string& text) const {
  // Lines carry what clients typed (user codes): no control character may forge a line.
  std::string line = text;
  // The cast matters where char is signed: bytes of UTF-8 letters, such as 0xC3 0xA9, would be
  // negative, pass as below 0x20 and be blanked.
  for (char& ch : line)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ch = ' ';
  // A given sink receives the line without a time and outside the lock. Log lines come from
  // several threads, so the sink has to cope with that itself.
  if (parts_.log) {
    parts_.log(line);
    return;
  }
  static std::mutex m;
  std::time_t t = std::time(nullptr);
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", std::localtime(&t));
  std::lock_guard g(m);
  std::cerr << when << " qxev serve: " << line << std::endl;
}

// The last flag sends login and logout to workers_. /api/wait does not count as activity,
// otherwise a page that keeps polling would hold an idle session open.
const std::vector<App::Route>& App::routes() {
  static const std::vector<Route> r = {
      {"POST", "/api/login", false, false, &App::login, true},
      {"POST", "/api/logout", true, false, &App::logout, true},
      {"GET", "/api/session", true, true, &App::session_info},
      {"GET", "/api/menu", true, true, &App::menu},
      {"POST", "/api/start", true, true, &App::start},
      {"GET", "/api/windows", true, true, &App::windows},
      {"POST", "/api/event", true, true, &App::event},
      {"GET", "/api/wait", true, false, &App::wait},
      {"POST", "/api/files", true, true, &App::files},
      {"GET", "/api/document/", true, true, &App::document},
      {"GET", kImportPath, true, true, &App::import_tables},
      {"POST", kImportPath, true, true, &App::import_file},
  };
  return r;
}

// A path ending in "/" needs something after it: "/api/document/7" matches, "/api/document/" alone
// does not. Other paths must be equal.
bool App::Route::matches(const std::string& p) const {
  std::string_view own = path;
  if (own.ends_with('/')) return p.size() > own.size() && p.starts_with(own);
  return p == own;
}

// Browsers accept a "__Host-" cookie only with Secure, with Path=/ and without Domain, so the two
// functions below must keep to that.
std::string App::cookie_name() const {
  return config_.secure() ? "__Host-qxev_session" : "qxev_session";
}

std::string App::session_cookie(const std::string& token) const {
  return cookie_name() + "=" + token + "; Path=/; HttpOnly; SameSite=Strict" +
         (config_.secure() ? "; Secure" : "");
}

// Name and path must equal those of session_cookie, or the browser would keep the old cookie
// beside this one; Max-Age=0 removes it.
std::string App::expired_cookie() const {
  return cookie_name() + "=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0" +
         (config_.secure() ? "; Secure" : "");
}

void App::finish(Response& r) const {
  add_security_headers(r);
  // Under TLS, or behind a proxy that speaks it: the browser comes back over TLS only.
  if (config_.secure()) r.header("Strict-Transport-Security", "max-age=31536000");
}

void App::serve(Request request, Done answer) {
  // Shared, because a worker or a waiting answer may still use the request after serve has
  // returned.
  auto req = std::make_shared<Request>(std::move(request));
  // One line per request, when it is answered: what was asked, the answer, how long it took.
  Done done = [this, req, answer = std::move(answer),
               start = std::chrono::steady_clock::now()](Response r) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - start)
                  .count();
    // The user is empty until api has found a live session, so lines of refused requests end with
    // the client.
    log(req->method + " " + req->path.substr(0, 200) + " " + std::to_string(r.status) + " " +
        std::to_string(ms) + " ms " + req->client + (req->user.empty() ? "" : " " + req->user));
    answer(std::move(r));
  };
  auto failed = [this, req](const std::exception& e) {
    log("error en " + req->method + " " + req->path + ": " + e.what());
    return error_response(500, "server_error", "Error interno del servidor.");
  };
  std::optional<Response> r;
  try {
    r = req->path.starts_with("/api/") ? api(req, done) : asset(*req);
  } catch (const std::exception& e) {
    r = failed(e);
  }
  // From here on another thread may own the request and may already have answered, so nothing
  // below may run for it.
  if (!r) return;  // `done` is called later
  finish(*r);
  // The body may carry a password, as at login, so it is wiped before the answer goes out.
  sodium_memzero(req->body.data(), req->body.size());
  done(std::move(*r));
}

Response App::run_route(Handler handler, Context& c) {
  try {
    // Whatever a route asks of the database is a short task: the connection goes back to the
    // pool when the answer is made, never kept by the thread that made it.
    std::optional<platform::db::Borrow> connection;
    // The borrow lasts until the handler has returned; an app without a database runs its routes
    // with none.
    if (parts_.database) connection.emplace(*parts_.database);
    return (this->*handler)(c);
  } catch (const platform::db::PoolExhausted& e) {
    // Running out of connections is told apart from other failures: the client gets 503 and a hint
    // to retry in 5 seconds, not a 500.
    log("sin conexión libre para " + c.request.method + " " + c.request.path);
    Response r = error_response(503, "database_busy", e.what());
    r.header("Retry-After", "5");
    return r;
  } catch (const std::exception& e) {
    log("error en " + c.request.method + " " + c.request.path + ": " + e.what());
    return error_response(500, "server_error", "Error interno del servidor.");
  }
}

// The callback refers to a promise on this stack. That holds because get() waits for the answer,
// and because `done` is called exactly once; a second set_value would throw.
Response App::handle(const Request& request) {
  std::promise<Response> answer;
  auto got = answer.get_future();
  serve(request, [&answer](Response r) { answer.set_value(std::move(r)); });
  return got.get();
}

std::optional<Response> App::api(const std::shared_ptr<Request>& shared, const Done& done) {
  const Request& request = *shared;
  const Route* route = nullptr;
  bool path_known = false, open = false;
  // Goes through the whole table because one path may have several methods. PUT on the import path
  // matches two rows without setting `route`, which gives 405 below rather than 404.
  for (const auto& candidate : routes()) {
    if (!candidate.matches(request.path)) continue;
    path_known = true;
    open = !candidate.session;
    if (request.method == candidate.method) route = &candidate;
  }
  // Without a session nothing but login answers: not even which paths exist.
  Context c{request, nullptr, nullptr, std::nullopt};
  if (!open) {
    const std::string* token = request.cookie(cookie_name());
    SessionStore::Lookup found;
    if (token) found = sessions_.find(*token);
    if (found.found != SessionStore::Found::kLive) return unauthenticated(found.found);
    c.session = std::move(found.session);
    // Points into the request, which `shared` keeps alive for work that runs later.
    c.token = token;
    shared->user = c.session->user();
  }
  if (!path_known) return error_response(404, "not_found", "No existe esa ruta.");
  if (!route) return error_response(405, "method_not_allowed", "Método no permitido.");
  if (request.method == "POST") {
    if (!is_json(request))
      return error_response(415, "unsupported_media_type",
                            "El cuerpo debe ser JSON (Content-Type: application/json).");
    // Login has no session yet and so no token to compare; it still has to send JSON.
    if (c.session) {
      const std::string* csrf = request.header("x-csrf-token");
      if (!csrf || !same_secret(*csrf, c.session->csrf()))
        return error_response(403, "csrf", "Falta el código de seguridad de la sesión.");
    }
  }
  // Only a request that passed every check counts as the user's activity.
  if (c.session && route->touch) c.session->touch(parts_.now());
  auto failed = [this, shared](const std::exception& e) {
    log("error en " + shared->method + " " + shared->path + ": " + e.what());
    return error_response(500, "server_error", "Error interno del servidor.");
  };
  if (route->blocks) {
    // A password hash, or the end of a session's threads: off the event loop's threads.
    auto work = [this, shared, done, handler = route->handler, session = c.session,
                 token = c.token]() mutable {
      Response r;
      {
        Context own{*shared, std::move(session), token, std::nullopt};
        r = run_route(handler, own);
      }
      // A session the route ended is let go before the answer: by then it is gone whole.
      finish(r);
      sodium_memzero(shared->body.data(), shared->body.size());
      done(std::move(r));
    };
    // A refused task never runs, so it never calls `done`; returning the busy response lets serve
    // answer instead, and the request still gets one answer.
    if (workers_.post(std::move(work))) return std::nullopt;
    log("solicitud rechazada: demasiadas en espera (" + request.path + ")");
    Response busy = error_response(
        503, "busy", "El servidor atiende demasiadas solicitudes. Inténtelo en unos segundos.");
    busy.header("Retry-After", "5");
    return busy;
  }
  Response r = run_route(route->handler, c);
  // A route that sets `later` has its returned Response dropped; the stored `answer` makes the
  // real one from the outcome.
  if (!c.later) return r;
  // The procedure works on: the answer comes when the session waits for the user again.
  waits_.add(c.later->session, std::chrono::steady_clock::now() + c.later->wait,
             [this, done, failed, answer = std::move(c.later->answer)](
                 const platform::ui::Outcome& o) {
               Response r;
               try {
                 // The connection borrowed by run_route went back when the handler returned, so
                 // the delayed answer borrows its own on the waiting thread.
                 std::optional<platform::db::Borrow> connection;
                 if (parts_.database) connection.emplace(*parts_.database);
                 r = answer(o);
               } catch (const std::exception& e) {
                 r = failed(e);
               }
               finish(r);
               done(std::move(r));
             });
  return std::nullopt;
}

Response App::asset(const Request& request) {
  if (request.method != "GET" && request.method != "HEAD")
    return error_response(405, "method_not_allowed", "Método no permitido.");
  std::string_view path = request.path;
  const Asset* a = nullptr;
  if (path == "/") {
    a = find_asset("index.html");
  } else if (path.starts_with("/assets/")) {
    // "/assets/" has 8 characters, so "/assets/app.js" looks up "app.js".
    a = find_asset(path.substr(8));
  }
  if (!a) return error_response(404, "not_found", "No existe esa ruta.");
  Response r;
  r.cacheable = true;
  std::string tag = etag(*a);
  r.header("ETag", tag);
  // Only one identical tag gives 304. A list of tags, "*" or a weak "W/" tag does not compare
  // equal and gets the full body, which is still correct.
  if (const std::string* match = request.header("if-none-match"); match && *match == tag) {
    r.status = 304;
    return r;
  }
  r.content_type = content_type(a->path);
  // Copies by size rather than as a C string, since an asset may contain zero bytes.
  r.body.assign(reinterpret_cast<const char*>(a->data), a->size);
  return r;
}

}  // namespace host::web
