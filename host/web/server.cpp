#include "host/web/server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sodium.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdarg>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>
#include <thread>

#include "host/web/session_registry.h"

namespace host::web {

namespace {

using SteadyClock = std::chrono::steady_clock;

// What a connection's request and whoever answers it share: the answer may come on another
// thread while the connection is suspended.
struct Exchange {
  std::mutex mutex;
  MHD_Connection* connection = nullptr;  // null once the library let the connection go
  bool suspended = false;
  bool ready = false;
  Response response;
};

// What a connection gathers of a request before it is answered.
struct Pending {
  std::string body;
  size_t received = 0;     // bytes of body, kept or not
  size_t limit = 0;        // bytes of body allowed for the request's path
  bool too_large = false;  // the body is over the limit: what comes is dropped
  bool answered = false;
  std::shared_ptr<Exchange> exchange;
  ~Pending() { sodium_memzero(body.data(), body.size()); }  // it may hold a password
};

// An open connection, for the deadline by which its request must have arrived.
struct Conn {
  int fd = -1;
  std::string peer;      // the socket's peer address
  bool counted = false;  // in the server's own count of the peer's connections
  SteadyClock::time_point since;  // opened, or last answered
  bool receiving = true;          // its next request has not arrived in full yet
  bool cut = false;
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

std::string address_text(const sockaddr* sa) {
  char text[INET6_ADDRSTRLEN] = "";
  if (!sa) return "";
  if (sa->sa_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, text, sizeof text);
  else if (sa->sa_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr, text, sizeof text);
  return text;
}

std::string client_of(MHD_Connection* c) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  return info ? address_text(info->client_addr) : "";
}

MHD_Response* body_of(const Response& r) {
  if (!r.file)
    return MHD_create_response_from_buffer(r.body.size(), const_cast<char*>(r.body.data()),
                                           MHD_RESPMEM_MUST_COPY);
  // A file is read as it is sent; the library closes it with the response.
  const int fd = r.file->release();
  if (fd < 0) return nullptr;
  MHD_Response* m = MHD_create_response_from_fd_at_offset64(r.file->size, fd, r.file->offset);
  if (!m) close(fd);
  return m;
}

MHD_Result send(MHD_Connection* c, const Response& r) {
  MHD_Response* m = body_of(r);
  if (!m) return MHD_NO;
  if (!r.content_type.empty()) MHD_add_response_header(m, "Content-Type", r.content_type.c_str());
  for (const auto& [name, value] : r.headers)
    MHD_add_response_header(m, name.c_str(), value.c_str());
  MHD_Result result = MHD_queue_response(c, static_cast<unsigned>(r.status), m);
  MHD_destroy_response(m);
  return result;
}

Conn* conn_of(MHD_Connection* c) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  return info ? static_cast<Conn*>(info->socket_context) : nullptr;
}

std::string shown(const std::string& address, uint16_t port) {
  return (address.find(':') != std::string::npos ? "[" + address + "]" : address) + ":" +
         std::to_string(port);
}

// Why a listening socket could not be had, as the person who started the server reads it.
std::string bind_failure(int error) {
  switch (error) {
    case EADDRINUSE:
      return "la dirección ya está en uso (otro programa escucha en ese puerto)";
    case EACCES:
      return "no hay permiso para usar ese puerto";
    case EADDRNOTAVAIL:
      return "esa dirección no es de esta máquina";
    default:
      return std::strerror(error);
  }
}

}  // namespace

struct Server::Impl {
  ServerConfig config;
  App* app = nullptr;
  MHD_Daemon* daemon = nullptr;
  int listen_fd = -1;
  uint16_t bound_port = 0;
  std::thread sweeper, deadlines;
  std::mutex mutex;
  std::condition_variable wake;
  bool stopping = false;
  std::mutex conns_mutex;
  std::set<Conn*> conns;
  std::map<std::string, unsigned> per_peer;  // open connections by peer address
  unsigned room = 0;                          // connections allowed in all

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

