// Limits on bodies, headers and connections.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "tests/host/web/web_fixture.h"

namespace qxtest::web {
namespace {

class WebLimitsTest : public WebServerTest {
 protected:
  void SetUp() override {
    add_user("ANA", "clave-de-ana");
    config.limits.max_body = 4096;
    config.limits.max_connections_per_address = 3;
    start_server();
  }

  // A connected socket to the server from `from`, with a receive timeout against a hang.
  int connect_raw(const char* from = "127.0.0.1") {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from, &local.sin_addr);
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(server->port());
    inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    timeval tv{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return fd;
  }
  // Makes sure the server has taken the connection: one request answered on it, which stays
  // open. Connections are taken by several threads, not always in the order they came.
  static void answered_once(int fd) {
    std::string request = "GET /api/session HTTP/1.1\r\nHost: x\r\n\r\n";
    ASSERT_EQ(send(fd, request.data(), request.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(request.size()));
    std::string got;
    char buf[4096];
    for (;;) {
      size_t end = got.find("\r\n\r\n");
      if (end != std::string::npos) {
        size_t length = got.find("Content-Length: ");
        ASSERT_NE(length, std::string::npos) << got;
        if (got.size() >= end + 4 + std::stoul(got.substr(length + 16))) break;
      }
      ssize_t n = read(fd, buf, sizeof buf);
      ASSERT_GT(n, 0) << "closed before its answer: " << got;
      got.append(buf, static_cast<size_t>(n));
    }
    EXPECT_EQ(got.rfind("HTTP/1.1 401", 0), 0u) << got;
  }
  // What the server sends back to a raw request until it closes the connection (which it may
  // have done before the request was written).
  static std::string exchange(int fd, const std::string& request) {
    (void)send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string got;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
    return got;
  }
};

TEST_F(WebLimitsTest, ABodyOverTheLimitIsRefused) {
  std::string body = R"({"user":"ANA","password":")" + std::string(5000, 'x') + R"("})";
  HttpResponse declared = client.post("/api/login", body);
  EXPECT_EQ(declared.status, 413);
  EXPECT_EQ(declared.json()["error"], "too_large");
  HttpResponse chunked =
      client.send("POST", "/api/login", &body, {"Content-Type: application/json"}, true);
  EXPECT_EQ(chunked.status, 413) << "a body without a declared length is counted as it comes";
  // One far over the limit is not read to its end: the connection closes under it.
  std::string endless(2 * 1024 * 1024, 'x');
  long status = -1;
  try {
    status = client.send("POST", "/api/login", &endless, {"Content-Type: application/json"}, true)
                 .status;
  } catch (const std::exception&) {
    status = 0;
  }
  EXPECT_TRUE(status == 0 || status == 413) << status;
  // Just under the limit is a body like any other.
  std::string fits =
      R"({"user":"ANA","password":"clave-de-ana","relleno":")" + std::string(3900, 'x') + R"("})";
  EXPECT_EQ(client.post("/api/login", fits).status, 200);
}

TEST_F(WebLimitsTest, HeadersOverTheLimitAreRefused) {
  HttpResponse r = client.get("/api/session", {"X-Relleno: " + std::string(64 * 1024, 'x')});
  EXPECT_EQ(r.status, 431);
  HttpResponse url = client.get("/assets/" + std::string(64 * 1024, 'a') + ".js");
  EXPECT_TRUE(url.status == 414 || url.status == 431) << url.status;
  EXPECT_EQ(client.get("/api/session", {"X-Relleno: " + std::string(2000, 'x')}).status, 401)
      << "ordinary headers are read";
}

TEST_F(WebLimitsTest, ConnectionsPerAddressAreLimited) {
  int held[3];
  for (int& fd : held) {
    fd = connect_raw();
    answered_once(fd);
  }
  // The held connections are open and idle; one more from the same address is closed at once.
  int extra = connect_raw();
  std::string answer = exchange(extra, "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(answer, "") << "no answer on a connection over the limit";
  close(extra);
  // Each held connection is still served.
  std::string served = exchange(held[0], "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(served.rfind("HTTP/1.1 200", 0), 0u) << served.substr(0, 200);
  for (int fd : held) close(fd);
}

TEST_F(WebLimitsTest, AProxysConnectionsAreItsClientsAndOnlyOthersAreLimited) {
  server->stop();
  config.forwarded_for = true;
  config.proxies = {"127.0.0.2"};
  start_server();
  const std::string request = "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  std::vector<int> proxied;
  for (int i = 0; i < 6; ++i) proxied.push_back(connect_raw("127.0.0.2"));
  int direct[3];
  for (int& fd : direct) {
    fd = connect_raw("127.0.0.1");
    answered_once(fd);
  }
  // Past the proxy, a client is limited by its own address, the header notwithstanding.
  int extra = connect_raw("127.0.0.1");
  EXPECT_EQ(exchange(extra, "GET / HTTP/1.1\r\nHost: x\r\nX-Forwarded-For: 10.1.1.1\r\n"
                            "Connection: close\r\n\r\n"),
            "");
  close(extra);
  for (int fd : proxied) {
    EXPECT_EQ(exchange(fd, request).rfind("HTTP/1.1 200", 0), 0u) << "a proxy's connection";
    close(fd);
  }
  for (int fd : direct) close(fd);
}

}  // namespace
}  // namespace qxtest::web
