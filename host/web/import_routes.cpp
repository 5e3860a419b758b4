// GET and POST /api/import: an administrator brings in a company's CSV file for a master
// table or a catalogue. The page sends the file's bytes in the request; they are read from
// memory and never written to a file. The page first asks for a check (dry_run) and shows its
// answer; the import proper is a second request with the same file, checked again, since the
// table may have changed in between.
#include <sodium.h>

#include <sstream>

#include "host/web/app.h"
#include "suite/dictionary/dictionary.h"
#include "suite/exchange/import.h"
#include "suite/exchange/tables.h"

namespace host::web {

namespace {

Response forbidden() {
  return error_response(403, "forbidden", "Solo un administrador puede importar datos.");
}

std::optional<std::string> from_base64(const std::string& text) {
  std::string bytes(text.size() / 4 * 3 + 3, '\0');
  size_t size = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                        text.size(), "\r\n", &size, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  bytes.resize(size);
  return bytes;
}

nlohmann::json answer(const std::string& table, bool dry_run,
                      const suite::exchange::ImportResult& r) {
  nlohmann::json problems = nlohmann::json::array();
  for (const auto& p : r.problems)
    problems.push_back({{"line", p.line}, {"column", p.column}, {"reason", p.reason}, {"text", p.text()}});
  return {{"table", table},         {"dry_run", dry_run},       {"ok", r.ok()},
          {"written", r.written},   {"rows", r.rows},           {"inserted", r.inserted},
          {"updated", r.updated},   {"deleted", r.deleted},     {"problems", problems},
          {"more_problems", r.more_problems}};
}

}  // namespace

Response App::import_tables(Context& c) {
  if (!c.session->profile().admin) return forbidden();
  nlohmann::json tables = nlohmann::json::array();
  for (const auto& code : suite::exchange::importable_tables())
    tables.push_back({{"code", code}, {"description", suite::table(code).description}});
  return json_response(200, {{"tables", tables},
                             {"modes", {"insert", "upsert", "replace"}},
                             {"max_bytes", config_.limits.max_upload / 4 * 3}});
}

Response App::import_file(Context& c) {
  if (!c.session->profile().admin) return forbidden();
  auto body = json_body(c.request);
  if (!body || !(*body)["table"].is_string() || !(*body)["file"].is_string() ||
      (body->contains("mode") && !(*body)["mode"].is_string()) ||
      (body->contains("dry_run") && !(*body)["dry_run"].is_boolean()))
    return error_response(400, "bad_request", "Indique la tabla y el archivo.");
  const std::string code = (*body)["table"];
  const platform::db::Table* t = suite::exchange::importable(code);
  if (!t) return error_response(404, "not_found", "No se puede importar la tabla " + code + ".");
  const std::string mode = body->value("mode", "insert");
  suite::exchange::ImportOptions o;
  if (mode == "insert")
    o.mode = suite::exchange::Mode::Insert;
  else if (mode == "upsert")
    o.mode = suite::exchange::Mode::Upsert;
  else if (mode == "replace")
    o.mode = suite::exchange::Mode::Replace;
  else
    return error_response(400, "bad_request", "El modo es insert, upsert o replace.");
  o.dry_run = body->value("dry_run", true);
  auto bytes = from_base64((*body)["file"].get<std::string>());
  if (!bytes) return error_response(400, "bad_request", "El archivo no llegó completo.");
  o.log = [this](const std::string& line) { log("importación: " + line); };

  std::unique_lock busy(import_mutex_, std::try_to_lock);
  if (!busy.owns_lock())
    return error_response(409, "busy",
                          "Hay otra importación en curso; inténtelo de nuevo cuando termine.");
  std::istringstream in(std::move(*bytes));
  auto r = suite::exchange::import_csv(c.session->host().database(), *t, in, o);
  if (r.written)
    log("importación de " + t->code + " por " + c.session->user() + ": " + std::to_string(r.rows) +
        " filas (" + mode + ")");
  return json_response(200, answer(t->code, o.dry_run, r));
}

}  // namespace host::web
