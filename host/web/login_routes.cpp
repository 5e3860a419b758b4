// POST /api/login, POST /api/logout, GET /api/session.
#include <sodium.h>

#include "host/web/app.h"
#include "host/web/session_globals.h"
#include "host/web/session_registry.h"
#include "host/web/tokens.h"
#include "platform/db/database.h"
#include "platform/session/session.h"
#include "suite/framework/users.h"

namespace host::web {

namespace {

// Longer texts are no user code or password of this system; they are refused before any hash.
constexpr size_t kMaxUserText = 80;
// Both limits count bytes, not characters, so an accented letter in UTF-8 uses up two.
constexpr size_t kMaxPassword = 1024;

// The result is half of the throttle's key and goes into the log. The forwarded header is believed
// only when the socket's peer is a configured proxy; from anyone else it would let a client choose
// the address its failures count against.
std::string client_address(const Request& r, const ServerConfig& config) {
  if (config.from_proxy(r.client)) {
    // The proxy appends the address it saw; whatever comes before it, the client wrote.
    if (const std::string* f = r.header("x-forwarded-for")) {
      // For "a, b" the last comma is at 1, so the text taken is " b" and the trim leaves "b".
      // Without a comma it starts at 0 and takes the whole value.
      std::string last = f->substr(f->rfind(',') == std::string::npos ? 0 : f->rfind(',') + 1);
      size_t b = last.find_first_not_of(' '), e = last.find_last_not_of(' ');
      // An empty or blank last element leaves b at npos, and the peer's own address is used
      // instead.
      if (b != std::string::npos) return last.substr(b, e - b + 1);
    }
  }
  return r.client;
}

// Login and session_info both answer with this, so a reloaded page gets the same fields as a fresh
// login, csrf included. halt_message is present only when halted is true.
nlohmann::json session_json(WebSession& s) {
  nlohmann::json j = {{"user", s.user()},
                      {"name", s.profile().name},
                      {"admin", s.profile().admin},
                      {"csrf", s.csrf()},
                      {"halted", s.host().halted()}};
  if (s.host().halted()) j["halt_message"] = s.host().halt_message();
  return j;
}

// Holds a reference, so the string must outlive it: in login the body is declared first and
// therefore destroyed last. The destructor covers every return of login.
struct Wipe {
  std::string& text;
  ~Wipe() { sodium_memzero(text.data(), text.size()); }
};

}  // namespace

// Refusals run from cheap to costly: shape and length, throttle, session count, then the hash. The
// new session enters sessions_ only at the end, so a database failure on the way leaves no
// half-built session there.
Response App::login(Context& c) {
  auto body = json_body(c.request);
  // A missing key reads as null, which is no string, so absent and wrongly typed fields get the
  // same 400.
  if (!body || !(*body)["user"].is_string() || !(*body)["password"].is_string())
    return error_response(400, "bad_request", "Indique el usuario y la contraseña.");
  // A reference into the parsed body, not a copy, so that the wipe reaches the string the parser
  // made.
  std::string& password = (*body)["password"].get_ref<std::string&>();
  Wipe wipe{password};
  const std::string& typed = (*body)["user"].get_ref<const std::string&>();
  if (typed.size() > kMaxUserText || password.size() > kMaxPassword)
    return error_response(400, "bad_request", "Usuario o contraseña demasiado largos.");
  std::string code = suite::user_code(typed);
  std::string address = client_address(c.request, config_);

  auto throttled = [&](std::chrono::seconds wait) {
    log("inicio de sesión de " + code + " desde " + address + " rechazado: demasiados fallos");
    Response r = error_response(
        429, "throttled",
        "Demasiados intentos fallidos. Espere " + std::to_string(wait.count()) + " segundos.");
    r.header("Retry-After", std::to_string(wait.count()));
    return r;
  };
  // Asked before the semaphore, so that a locked-out attempt does not queue for a hash slot.
  if (auto wait = throttle_.wait(code, address); wait.count() > 0) return throttled(wait);
  auto full = [&] {
    log("inicio de sesion de " + code + " rechazado: el servidor tiene ya " +
        std::to_string(config_.limits.max_sessions) + " sesiones");
    Response r = error_response(429, "too_many_sessions",
                                "El servidor atiende ya el máximo de " +
                                    std::to_string(config_.limits.max_sessions) +
                                    " sesiones. Inténtelo más tarde.");
    r.header("Retry-After", "60");
    return r;
  };
  // Spares the hash when the server is full. It is asked again after the check, since other logins
  // may have finished meanwhile.
  if (sessions_.size() >= config_.limits.max_sessions) return full();
  std::optional<suite::User> user;
  std::string stamp;
  {
    // Each check takes the memory of an argon2id hash: only so many run at once.
    password_checks_.acquire();
    // Gives the slot back on every way out of the block, the two early returns included. Being
    // declared before the session and the connection, it is destroyed after them.
    struct Release {
      std::counting_semaphore<1024>& s;
      ~Release() { s.release(); }
    } release{password_checks_};
    // Asked again: failures of attempts that ran meanwhile may have locked this one out.
    if (auto wait = throttle_.wait(code, address); wait.count() > 0) return throttled(wait);
    platform::Session check(parts_.database, code, platform::Session::Kind::Web);
    platform::SessionScope scope(check);
    // The check is a short task: its connection goes back before the answer leaves.
    platform::db::Borrow connection(*parts_.database);
    // A Halt returns 503 without reaching throttle_.failed, so a database outage does not count
    // against the user.
    try {
      if (suite::verify_login(code, password)) {
        user = suite::find_user(code);
        stamp = access_stamp(code);
      }
    } catch (const platform::Halt& h) {
      log(std::string("inicio de sesión de ") + code + ": la base de datos falló: " + h.what());
      return error_response(503, "database", "La base de datos no responde.");
    }
  }
  // A wrong password and a code without a user end here alike, so the answer does not tell which
  // codes exist.
  if (!user) {
    throttle_.failed(code, address);
    log("inicio de sesión fallido: " + code + " desde " + address);
    return error_response(401, "login_failed", "Usuario o contraseña incorrectos.");
  }
  throttle_.succeeded(code);

  // A login ends the session this browser had: its token must never serve again.
  if (const std::string* old = c.request.cookie(cookie_name())) sessions_.remove(*old);
  // Counted after the browser's old session is removed, so logging in again does not compete with
  // itself: with a limit of 3 per user, a user with 3 sessions, one of them this browser's, is
  // left with 2 and passes.
  if (sessions_.size() >= config_.limits.max_sessions) return full();
  if (sessions_.sessions_of(user->code) >= config_.limits.max_sessions_per_user) {
    log("inicio de sesion de " + code + " rechazado: tiene ya " +
        std::to_string(config_.limits.max_sessions_per_user) + " sesiones");
    return error_response(409, "too_many_user_sessions",
                          "El usuario " + user->code + " tiene ya " +
                              std::to_string(config_.limits.max_sessions_per_user) +
                              " sesiones abiertas. Cierre alguna antes de entrar de nuevo.");
  }

  // The lasting session, apart from the one used for the check. Its globals are entered under its
  // own scope, before any procedure can run in it.
  auto host = std::make_unique<platform::Session>(parts_.database, user->code,
                                                  platform::Session::Kind::Web);
  try {
    platform::SessionScope scope(*host);
    enter_session_globals(*user, session_company(*user, config_.company));
  } catch (const platform::Halt& h) {
    log(std::string("inicio de sesión de ") + code + ": la base de datos falló: " + h.what());
    return error_response(503, "database", "La base de datos no responde.");
  }
  host->set_message_sink(
      [this, who = user->code](const std::string& caption, const std::string& text) {
        log("mensaje para " + who + ": " + (caption.empty() ? "" : caption + ": ") + text);
      });
  Token token = new_token();
  auto session = std::make_shared<WebSession>(std::move(host), Profile{user->name, user->admin},
                                              new_token().text, parts_.now());
  // Cut from a token of its own, not from the cookie's, so the id written to the session list
  // reveals nothing of the cookie.
  std::string id = new_token().text.substr(0, 32);
  session->set_identity(id, stamp);
  try {
    // Listed before on_end is set: if this fails, the session is dropped without trying to unlist
    // a row that was not written.
    list_session(*parts_.database, id, user->code, server_id_);
  } catch (const std::exception& e) {
    log(std::string("inicio de sesion de ") + code + ": la base de datos fallo: " + e.what());
    return error_response(503, "database", "La base de datos no responde.");
  }
  session->on_end([this, id] { unlist(id); });
  // Captures a raw pointer: a shared_ptr kept by the session's own channel would keep the session
  // alive forever.
  session->channel().set_listener([this, s = session.get()] { waits_.changed(s); });
  // Comes last because requests can find the session from here on. The registry is given the
  // token's digest; the text goes only into the cookie.
  sessions_.add(token.digest, session);
  log("sesión iniciada: " + code + " desde " + address);
  Response r = json_response(200, session_json(*session));
  r.header("Set-Cookie", session_cookie(token.text));
  return r;
}

// c.session still holds the session after its removal, so its user can be logged. The expired
// cookie makes the browser forget the token.
Response App::logout(Context& c) {
  sessions_.remove(*c.token);
  log("sesión cerrada: " + c.session->user());
  Response r = json_response(200, {{"ok", true}});
  r.header("Set-Cookie", expired_cookie());
  return r;
}

Response App::session_info(Context& c) { return json_response(200, session_json(*c.session)); }

}  // namespace host::web
