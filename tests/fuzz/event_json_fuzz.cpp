// The body of POST /api/event as the web host reads it: any body is either refused with an
// answer that can be sent, or read as an event that writes and reads back as itself.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "host/web/http.h"
#include "platform/ui/json.h"
#include "tests/fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  host::web::Request request;
  request.method = "POST";
  request.path = "/api/event";
  request.headers["content-type"] = "application/json";
  request.body.assign(reinterpret_cast<const char*>(data), size);

  const auto body = host::web::json_body(request);
  if (!body) return 0;
  FUZZ_CHECK(body->is_object(), "json_body gave a %s", body->type_name());

  platform::ui::Event event;
  try {
    event = platform::ui::event_from_json(*body);
  } catch (const std::invalid_argument& refused) {
    // The refusal names the member, which may hold anything the client sent: it must still
    // make an answer.
    const host::web::Response r = host::web::json_response(
        400, {{"error", "bad_request"}, {"message", "El evento no es válido."},
              {"reason", refused.what()}});
    FUZZ_CHECK(r.status == 400 && !r.body.empty(), "no answer to a refused event");
    FUZZ_CHECK(!nlohmann::json::parse(r.body, nullptr, false).is_discarded(),
               "the refusal is not JSON: %s", r.body.c_str());
    return 0;
  }

  const nlohmann::json written = platform::ui::json_of(event);
  platform::ui::Event read_back;
  try {
    read_back = platform::ui::event_from_json(written);
  } catch (const std::invalid_argument& e) {
    FUZZ_CHECK(false, "the event %s does not read back: %s", written.dump().c_str(), e.what());
  }
  const nlohmann::json rewritten = platform::ui::json_of(read_back);
  FUZZ_CHECK(rewritten == written, "the event %s reads back as %s", written.dump().c_str(),
             rewritten.dump().c_str());
  return 0;
}