  void arrived(MHD_Connection* c) {
    if (Conn* k = conn_of(c)) {
      std::lock_guard g(conns_mutex);
      k->receiving = false;
    }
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
        arrived(c);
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
    if (p->exchange) {
      // Called again once resumed: the answer is in.
      std::unique_lock lock(p->exchange->mutex);
      if (!p->exchange->ready || p->answered) return MHD_YES;
      p->answered = true;
      Response r = std::move(p->exchange->response);
      lock.unlock();
      return send(c, r);
    }
    if (p->answered) return MHD_YES;
    arrived(c);
    if (p->too_large) {
      p->answered = true;
      return send(c, refuse_large(p->limit));
    }
    Request req;
    req.method = method;
    req.path = url;
    std::map<std::string, std::string> headers;
    MHD_get_connection_values(c, MHD_HEADER_KIND, &collect, &headers);
    for (auto& [name, value] : headers) req.headers.emplace(lower(name), value);
    MHD_get_connection_values(c, MHD_COOKIE_KIND, &collect, &req.cookies);
    req.body = std::move(p->body);
    req.client = client_of(c);
    auto x = std::make_shared<Exchange>();
    x->connection = c;
    p->exchange = x;
    app->serve(std::move(req), [x](Response r) {
      std::lock_guard g(x->mutex);
      x->response = std::move(r);
      x->ready = true;
      if (x->suspended && x->connection) {
        x->suspended = false;
        MHD_resume_connection(x->connection);
      }
    });
    std::unique_lock lock(x->mutex);
    if (x->ready) {
      p->answered = true;
      Response r = std::move(x->response);
      lock.unlock();
      return send(c, r);
    }
    // The answer waits (a password check, a procedure at work): the connection waits without
    // a thread, and the event loop goes on with the others.
    x->suspended = true;
    MHD_suspend_connection(c);
    return MHD_YES;
  }

  static MHD_Result request_cb(void* cls, MHD_Connection* c, const char* url, const char* method,
                               const char*, const char* upload, size_t* upload_size, void** state) {
    return static_cast<Impl*>(cls)->on_request(c, url, method, upload, upload_size, state);
  }

  static void completed_cb(void* cls, MHD_Connection* c, void** state,
                           MHD_RequestTerminationCode) {
    auto* p = static_cast<Pending*>(*state);
    if (p && p->exchange) {
      std::lock_guard g(p->exchange->mutex);
      p->exchange->connection = nullptr;
    }
    delete p;
    *state = nullptr;
    if (Conn* k = conn_of(c)) {
      auto* i = static_cast<Impl*>(cls);
      std::lock_guard g(i->conns_mutex);
      k->since = SteadyClock::now();
      k->receiving = true;
    }
  }

  // A peer over its limit of connections is not accepted. A proxy's connections are its
  // clients', which it limits itself; every other peer is limited by its own address, so a
  // client that reaches the server past the proxy is limited too.
  // Without proxies the library counts by address itself. A connection is counted when it is
  // accepted, before the next can be, and let go when it closes.
  static MHD_Result accept_cb(void* cls, const sockaddr* addr, socklen_t) {
    auto* i = static_cast<Impl*>(cls);
    if (!i->config.forwarded_for) return MHD_YES;
    std::string peer = address_text(addr);
    if (i->config.from_proxy(peer)) return MHD_YES;
    std::lock_guard g(i->conns_mutex);
    // Over the limit in all, the library would refuse it past this count: refused here.
    if (i->conns.size() >= i->room) return MHD_NO;
    unsigned& open = i->per_peer[peer];
    if (open >= i->config.limits.max_connections_per_address) return MHD_NO;
    ++open;
    return MHD_YES;
  }

