// GET /api/windows, POST /api/event, GET /api/wait, POST /api/files.
#include <stdexcept>

#include "host/web/app.h"
#include "host/web/window_answer.h"
#include "platform/ui/json.h"

namespace host::web {

namespace ui = platform::ui;

Response App::windows(Context& c) {
  ui::Outcome o = c.session->channel().settle(std::chrono::milliseconds(0));
  return json_response(200, window_answer(o, *c.session));
}

Response App::wait(Context& c) {
  ui::Outcome o = c.session->channel().settle(std::chrono::milliseconds(0));
  if (o.state == ui::Outcome::State::kWorking) {
    c.later = Later{c.session, kPollWait, [s = c.session](const ui::Outcome& o) {
                      return json_response(200, window_answer(o, *s));
                    }};
    return {};
  }
  return json_response(200, window_answer(o, *c.session));
}

Response App::event(Context& c) {
  auto body = json_body(c.request);
  if (!body) return error_response(400, "bad_request", "El evento va en un objeto JSON.");
  ui::Event e;
  try {
    e = ui::event_from_json(*body);
  } catch (const std::invalid_argument& x) {
    return json_response(
        400,
        {{"error", "bad_request"}, {"message", "El evento no es válido."}, {"reason", x.what()}});
  }
  ui::Outcome o = c.session->channel().send(std::move(e), std::chrono::milliseconds(0));
  if (o.state == ui::Outcome::State::kWorking) {
    c.later = Later{c.session, kEventWait, [s = c.session](const ui::Outcome& o) {
                      return json_response(200, window_answer(o, *s));
                    }};
    return {};
  }
  nlohmann::json j = window_answer(o, *c.session);
  if (o.state != ui::Outcome::State::kRefused) return json_response(200, j);
  // Refused events reach no procedure; the view tells the page what the window takes now.
  j["error"] = "refused";
  j["message"] = "La ventana no admite esa acción ahora.";
  return json_response(409, j);
}

Response App::files(Context& c) {
  auto body = json_body(c.request);
  if (!body || !(*body)["stack"].is_number_integer() ||
      (body->contains("folder") && !(*body)["folder"].is_string()))
    return error_response(400, "bad_request", "Indique el hilo y la carpeta.");
  int stack = (*body)["stack"];
  std::string folder = body->value("folder", "");
  // The folder listed is always the one the procedure's request names: the client only moves
  // within it.
  ui::SessionView view = c.session->channel().view();
  const ui::StackView* s = view.stack(stack);
  const auto* request = s ? std::get_if<ui::FileRequest>(&s->modal) : nullptr;
  if (!request)
    return error_response(409, "no_file_dialog", "Ese hilo no espera la elección de un archivo.");
  auto entries = ui::folder_entries(*request, folder);
  if (!entries) return error_response(404, "not_found", "No existe esa carpeta.");
  nlohmann::json list = nlohmann::json::array();
  for (const auto& e : *entries) list.push_back({{"name", e.name}, {"folder", e.folder}});
  return json_response(200, {{"stack", stack}, {"folder", folder}, {"entries", list}});
}

}  // namespace host::web
