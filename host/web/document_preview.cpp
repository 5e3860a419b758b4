#include "host/web/document_preview.h"

#include <cstdio>

namespace host::web {

namespace {

// Bytes of the UTF-8 character that `lead` starts; 1 for a byte that starts none.
size_t char_length(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

void escape_into(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
}

std::string escaped(std::string_view text) {
  std::string out;
  escape_into(out, text);
  return out;
}

}  // namespace

size_t first_part_length(std::string_view head) {
  const size_t line_end = head.rfind('\n');
  if (line_end != std::string_view::npos) return line_end + 1;
  // One line longer than the part: cut between two characters. A character has at most three
  // bytes after its first.
  size_t lead = head.size();
  for (int back = 0; lead > 0 && back < 4; ++back) {
    --lead;
    if ((static_cast<unsigned char>(head[lead]) & 0xC0) != 0x80) break;
  }
  if (lead == head.size()) return 0;
  const auto first = static_cast<unsigned char>(head[lead]);
  if ((first & 0xC0) == 0x80) return head.size();  // not UTF-8 there: cut where it is
  return lead + char_length(first) <= head.size() ? head.size() : lead;
}

std::string size_text(uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  static const char* units[] = {"KB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes) / 1024.0;
  int unit = 0;
  while (value >= 1024.0 && unit < 3) {
    value /= 1024.0;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
  std::string s = text;
  if (auto dot = s.find('.'); dot != std::string::npos) s[dot] = ',';
  return s;
}

std::string partial_page(std::string_view first, const std::string& name, uint64_t size,
                         const std::string& download_url) {
  const std::string shown = size_text(first.size()), whole = size_text(size);
  const std::string link = "<a class=\"download\" href=\"" + escaped(download_url) + "\" download=\"" +
                           escaped(name) + "\">Descargar el archivo entero (" + whole + ")</a>";
  std::string page;
  page.reserve(first.size() + first.size() / 16 + 1024);
  page += "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
  escape_into(page, name);
  page += "</title>\n<link rel=\"stylesheet\" href=\"/assets/document.css\">\n</head>\n<body>\n";
  page += "<p class=\"cut\" id=\"cut-top\">Se muestra la primera parte de " + escaped(name) + ": " +
          shown + " de " + whole + ". " + link + "</p>\n";
  // The line end right after <pre> is the page's: a browser drops it, never the text's own.
  page += "<pre id=\"text\">\n";
  escape_into(page, first);
  page += "</pre>\n<p class=\"cut\" id=\"cut-end\">El archivo continúa: quedan " +
          size_text(size - first.size()) + " sin mostrar de " + whole + " en total. " + link +
          "</p>\n</body>\n</html>\n";
  return page;
}

}  // namespace host::web
