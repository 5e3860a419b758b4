#pragma once
// What the web server is told: where it listens, TLS, timeouts, throttling and limits. Read
// from the [web] and [company] sections of the settings file; every setting has a default.
#include <cstdint>
#include <string>
#include <vector>

#include "host/web/session_store.h"
#include "host/web/throttle.h"

namespace platform {
class INIClass;
}

namespace host::web {

struct Limits {
  size_t max_body = 64 * 1024;           // bytes of a request body
  size_t max_upload = 24 * 1024 * 1024;  // bytes of the body of an import (the file in base64)
  // Bytes of a text document (the calculation log) shown in its tab; a longer one shows its
  // first part there, and the whole file is offered as a download.
  uint64_t max_shown_text = 8 * 1024 * 1024;
  size_t connection_memory = 32 * 1024;  // per connection; bounds the request line and headers
  // An open connection costs memory only (the event loop serves them all), so thousands of
  // slow or idle ones leave room for the users.
  unsigned max_connections = 8192;
  // Counted by the socket's peer; the proxies' connections (forwarded_for) are their clients',
  // which they limit themselves.
  unsigned max_connections_per_address = 32;
  unsigned connection_timeout = 60;  // seconds a connection may stay silent
  // Seconds from a connection's opening, or from its previous answer, within which the next
  // request must have arrived in full. Bytes that trickle in do not extend it.
  unsigned request_timeout = 15;
  int password_checks = 4;  // password hashes checked at once (each takes memory)
  int threads = 4;          // threads of the event loop; requests never wait on them
  size_t queued_work = 256;  // logins and logouts waiting for a thread; more are refused
  unsigned max_sessions = 500;              // sessions of the server
  unsigned max_sessions_per_user = 5;       // sessions of one user
  unsigned max_windows_per_session = 16;    // procedures (threads) open in one session
};

// TLS 1.2 and 1.3 only, with forward secrecy and authenticated encryption.
inline constexpr const char* kTlsPriorities =
    "SECURE128:-VERS-ALL:+VERS-TLS1.3:+VERS-TLS1.2:-CIPHER-ALL:+AES-256-GCM:+AES-128-GCM:"
    "+CHACHA20-POLY1305:-MAC-ALL:+AEAD:-KX-ALL:+ECDHE-ECDSA:+ECDHE-RSA:%SAFE_RENEGOTIATION";

// The certificate chain and private key, PEM; TLS is on when both are given.
struct Tls {
  std::string cert_pem, key_pem;
  std::string priorities = kTlsPriorities;  // GnuTLS priority string
  bool enabled() const { return !cert_pem.empty() && !key_pem.empty(); }
};

// The company a session works for: GLO:CIAUSR and GLO:COMPANIA take the code, GLO:EMPRESA the
// name. In the settings ([company]) it overrides the company the database gives the user.
struct Company {
  std::string code, name;
};

struct ServerConfig {
  std::string address = "127.0.0.1";
  uint16_t port = 8080;  // 0 takes any free port
  Tls tls;
  // Cookies marked Secure, with the __Host- prefix: always under TLS, and behind a reverse
  // proxy that speaks TLS to the browsers.
  bool secure_cookies = false;
  // Behind a reverse proxy, the client's address is the last one of X-Forwarded-For, on
  // connections from the proxies only (from the loopback addresses when none are named).
  // Anyone else's header is not believed, and anyone else is limited by its own address.
  bool forwarded_for = false;
  std::vector<std::string> proxies;
  Timeouts timeouts;
  ThrottlePolicy throttle;
  Limits limits;
  Company company;

  bool secure() const { return secure_cookies || tls.enabled(); }
  // Whether a connection from `peer` comes from a proxy whose X-Forwarded-For counts.
  bool from_proxy(const std::string& peer) const;
};

// Sets address and port from "ADDR:PORT" ("[::1]:8080" for IPv6); throws
// std::invalid_argument when it is not one.
void set_listen(ServerConfig& config, const std::string& listen);

// The configuration the settings give. Throws std::invalid_argument for a setting that is not
// valid and std::runtime_error for a TLS file that cannot be read.
ServerConfig config_from_settings(const platform::INIClass& settings);

}  // namespace host::web
