#include "host/web/app.h"

#include <sodium.h>

#include <chrono>
#include <ctime>
#include <iostream>
#include <mutex>
#include <optional>

#include "host/web/assets.h"
#include "host/web/tokens.h"
#include "platform/db/database.h"

namespace host::web {

namespace {

std::string etag(const Asset& a) {
  unsigned char h[16];
  crypto_generichash(h, sizeof h, a.data, a.size, nullptr, 0);
  char hex[2 * sizeof h + 1];
  sodium_bin2hex(hex, sizeof hex, h, sizeof h);
  return std::string("\"") + hex + "\"";
}

Response unauthenticated(SessionStore::Found found) {
  if (found == SessionStore::Found::kExpired)
    return error_response(401, "session_expired",
                          "La sesión terminó por tiempo. Inicie sesión de nuevo.");
  return error_response(401, "unauthenticated", "Inicie sesión para continuar.");
}

}  // namespace

App::App(ServerConfig config, AppParts parts)
    : config_(std::move(config)),
      parts_(std::move(parts)),
      sessions_(config_.timeouts, parts_.now),
      throttle_(config_.throttle, parts_.now),
      password_checks_(std::clamp(config_.limits.password_checks, 1, 1024)) {}

App::~App() { sessions_.end_all(); }

void App::log(const std::string& text) const {
  // Lines carry what clients typed (user codes): no control character may forge a line.
  std::string line = text;
  for (char& ch : line)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ch = ' ';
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

const std::vector<App::Route>& App::routes() {
  static const std::vector<Route> r = {
      {"POST", "/api/login", false, false, &App::login},
      {"POST", "/api/logout", true, false, &App::logout},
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

bool App::Route::matches(const std::string& p) const {
  std::string_view own = path;
  if (own.ends_with('/')) return p.size() > own.size() && p.starts_with(own);
  return p == own;
}

std::string App::cookie_name() const {
  return config_.secure() ? "__Host-qxev_session" : "qxev_session";
}

std::string App::session_cookie(const std::string& token) const {
  return cookie_name() + "=" + token + "; Path=/; HttpOnly; SameSite=Strict" +
         (config_.secure() ? "; Secure" : "");
}

std::string App::expired_cookie() const {
  return cookie_name() + "=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0" +
         (config_.secure() ? "; Secure" : "");
}

Response App::handle(const Request& request) {
  Response r;
  try {
    // Whatever a request asks of the database is a short task: the connection goes back to
    // the pool when the answer is made, never kept by the HTTP connection's thread.
    std::optional<platform::db::Borrow> connection;
    if (parts_.database) connection.emplace(*parts_.database);
    r = request.path.starts_with("/api/") ? api(request) : asset(request);
  } catch (const platform::db::PoolExhausted& e) {
    log("sin conexión libre para " + request.method + " " + request.path);
    r = error_response(503, "database_busy", e.what());
    r.header("Retry-After", "5");
  } catch (const std::exception& e) {
    log("error en " + request.method + " " + request.path + ": " + e.what());
    r = error_response(500, "server_error", "Error interno del servidor.");
  }
  add_security_headers(r);
  return r;
}

Response App::api(const Request& request) {
  const Route* route = nullptr;
  bool path_known = false, open = false;
  for (const auto& candidate : routes()) {
    if (!candidate.matches(request.path)) continue;
    path_known = true;
    open = !candidate.session;
    if (request.method == candidate.method) route = &candidate;
  }
  // Without a session nothing but login answers: not even which paths exist.
  Context c{request, nullptr, nullptr};
  if (!open) {
    const std::string* token = request.cookie(cookie_name());
    SessionStore::Lookup found;
    if (token) found = sessions_.find(*token);
    if (found.found != SessionStore::Found::kLive) return unauthenticated(found.found);
    c.session = std::move(found.session);
    c.token = token;
  }
  if (!path_known) return error_response(404, "not_found", "No existe esa ruta.");
  if (!route) return error_response(405, "method_not_allowed", "Método no permitido.");
  if (request.method == "POST") {
    if (!is_json(request))
      return error_response(415, "unsupported_media_type",
                            "El cuerpo debe ser JSON (Content-Type: application/json).");
    if (c.session) {
      const std::string* csrf = request.header("x-csrf-token");
      if (!csrf || !same_secret(*csrf, c.session->csrf()))
        return error_response(403, "csrf", "Falta el código de seguridad de la sesión.");
    }
  }
  // Only a request that passed every check counts as the user's activity.
  if (c.session && route->touch) c.session->touch(parts_.now());
  return (this->*route->handler)(c);
}

Response App::asset(const Request& request) {
  if (request.method != "GET" && request.method != "HEAD")
    return error_response(405, "method_not_allowed", "Método no permitido.");
  std::string_view path = request.path;
  const Asset* a = nullptr;
  if (path == "/") {
    a = find_asset("index.html");
  } else if (path.starts_with("/assets/")) {
    a = find_asset(path.substr(8));
  }
  if (!a) return error_response(404, "not_found", "No existe esa ruta.");
  Response r;
  r.cacheable = true;
  std::string tag = etag(*a);
  r.header("ETag", tag);
  if (const std::string* match = request.header("if-none-match"); match && *match == tag) {
    r.status = 304;
    return r;
  }
  r.content_type = content_type(a->path);
  r.body.assign(reinterpret_cast<const char*>(a->data), a->size);
  return r;
}

}  // namespace host::web
