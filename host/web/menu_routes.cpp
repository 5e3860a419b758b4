// GET /api/menu, POST /api/start.
#include <regex>

#include "host/web/app.h"
#include "host/web/window_answer.h"
#include "platform/session/session.h"
#include "suite/modules/registry.h"

namespace host::web {

namespace {

bool valid_name(const std::string& name) {
  static const std::regex pattern("[A-Za-z][A-Za-z0-9_]{0,39}");
  return std::regex_match(name, pattern);
}

}  // namespace

Response App::menu(Context&) { return json_response(200, menu_json(parts_.menu)); }

Response App::start(Context& c) {
  auto body = json_body(c.request);
  if (!body || !(*body)["procedure"].is_string())
    return error_response(400, "bad_request", "Indique el procedimiento.");
  std::string name = (*body)["procedure"];
  std::vector<std::string> args;
  if (body->contains("args")) {
    const auto& a = (*body)["args"];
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
  if (arguments < 0) {
    bool in_menu = std::any_of(parts_.menu.begin(), parts_.menu.end(), [&](const MenuEntry& m) {
      return exported_procedure(m.name) == exported;
    });
    if (in_menu)
      return error_response(501, "not_implemented",
                            "El procedimiento " + name + " aún no está disponible.");
    return error_response(404, "unknown_procedure", "No existe el procedimiento " + name + ".");
  }
  if (static_cast<int>(args.size()) != arguments)
    return error_response(
        400, "bad_request",
        "El procedimiento " + name + " recibe " + std::to_string(arguments) + " argumento(s).");
  WebSession& session = *c.session;
  int thread = session.start(name, [this, exported, args, user = session.user()] {
    try {
      if (!suite::ProcedureRegistry::instance().call(exported, args))
        log("el procedimiento " + exported + " ya no esta registrado");
    } catch (const platform::Halt& h) {
      log("sesion de " + user + " detenida en " + exported + ": " + h.what());
      throw;
    } catch (const std::exception& e) {
      log("el procedimiento " + exported + " de " + user + " fallo: " + e.what());
    }
  });
  if (thread == 0)
    return error_response(
        409, "halted",
        session.host().halted() ? session.host().halt_message() : "La sesión terminó.");
  // The answer waits, as an event's does, for the procedure's first window (or its end).
  nlohmann::json j = window_answer(session.channel().settle(kEventWait), session);
  j["procedure"] = name;
  j["thread"] = thread;
  return json_response(202, j);
}

}  // namespace host::web
