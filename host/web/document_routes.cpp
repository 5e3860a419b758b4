// GET /api/document/ID: a file handed out to the session, in a new tab of the browser, and
// GET /api/document/ID/download: the same file whole, as a download. A text too long for a tab
// shows there as its first part, with the download offered.
#include <cctype>

#include "host/web/app.h"
#include "host/web/document_preview.h"

namespace host::web {

namespace {

constexpr std::string_view kDownload = "/download";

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
  // Ids are base64url: a slash can only begin the suffix.
  const bool download = id.ends_with(kDownload);
  if (download) id.resize(id.size() - kDownload.size());
  auto d = c.session->documents().find(id);
  if (!d) return error_response(404, "not_found", "No existe ese documento.");
  auto file = open_document_file(*d);
  if (!file)
    return error_response(410, "gone", "El documento " + d->name + " ya no se puede leer.");
  auto body = std::make_shared<FileBody>(file->fd, 0, file->size);
  Response r;
  const uint64_t shown = config_.limits.max_shown_text;
  if (!download && is_shown_text(*d) && file->size > shown) {
    std::string head = read_start(file->fd, shown);
    head.resize(first_part_length(head));
    r.content_type = "text/html; charset=utf-8";
    r.body = partial_page(head, d->name, file->size,
                          "/api/document/" + d->id + std::string(kDownload));
    r.header("Content-Disposition", "inline");
    return r;
  }
  r.content_type = d->content_type;
  r.file = std::move(body);
  r.header("Content-Disposition",
           std::string(d->inline_shown && !download ? "inline" : "attachment") +
               "; filename*=UTF-8''" + encoded_name(d->name));
  return r;
}

}  // namespace host::web
