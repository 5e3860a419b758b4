/*
 * Finds embedded files by exact path and picks a media type from a name's ending.
 */
#include "host/web/assets.h"

namespace host::web {

// The pointer refers into the vector embedded_assets() returns by reference, so callers do not own
// it.
const Asset* find_asset(std::string_view path) {
  for (const auto& a : embedded_assets())
    if (path == a.path) return &a;
  return nullptr;
}

std::string content_type(std::string_view path) {
  struct Type {
    std::string_view ending, type;
  };
  static constexpr Type kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
  };
  // Endings match by case: "app.js" gives JavaScript, "APP.JS" the fallback.
  for (const auto& t : kTypes)
    if (path.ends_with(t.ending)) return std::string(t.type);
  return "application/octet-stream";
}

}  // namespace host::web
