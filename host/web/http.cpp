/*
 * Implements the request lookups, response builders and body checks that routes share. A route can
 * test is_json, parse with json_body and answer through json_response or error_response, which
 * wraps the former. File bodies own their descriptor until release hands it over.
 */
#include "host/web/http.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace host::web {

// Matches the name exactly, so callers pass it in lower case. The pointer is into the request's
// own map.
const std::string* Request::header(const std::string& name) const {
  auto it = headers.find(name);
  return it == headers.end() ? nullptr : &it->second;
}

const std::string* Request::cookie(const std::string& name) const {
  auto it = cookies.find(name);
  return it == cookies.end() ? nullptr : &it->second;
}

FileBody::~FileBody() {
  if (fd >= 0) ::close(fd);
}

// Setting `fd` to -1 keeps the destructor from closing a descriptor that now belongs to the
// caller.
int FileBody::release() {
  int out = fd;
  fd = -1;
  return out;
}

// Appends without replacing, so a repeated name is stored twice.
Response& Response::header(std::string name, std::string value) {
  headers.emplace_back(std::move(name), std::move(value));
  return *this;
}

Response json_response(int status, const nlohmann::json& body) {
  Response r;
  r.status = status;
  r.content_type = "application/json; charset=utf-8";
  // Invalid UTF-8 from a procedure's text must not make a response fail.
  r.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return r;
}

Response error_response(int status, const std::string& code, const std::string& message) {
  return json_response(status, {{"error", code}, {"message", message}});
}

void add_security_headers(Response& r) {
  // No inline script or style anywhere: the page is plain modules and style sheets of its own.
  r.header("Content-Security-Policy",
           "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
           "font-src 'self'; connect-src 'self'; base-uri 'none'; form-action 'self'; "
           "frame-ancestors 'none'");
  r.header("X-Content-Type-Options", "nosniff");
  r.header("X-Frame-Options", "DENY");
  r.header("Referrer-Policy", "no-referrer");
  // `cacheable` is read at this moment, so it must be set before the call.
  r.header("Cache-Control", r.cacheable ? "no-cache" : "no-store");
}

bool is_json(const Request& request) {
  const std::string* type = request.header("content-type");
  if (!type) return false;
  // Parameters are dropped before comparing: "Application/JSON; charset=utf-8" ends up as
  // "application/json".
  std::string t = type->substr(0, type->find(';'));
  t.erase(std::remove_if(t.begin(), t.end(), [](unsigned char c) { return std::isspace(c); }),
          t.end());
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
  return t == "application/json";
}

std::optional<nlohmann::json> json_body(const Request& request) {
  // The false argument turns off parse exceptions, so malformed text comes back as a discarded
  // value. Valid JSON such as an array is refused too.
  auto j = nlohmann::json::parse(request.body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return j;
}

}  // namespace host::web
