/*
 * Turns the settings into a checked ServerConfig and answers whether a peer counts as a proxy.
 * config_from_settings reads text values, and the helpers convert each one or throw, so a bad
 * setting yields no configuration at all. Absent numbers and flags take the defaults passed here,
 * while an absent listen address or priority string leaves the struct's own. Proxy addresses are
 * normalized while loading because from_proxy later compares them as plain text.
 */
#include "host/web/config.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/settings/ini.h"

namespace host::web {

namespace {

// Only a value that is present is checked against the range; an empty one returns `fallback` as it
// stands.
long number(const platform::INIClass& s, const char* key, long fallback, long min, long max) {
  std::string text = s.fetch("web", key);
  if (text.empty()) return fallback;
  long v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars stops at the first character it cannot use, so comparing `end` rejects "30m", which
  // would otherwise read as 30. A number too big for long is reported through `ec`.
  if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max)
    throw std::invalid_argument(std::string("[web] ") + key + " debe ser un número entre " +
                                std::to_string(min) + " y " + std::to_string(max) + ": " + text);
  return v;
}

bool flag(const platform::INIClass& s, const char* key) {
  std::string text = s.fetch("web", key, "0");
  if (text == "1") return true;
  if (text == "0") return false;
  throw std::invalid_argument(std::string("[web] ") + key + " debe ser 0 o 1: " + text);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("no se pudo leer " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// `config` is written only after both address and port have passed, so a throw leaves it
// unchanged.
void set_listen(ServerConfig& config, const std::string& listen) {
  auto bad = [&] { return std::invalid_argument("dirección no válida (ADDR:PORT): " + listen); };
  // The last colon separates the port, since IPv6 addresses contain colons themselves:
  // "[::1]:8080" splits at index 5 into "[::1]" and "8080".
  size_t colon = listen.rfind(':');
  if (colon == std::string::npos || colon == 0) throw bad();
  std::string address = listen.substr(0, colon);
  // inet_pton does not accept brackets, so they come off first: "[::1]" becomes "::1".
  if (address.size() > 2 && address.front() == '[' && address.back() == ']')
    address = address.substr(1, address.size() - 2);
  // Large enough for either family; the parsed bytes are discarded, as only validity matters here.
  unsigned char buf[sizeof(in6_addr)];
  if (inet_pton(AF_INET, address.c_str(), buf) != 1 &&
      inet_pton(AF_INET6, address.c_str(), buf) != 1)
    throw bad();
  std::string port_text = listen.substr(colon + 1);
  unsigned port = 0;
  auto [end, ec] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
  // Parsing as unsigned refuses a minus sign, and 65535 is the most that the later cast to
  // uint16_t can hold. Port 0 passes.
  if (port_text.empty() || ec != std::errc() || end != port_text.data() + port_text.size() ||
      port > 65535)
    throw bad();
  config.address = address;
  config.port = static_cast<uint16_t>(port);
}

bool ServerConfig::from_proxy(const std::string& peer) const {
  if (!forwarded_for) return false;
  // Naming any proxy replaces this loopback default, so a local proxy must then be listed too.
  if (proxies.empty()) return peer == "127.0.0.1" || peer == "::1";
  return std::find(proxies.begin(), proxies.end(), peer) != proxies.end();
}

ServerConfig config_from_settings(const platform::INIClass& s) {
  using namespace std::chrono;
  ServerConfig c;
  if (std::string listen = s.fetch("web", "listen"); !listen.empty()) set_listen(c, listen);
  std::string cert = s.fetch("web", "tls_cert"), key = s.fetch("web", "tls_key");
  // True when exactly one of the two is set; both empty simply leaves TLS off.
  if (cert.empty() != key.empty())
    throw std::invalid_argument("[web] tls_cert y tls_key van juntos");
  if (!cert.empty()) {
    c.tls.cert_pem = read_file(cert);
    c.tls.key_pem = read_file(key);
  }
  c.secure_cookies = flag(s, "secure_cookies");
  c.forwarded_for = flag(s, "forwarded_for");
  for (std::string rest = s.fetch("web", "proxies"); !rest.empty();) {
    size_t comma = rest.find(',');
    std::string one = rest.substr(0, comma);
    rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
    size_t b = one.find_first_not_of(' '), e = one.find_last_not_of(' ');
    if (b == std::string::npos) continue;
    one = one.substr(b, e - b + 1);
    // Kept as the server writes a peer's address, so that they compare.
    unsigned char raw[sizeof(in6_addr)];
    char text[INET6_ADDRSTRLEN] = "";
    // Parsing and printing again gives one spelling per address: "0:0:0:0:0:0:0:1" is stored as
    // "::1".
    if (inet_pton(AF_INET, one.c_str(), raw) == 1)
      inet_ntop(AF_INET, raw, text, sizeof text);
    else if (inet_pton(AF_INET6, one.c_str(), raw) == 1)
      inet_ntop(AF_INET6, raw, text, sizeof text);
    else
      throw std::invalid_argument("[web] proxies: " + one + " no es una dirección IP");
    c.proxies.push_back(text);
  }
  c.timeouts.idle = minutes(number(s, "idle_timeout_minutes", 30, 1, 24 * 60));
  c.timeouts.absolute = hours(number(s, "absolute_timeout_hours", 12, 1, 24 * 7));
  c.throttle.user_failures = static_cast<int>(number(s, "login_failures_per_user", 5, 1, 1000));
  c.throttle.address_failures =
      static_cast<int>(number(s, "login_failures_per_address", 20, 1, 100000));
  c.throttle.max_lock = minutes(number(s, "lockout_max_minutes", 15, 1, 24 * 60));
  // Settings in KiB are stored as bytes: the default 64 becomes 65536. The cast comes before the
  // multiplication, so the product is computed in size_t.
  c.limits.max_body = static_cast<size_t>(number(s, "max_body_kib", 64, 1, 16 * 1024)) * 1024;
  c.limits.max_upload =
      static_cast<size_t>(number(s, "max_upload_kib", 24 * 1024, 1, 1024 * 1024)) * 1024;
  c.limits.max_shown_text =
      static_cast<uint64_t>(number(s, "max_shown_text_kib", 8 * 1024, 1, 1024 * 1024)) * 1024;
  c.limits.connection_memory =
      static_cast<size_t>(number(s, "connection_memory_kib", 32, 8, 1024)) * 1024;
  c.limits.max_connections =
      static_cast<unsigned>(number(s, "max_connections", 8192, 1, 1000000));
  c.limits.max_connections_per_address =
      static_cast<unsigned>(number(s, "max_connections_per_address", 32, 1, 100000));
  c.limits.connection_timeout =
      static_cast<unsigned>(number(s, "connection_timeout_seconds", 60, 1, 3600));
  c.limits.request_timeout =
      static_cast<unsigned>(number(s, "request_timeout_seconds", 15, 1, 3600));
  c.limits.threads = static_cast<int>(number(s, "threads", 4, 1, 256));
  c.limits.max_sessions = static_cast<unsigned>(number(s, "max_sessions", 500, 1, 100000));
  c.limits.max_sessions_per_user =
      static_cast<unsigned>(number(s, "max_sessions_per_user", 5, 1, 10000));
  c.limits.max_windows_per_session =
      static_cast<unsigned>(number(s, "max_windows_per_session", 16, 1, 1000));
  // An empty setting keeps kTlsPriorities.
  if (std::string p = s.fetch("web", "tls_priorities"); !p.empty()) c.tls.priorities = p;
  c.company = {s.fetch("company", "code"), s.fetch("company", "name")};
  return c;
}

}  // namespace host::web
