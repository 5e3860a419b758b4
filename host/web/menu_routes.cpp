// GET /api/menu, POST /api/start.
#include <algorithm>
#include <regex>

#include "host/web/app.h"
#include "host/web/window_answer.h"
#include "platform/session/session.h"
#include "suite/framework/rights.h"
#include "suite/globals/globals.h"
#include "suite/modules/registry.h"

namespace host::web {

namespace {

// One letter and up to 39 more characters, 40 in all, and the whole name must match: "BrwFTE"
// passes, "QXEV:BRWFTE" fails at the colon.
bool valid_name(const std::string& name) {
  static const std::regex pattern("[A-Za-z][A-Za-z0-9_]{0,39}");
  return std::regex_match(name, pattern);
}

// Whether `user` may run the menu's `entry`, asked of the framework as the procedure itself asks
// it. The caller runs it in a session of its own, so that the rights the check leaves behind
// touch none of the user's windows.
bool may_run(const std::string& user, const MenuEntry& entry) {
  // An entry without a key is allowed without asking the framework.
  return entry.key.empty() || suite::O_VERIFI(user, suite::ktb().APLICACION, entry.key);
}

}  // namespace

// One check session serves the whole menu: menu_json calls the lambda for each entry while the
// scope is still open. A Halt at one entry discards the whole answer, so the page never gets a
// partial menu.
Response App::menu(Context& c) {
  const std::string& user = c.session->user();
  try {
    platform::Session check(parts_.database, user, platform::Session::Kind::Web);
    platform::SessionScope scope(check);
    return json_response(
        200, menu_json(parts_.menu, [&](const MenuEntry& e) { return may_run(user, e); }));
  } catch (const platform::Halt& h) {
    log("menú de " + user + ": la base de datos falló: " + h.what());
    return error_response(503, "database", "La base de datos no responde.");
  }
}

// Every refusal comes before session.start, so a refused request leaves no thread behind. The
// order decides which error the user sees: an unknown name before missing rights, and missing
// rights before a wrong number of arguments.
Response App::start(Context& c) {
  auto body = json_body(c.request);
  if (!body || !(*body)["procedure"].is_string())
    return error_response(400, "bad_request", "Indique el procedimiento.");
  std::string name = (*body)["procedure"];
  std::vector<std::string> args;
  if (body->contains("args")) {
    const auto& a = (*body)["args"];
    // Two is also the most that module_defaults gathers for a procedure.
    if (!a.is_array() || a.size() > 2)
      return error_response(400, "bad_request", "Los argumentos van en una lista de textos.");
    for (const auto& v : a) {
      if (!v.is_string())
        return error_response(400, "bad_request", "Los argumentos van en una lista de textos.");
      args.push_back(v);
    }
  }
  if (!valid_name(name))
    return error_response(404, "unknown_procedure", "No existe el procedimiento " + name + ".");
  std::string exported = exported_procedure(name);
  int arguments = procedure_arguments(exported);
  // Both names are compared in their exported form, so the request need not spell the procedure
  // exactly as the menu does.
  auto entry = std::find_if(parts_.menu.begin(), parts_.menu.end(), [&](const MenuEntry& m) {
    return exported_procedure(m.name) == exported;
  });
  const bool in_menu = entry != parts_.menu.end();
  // A negative count means the registry has no such procedure. If the menu offers it, it is
  // announced but not available, hence 501 rather than 404.
  if (arguments < 0) {
    if (in_menu)
      return error_response(501, "not_implemented",
                            "El procedimiento " + name + " aún no está disponible.");
    return error_response(404, "unknown_procedure", "No existe el procedimiento " + name + ".");
  }
  WebSession& session = *c.session;
  if (in_menu) {
    bool allowed = false;
    try {
      // Asked anew on each start, because the page can send any name and rights may have changed
      // since the menu was shown. This session ends with the try block, before the procedure
      // starts in the user's own.
      platform::Session check(parts_.database, session.user(), platform::Session::Kind::Web);
      platform::SessionScope scope(check);
      allowed = may_run(session.user(), *entry);
    } catch (const platform::Halt& h) {
      log("acceso de " + session.user() + " a " + exported +
          ": la base de datos falló: " + h.what());
      return error_response(503, "database", "La base de datos no responde.");
    }
    // The procedure would close without a word, as the framework wants of a refused window;
    // the menu that offered it tells the user why nothing opens.
    if (!allowed)
      return error_response(
          403, "forbidden",
          "El usuario " + session.user() + " no tiene acceso a «" + menu_label(*entry) + "».");
  }
  // Defaults fill in only for an absent "args"; an explicit empty list counts as given and fails
  // below when texts are needed. They must also match in number: two default texts for a procedure
  // that takes one are ignored, and the request gets the 400.
  if (!body->contains("args") && arguments > 0) {
    auto d = parts_.defaults.find(exported);
    if (d != parts_.defaults.end() && static_cast<int>(d->second.size()) == arguments)
      args = d->second;
  }
  if (static_cast<int>(args.size()) != arguments)
    return error_response(
        400, "bad_request",
        "El procedimiento " + name + " recibe " + std::to_string(arguments) + " argumento(s).");
  // With a limit of 10, a session with 9 stacks may open one more and a session with 10 is
  // refused.
  if (size_t open = session.channel().view().stacks.size();
      open >= config_.limits.max_windows_per_session) {
    log("ventana " + name + " de " + session.user() + " rechazada: tiene ya " +
        std::to_string(open) + " abiertas");
    return error_response(409, "too_many_windows",
                          "Tiene ya " + std::to_string(open) +
                              " ventanas abiertas en esta sesión. Cierre alguna antes de abrir " +
                              name + ".");
  }
  // The procedure may still be running after this method has returned, so the lambda holds its own
  // copies of the name, the arguments and the user.
  int thread = session.start(name, [this, exported, args, user = session.user()] {
    try {
      if (!suite::ProcedureRegistry::instance().call(exported, args))
        log("el procedimiento " + exported + " ya no está registrado");
    } catch (const platform::Halt& h) {
      log("sesión de " + user + " detenida en " + exported + ": " + h.what());
      // A Halt is passed on to whatever runs the thread, since it concerns the whole session;
      // other exceptions are logged and end only this procedure.
      throw;
    } catch (const std::exception& e) {
      log("el procedimiento " + exported + " de " + user + " falló: " + e.what());
    }
  });
  // Zero means that nothing was started, either because the host session is halted, whose message
  // is then shown, or because the session has ended.
  if (thread == 0)
    return error_response(
        409, "halted",
        session.host().halted() ? session.host().halt_message() : "La sesión terminó.");
  // The answer waits, as an event's does, for the procedure's first window (or its end).
  auto answer = [s = c.session, name, thread](const platform::ui::Outcome& o) {
    // The lambda keeps its own hold on the session, since it may run long after the request's
    // context is gone.
    nlohmann::json j = window_answer(o, *s);
    j["procedure"] = name;
    j["thread"] = thread;
    return json_response(202, j);
  };
  // A wait of zero only looks at the state and does not hold up the request's thread. If the
  // procedure is still working, the same answer function goes into c.later, and the empty response
  // returned below is not what the client receives.
  platform::ui::Outcome o = session.channel().settle(std::chrono::milliseconds(0));
  if (o.state != platform::ui::Outcome::State::kWorking) return answer(o);
  c.later = Later{c.session, kEventWait, answer};
  return {};
}

}  // namespace host::web
