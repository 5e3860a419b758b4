// GET /api/document/ID: a file handed out to the session, in a new tab of the browser.
#include <cctype>

#include "host/web/app.h"

namespace host::web {

namespace {

// Larger files are not held in memory to be served.
constexpr uint64_t kMaxDocument = 256ull * 1024 * 1024;

// The file name as RFC 6266 wants it in Content-Disposition: percent-encoded UTF-8.
std::string encoded_name(const std::string& name) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char ch : name) {
    if (std::isalnum(ch) || ch == '.' || ch == '-' || ch == '_') {
      out += static_cast<char>(ch);
    } else {
      out += '%';
      out += hex[ch >> 4];
      out += hex[ch & 15];
    }
  }
  return out;
}

}  // namespace

Response App::document(Context& c) {
  std::string id = c.request.path.substr(std::string_view("/api/document/").size());
  auto d = c.session->documents().find(id);
  if (!d) return error_response(404, "not_found", "No existe ese documento.");
  auto data = read_document(*d, kMaxDocument);
  if (!data)
    return error_response(410, "gone", "El documento " + d->name + " ya no se puede leer.");
  Response r;
  r.content_type = d->content_type;
  r.body = std::move(*data);
  r.header("Content-Disposition", std::string(d->inline_shown ? "inline" : "attachment") +
                                      "; filename*=UTF-8''" + encoded_name(d->name));
  return r;
}

}  // namespace host::web