  static void connection_cb(void* cls, MHD_Connection* c, void** socket_context,
                            MHD_ConnectionNotificationCode code) {
    auto* i = static_cast<Impl*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      auto* k = new Conn;
      const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
      k->fd = info ? info->connect_fd : -1;
      k->since = SteadyClock::now();
      k->peer = client_of(c);
      k->counted = i->config.forwarded_for && !i->config.from_proxy(k->peer);
      *socket_context = k;
      std::lock_guard g(i->conns_mutex);
      i->conns.insert(k);
    } else if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
      auto* k = static_cast<Conn*>(*socket_context);
      {
        std::lock_guard g(i->conns_mutex);
        i->conns.erase(k);
        if (auto it = i->per_peer.find(k->peer);
            k->counted && it != i->per_peer.end() && --it->second == 0)
          i->per_peer.erase(it);
      }
      delete k;
      *socket_context = nullptr;
    }
  }

  static void log_cb(void* cls, const char* format, va_list ap) {
    char line[512];
    vsnprintf(line, sizeof line, format, ap);
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    static_cast<Impl*>(cls)->app->log("http: " + text);
  }

  // A connection whose request has not arrived in full by its deadline is cut, however
  // steadily its bytes trickle in: the socket is shut down, and the event loop, which sees
  // it end, closes it. Only what the library has not yet closed is touched, under the lock
  // its closing takes too.
  void cut_late_requests() {
    std::unique_lock lock(mutex);
    const auto limit = std::chrono::seconds(config.limits.request_timeout);
    while (!stopping) {
      wake.wait_for(lock, std::chrono::milliseconds(500));
      if (stopping) break;
      size_t cut = 0;
      {
        std::lock_guard g(conns_mutex);
        auto now = SteadyClock::now();
        for (Conn* k : conns)
          if (k->receiving && !k->cut && k->fd >= 0 && now - k->since >= limit) {
            shutdown(k->fd, SHUT_RDWR);
            k->cut = true;
            ++cut;
          }
      }
      if (cut > 0)
        app->log(std::to_string(cut) + " conexion(es) cerrada(s): su solicitud no llego en " +
                 std::to_string(config.limits.request_timeout) + " s");
    }
  }

  void sweep_until_stopped() {
    std::unique_lock lock(mutex);
    auto last_sweep = SteadyClock::now(), last_refresh = SteadyClock::now();
    while (!stopping) {
      // Access taken away from a user ends the user's sessions within about a second.
      wake.wait_for(lock, std::chrono::seconds(1));
      if (stopping) break;
      lock.unlock();
      try {
        app->revoke_changed();
        if (SteadyClock::now() - last_refresh >= kListRefresh) {
          app->refresh_list();
          last_refresh = SteadyClock::now();
        }
      } catch (const std::exception& e) {
        app->log(std::string("no se pudo revisar el acceso de las sesiones: ") + e.what());
      }
      if (SteadyClock::now() - last_sweep >= std::chrono::seconds(15)) {
        app->sweep();
        last_sweep = SteadyClock::now();
      }
      lock.lock();
    }
  }

  // The listening socket, made here so that a failure can say which address was asked for.
  void listen_on() {
    const ServerConfig& cfg = config;
    sockaddr_storage address{};
    socklen_t size = 0;
    if (inet_pton(AF_INET, cfg.address.c_str(),
                  &reinterpret_cast<sockaddr_in*>(&address)->sin_addr) == 1) {
      auto* a = reinterpret_cast<sockaddr_in*>(&address);
      a->sin_family = AF_INET;
      a->sin_port = htons(cfg.port);
      size = sizeof(sockaddr_in);
    } else if (inet_pton(AF_INET6, cfg.address.c_str(),
                         &reinterpret_cast<sockaddr_in6*>(&address)->sin6_addr) == 1) {
      auto* a = reinterpret_cast<sockaddr_in6*>(&address);
      a->sin6_family = AF_INET6;
      a->sin6_port = htons(cfg.port);
      size = sizeof(sockaddr_in6);
    } else {
      throw std::runtime_error("dirección no válida: " + cfg.address);
    }
    std::string where = "no se pudo escuchar en " + shown(cfg.address, cfg.port) + ": ";
    int fd = socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) throw std::runtime_error(where + bind_failure(errno));
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (address.ss_family == AF_INET6) setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd, 1024) != 0) {
      int error = errno;
      close(fd);
      throw std::runtime_error(where + bind_failure(error));
    }
    sockaddr_storage got{};
    socklen_t got_size = sizeof got;
    getsockname(fd, reinterpret_cast<sockaddr*>(&got), &got_size);
    bound_port = ntohs(got.ss_family == AF_INET6
                           ? reinterpret_cast<sockaddr_in6*>(&got)->sin6_port
                           : reinterpret_cast<sockaddr_in*>(&got)->sin_port);
    listen_fd = fd;
  }

  // Room for the connections allowed: each takes a descriptor.
  unsigned connection_room(unsigned wanted) {
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) != 0) return wanted;
    rlim_t need = static_cast<rlim_t>(wanted) + 512;  // files, database connections, threads
    if (r.rlim_cur < need) {
      r.rlim_cur = std::min(need, r.rlim_max);
      setrlimit(RLIMIT_NOFILE, &r);
      getrlimit(RLIMIT_NOFILE, &r);
    }
    if (r.rlim_cur >= need) return wanted;
    unsigned room = r.rlim_cur > 1024 ? static_cast<unsigned>(r.rlim_cur - 512) : 256;
    app->log("max_connections baja a " + std::to_string(room) +
             ": el sistema no da más descriptores de archivo");
    return room;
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
  unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG;
  if (cfg.address.find(':') != std::string::npos) flags |= MHD_USE_IPv6;
  if (cfg.tls.enabled()) {
    if (MHD_is_feature_supported(MHD_FEATURE_TLS) != MHD_YES)
      throw std::runtime_error("esta libmicrohttpd no tiene TLS; use un proxy inverso");
    flags |= MHD_USE_TLS;
  }
  app_->open_list();
  i.listen_on();
  i.room = i.connection_room(cfg.limits.max_connections);
  const char* cert = cfg.tls.enabled() ? cfg.tls.cert_pem.c_str() : nullptr;
  const char* key = cfg.tls.enabled() ? cfg.tls.key_pem.c_str() : nullptr;
  const char* priorities = cfg.tls.enabled() ? cfg.tls.priorities.c_str() : nullptr;
  MHD_OptionItem tls_options[] = {
      {cert ? MHD_OPTION_HTTPS_MEM_CERT : MHD_OPTION_END, 0, const_cast<char*>(cert)},
      {key ? MHD_OPTION_HTTPS_MEM_KEY : MHD_OPTION_END, 0, const_cast<char*>(key)},
      {priorities ? MHD_OPTION_HTTPS_PRIORITIES : MHD_OPTION_END, 0,
       const_cast<char*>(priorities)},
      {MHD_OPTION_END, 0, nullptr},
  };
  unsigned threads = static_cast<unsigned>(std::max(cfg.limits.threads, 1));
  i.daemon = MHD_start_daemon(
      flags, 0, &Impl::accept_cb, &i, &Impl::request_cb, &i, MHD_OPTION_EXTERNAL_LOGGER, &Impl::log_cb,
      &i,  // first, so that it takes every message
      MHD_OPTION_LISTEN_SOCKET, i.listen_fd, MHD_OPTION_THREAD_POOL_SIZE, threads,
      MHD_OPTION_CONNECTION_LIMIT, i.room,
      MHD_OPTION_PER_IP_CONNECTION_LIMIT,
      cfg.forwarded_for ? 0u : cfg.limits.max_connections_per_address, MHD_OPTION_CONNECTION_TIMEOUT,
      cfg.limits.connection_timeout, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
      cfg.limits.connection_memory, MHD_OPTION_STRICT_FOR_CLIENT, 1, MHD_OPTION_NOTIFY_COMPLETED,
      &Impl::completed_cb, &i, MHD_OPTION_NOTIFY_CONNECTION, &Impl::connection_cb, &i,
      MHD_OPTION_ARRAY, tls_options, MHD_OPTION_END);
  if (!i.daemon) {
    close(i.listen_fd);
    i.listen_fd = -1;
    throw std::runtime_error("no se pudo escuchar en " + shown(cfg.address, cfg.port) +
                             (cfg.tls.enabled() ? ": revise el certificado, la clave y tls_priorities"
                                                : ""));
  }
  i.listen_fd = -1;  // the library's now, and it closes it when it stops
  i.stopping = false;
  i.sweeper = std::thread([&i] { i.sweep_until_stopped(); });
  i.deadlines = std::thread([&i] { i.cut_late_requests(); });
}

uint16_t Server::port() const { return impl_->daemon ? impl_->bound_port : 0; }

bool Server::tls() const { return impl_->config.tls.enabled(); }

void Server::stop() {
  Impl& i = *impl_;
  // The waiting requests are answered first, while the event loop can still send them.
  if (i.daemon) app_->stop_waiting();
  {
    std::lock_guard g(i.mutex);
    i.stopping = true;
  }
  i.wake.notify_all();
  if (i.sweeper.joinable()) i.sweeper.join();
  if (i.deadlines.joinable()) i.deadlines.join();
  if (i.daemon) {
    MHD_stop_daemon(i.daemon);
    i.daemon = nullptr;
  }
  if (i.listen_fd >= 0) {
    close(i.listen_fd);
    i.listen_fd = -1;
  }
  app_->end_sessions();
}

}  // namespace host::web
