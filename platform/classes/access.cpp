#include "platform/classes/access.h"

#include <atomic>
#include <stdexcept>

namespace platform {

namespace {
std::atomic<AccessServices*> g_services{nullptr};
}

namespace {
// The byte offset of character `position` of UTF-8 text; its size when it has fewer.
size_t offset_of(const std::string& s, size_t position) {
  size_t chars = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    if (chars == position) return i;
    ++chars;
  }
  return s.size();
}
}  // namespace

char setting_char(const std::string& setting, size_t position) {
  size_t i = offset_of(setting, position);
  if (i >= setting.size()) return ' ';
  unsigned char c = static_cast<unsigned char>(setting[i]);
  return c < 0x80 ? static_cast<char>(c) : '?';
}

std::string setting_part(const std::string& setting, size_t position, size_t count) {
  size_t from = offset_of(setting, position);
  size_t to = offset_of(setting, position + count);
  return setting.substr(from, to - from);
}

AccessServices* access_services() { return g_services.load(); }
void set_access_services(AccessServices* services) { g_services.store(services); }

AccessServices& installed_access_services() {
  AccessServices* s = g_services.load();
  if (!s) throw std::logic_error("no access services installed: a window cannot check access");
  return *s;
}

}  // namespace platform
