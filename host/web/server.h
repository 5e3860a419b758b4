#pragma once
// The web window server: the application's routes served over HTTP (or HTTPS when the
// configuration has a certificate) by libmicrohttpd.
//
// An event loop on a few threads serves every connection, so an idle or slow connection costs
// memory only, and a request must arrive in full within a deadline. A request whose answer
// waits (a password check, an event the procedure works on, the page's poll) suspends its
// connection until the answer is in, and holds no thread of the loop meanwhile.
#include <memory>

#include "host/web/app.h"
#include "host/web/config.h"

namespace host::web {

class Server {
 public:
  Server(ServerConfig config, AppParts parts);
  ~Server();  // stops
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Starts listening; throws std::runtime_error when it cannot (address in use, bad TLS files).
  void start();
  // The port listened on (the one the system chose when the configuration said 0).
  uint16_t port() const;
  bool tls() const;
  // Stops listening, waits for the requests in hand and ends every session with its threads.
  void stop();

  App& app() { return *app_; }

 private:
  struct Impl;
  std::unique_ptr<App> app_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace host::web
