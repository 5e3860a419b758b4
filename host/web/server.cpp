#include "host/web/server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sodium.h>
#include <sys/socket.h>

#include <algorithm>
#include <condition_variable>
#include <cstdarg>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace host::web {

namespace {

// What a connection gathers of a request before it is answered.
struct Pending {
  std::string body;
  size_t received = 0;     // bytes of body, kept or not
  size_t limit = 0;        // bytes of body allowed for the request's path
  bool too_large = false;  // the body is over the limit: what comes is dropped
  bool answered = false;
  ~Pending() { sodium_memzero(body.data(), body.size()); }  // it may hold a password
};

MHD_Result collect(void* cls, MHD_ValueKind, const char* key, const char* value) {
  auto* map = static_cast<std::map<std::string, std::string>*>(cls);
  std::string name = key ? key : "";
  map->emplace(std::move(name), value ? value : "");
  return MHD_YES;
}

std::string lower(std::string s) {
  for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

std::string client_of(MHD_Connection* c) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  if (!info || !info->client_addr) return "";
  char text[INET6_ADDRSTRLEN] = "";
  const sockaddr* sa = info->client_addr;
  if (sa->sa_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, text, sizeof text);
  else if (sa->sa_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr, text, sizeof text);
  return text;
}

MHD_Result send(MHD_Connection* c, const Response& r) {
  MHD_Response* m = MHD_create_response_from_buffer(r.body.size(), const_cast<char*>(r.body.data()),
                                                    MHD_RESPMEM_MUST_COPY);
  if (!m) return MHD_NO;
  if (!r.content_type.empty()) MHD_add_response_header(m, "Content-Type", r.content_type.c_str());
  for (const auto& [name, value] : r.headers)
    MHD_add_response_header(m, name.c_str(), value.c_str());
  MHD_Result result = MHD_queue_response(c, static_cast<unsigned>(r.status), m);
  MHD_destroy_response(m);
  return result;
}

}  // namespace

struct Server::Impl {
  ServerConfig config;
  App* app = nullptr;
  MHD_Daemon* daemon = nullptr;
  sockaddr_storage address{};
  std::thread sweeper;
  std::mutex mutex;
  std::condition_variable wake;
  bool stopping = false;

  // A file uploaded for import may be larger than any other request.
  size_t body_limit(const char* url) const {
    return std::strcmp(url, kImportPath) == 0 ? std::max(config.limits.max_upload, config.limits.max_body)
                                               : config.limits.max_body;
  }

  Response refuse_large(size_t limit) const {
    Response r = error_response(413, "too_large",
                                "La solicitud supera el tamaño permitido (" +
                                    std::to_string(limit / 1024) + " KiB).");
    add_security_headers(r);
    r.header("Connection", "close");
    return r;
  }

  MHD_Result on_request(MHD_Connection* c, const char* url, const char* method, const char* upload,
                        size_t* upload_size, void** state) {
    auto* p = static_cast<Pending*>(*state);
    if (!p) {
      p = new Pending;
      *state = p;
      p->limit = body_limit(url);
      const char* length = MHD_lookup_connection_value(c, MHD_HEADER_KIND, "Content-Length");
      if (length && std::strtoull(length, nullptr, 10) > p->limit) {
        p->too_large = p->answered = true;
        return send(c, refuse_large(p->limit));
      }
      return MHD_YES;
    }
    if (*upload_size > 0) {
      p->received += *upload_size;
      if (p->received > p->limit) {
        // The library lets a body without a declared length be answered only once it is in:
        // the rest is dropped as it comes, and one far over the limit is not waited for.
        sodium_memzero(p->body.data(), p->body.size());
        p->body.clear();
        p->too_large = true;
      } else {
        p->body.append(upload, *upload_size);
      }
      *upload_size = 0;
      return p->received > 16 * p->limit ? MHD_NO : MHD_YES;
    }
    if (p->answered) return MHD_YES;
    p->answered = true;
    if (p->too_large) return send(c, refuse_large(p->limit));
    Request req;
    req.method = method;
    req.path = url;
    std::map<std::string, std::string> headers;
    MHD_get_connection_values(c, MHD_HEADER_KIND, &collect, &headers);
    for (auto& [name, value] : headers) req.headers.emplace(lower(name), value);
    MHD_get_connection_values(c, MHD_COOKIE_KIND, &collect, &req.cookies);
    req.body = std::move(p->body);
    req.client = client_of(c);
    Response r = app->handle(req);
    sodium_memzero(req.body.data(), req.body.size());
    return send(c, r);
  }

  static MHD_Result request_cb(void* cls, MHD_Connection* c, const char* url, const char* method,
                               const char*, const char* upload, size_t* upload_size, void** state) {
    return static_cast<Impl*>(cls)->on_request(c, url, method, upload, upload_size, state);
  }

  static void completed_cb(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
    delete static_cast<Pending*>(*state);
    *state = nullptr;
  }

  static void log_cb(void* cls, const char* format, va_list ap) {
    char line[512];
    vsnprintf(line, sizeof line, format, ap);
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    static_cast<Impl*>(cls)->app->log("http: " + text);
  }

  void sweep_until_stopped() {
    std::unique_lock lock(mutex);
    while (!stopping) {
      wake.wait_for(lock, std::chrono::seconds(15));
      if (stopping) break;
      lock.unlock();
      app->sweep();
      lock.lock();
    }
  }
};

Server::Server(ServerConfig config, AppParts parts)
    : app_(std::make_unique<App>(config, std::move(parts))), impl_(std::make_unique<Impl>()) {
  impl_->config = std::move(config);
  impl_->app = app_.get();
}

Server::~Server() { stop(); }

void Server::start() {
  Impl& i = *impl_;
  const ServerConfig& cfg = i.config;
  unsigned flags =
      MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_ERROR_LOG;
  if (inet_pton(AF_INET, cfg.address.c_str(),
                &reinterpret_cast<sockaddr_in*>(&i.address)->sin_addr) == 1) {
    auto* a = reinterpret_cast<sockaddr_in*>(&i.address);
    a->sin_family = AF_INET;
    a->sin_port = htons(cfg.port);
  } else if (inet_pton(AF_INET6, cfg.address.c_str(),
                       &reinterpret_cast<sockaddr_in6*>(&i.address)->sin6_addr) == 1) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&i.address);
    a->sin6_family = AF_INET6;
    a->sin6_port = htons(cfg.port);
    flags |= MHD_USE_IPv6;
  } else {
    throw std::runtime_error("dirección no válida: " + cfg.address);
  }
  if (cfg.tls.enabled()) {
    if (MHD_is_feature_supported(MHD_FEATURE_TLS) != MHD_YES)
      throw std::runtime_error("esta libmicrohttpd no tiene TLS; use un proxy inverso");
    flags |= MHD_USE_TLS;
  }
  const char* cert = cfg.tls.enabled() ? cfg.tls.cert_pem.c_str() : nullptr;
  const char* key = cfg.tls.enabled() ? cfg.tls.key_pem.c_str() : nullptr;
  MHD_OptionItem tls_options[] = {
      {cert ? MHD_OPTION_HTTPS_MEM_CERT : MHD_OPTION_END, 0, const_cast<char*>(cert)},
      {key ? MHD_OPTION_HTTPS_MEM_KEY : MHD_OPTION_END, 0, const_cast<char*>(key)},
      {MHD_OPTION_END, 0, nullptr},
  };
  i.daemon = MHD_start_daemon(
      flags, 0, nullptr, nullptr, &Impl::request_cb, &i, MHD_OPTION_EXTERNAL_LOGGER, &Impl::log_cb,
      &i,  // first, so that it takes every message
      MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&i.address), MHD_OPTION_CONNECTION_LIMIT,
      cfg.limits.max_connections, MHD_OPTION_PER_IP_CONNECTION_LIMIT,
      cfg.limits.max_connections_per_address, MHD_OPTION_CONNECTION_TIMEOUT,
      cfg.limits.connection_timeout, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
      cfg.limits.connection_memory, MHD_OPTION_STRICT_FOR_CLIENT, 1, MHD_OPTION_NOTIFY_COMPLETED,
      &Impl::completed_cb, &i, MHD_OPTION_ARRAY, tls_options, MHD_OPTION_END);
  if (!i.daemon)
    throw std::runtime_error("no se pudo escuchar en " + cfg.address + ":" +
                             std::to_string(cfg.port));
  i.stopping = false;
  i.sweeper = std::thread([&i] { i.sweep_until_stopped(); });
}

uint16_t Server::port() const {
  if (!impl_->daemon) return 0;
  const MHD_DaemonInfo* info = MHD_get_daemon_info(impl_->daemon, MHD_DAEMON_INFO_BIND_PORT);
  return info ? info->port : 0;
}

bool Server::tls() const { return impl_->config.tls.enabled(); }

void Server::stop() {
  Impl& i = *impl_;
  if (i.daemon) {
    MHD_stop_daemon(i.daemon);
    i.daemon = nullptr;
  }
  {
    std::lock_guard g(i.mutex);
    i.stopping = true;
  }
  i.wake.notify_all();
  if (i.sweeper.joinable()) i.sweeper.join();
  app_->end_sessions();
}

}  // namespace host::web
