// Slow and waiting clients hold no thread of the server: a request that trickles in is cut at
// its deadline, many slow connections from several addresses leave room for a user at work,
// and requests that wait for a busy procedure leave the event loop to the others.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <thread>

#include "tests/host/web/test_window.h"
#include "tests/host/web/web_fixture.h"

namespace qxtest::web {
namespace {

// A socket connected from `from` (a loopback address) to the server, or -1.
int connect_from(const std::string& from, uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, from.c_str(), &local.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return -1;
  }
  timeval tv{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  return fd;
}

// True once the server has closed the connection (what is read ends, or a write fails).
bool closed_by_server(int fd) {
  char buf[256];
  ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
  return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// A procedure that works, without waiting for the user, until the test lets it go.
struct Busy {
  std::mutex mutex;
  std::condition_variable changed;
  bool release = false;
};
Busy& busy() {
  static Busy b;
  return b;
}
void run_busy() {
  std::unique_lock lock(busy().mutex);
  busy().changed.wait(lock, [] { return busy().release; });
}
constexpr const char* kBusy = "QXEV:OCUPADA";

class WebSlowClientTest : public WebServerTest {
 protected:
  void SetUp() override {
    register_test_window();
    suite::ProcedureRegistry::instance().add(
        {kBusy, suite::EntryKind::Procedure, reinterpret_cast<void*>(&run_busy)});
    add_user("ANA", "clave-de-ana");
    add_user("BEA", "clave-de-bea");
    rlimit r{};
    getrlimit(RLIMIT_NOFILE, &r);
    r.rlim_cur = r.rlim_max;  // room for the test's sockets and the server's
    setrlimit(RLIMIT_NOFILE, &r);
  }
  void TearDown() override {
    {
      std::lock_guard g(busy().mutex);
      busy().release = true;
    }
    busy().changed.notify_all();
    WebServerTest::TearDown();
    {
      std::lock_guard g(busy().mutex);
      busy().release = false;
    }
    suite::ProcedureRegistry::instance().remove(kTestProcedure);
    suite::ProcedureRegistry::instance().remove(kBusy);
  }
};

TEST_F(WebSlowClientTest, ARequestThatTricklesInIsCutAtItsDeadline) {
  config.limits.request_timeout = 1;
  start_server();
  int fd = connect_from("127.0.0.1", server->port());
  ASSERT_GE(fd, 0);
  std::string request = "GET /api/session HTTP/1.1\r\nHost: x\r\nX-Lento: ";
  ASSERT_EQ(send(fd, request.data(), request.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(request.size()));
  // A byte every 100 ms would keep a timeout that each byte restarts from ever firing.
  bool cut = false;
  for (int i = 0; i < 60 && !cut; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cut = send(fd, "x", 1, MSG_NOSIGNAL) != 1 || closed_by_server(fd);
  }
  EXPECT_TRUE(cut) << "still open after 6 s of trickling";
  close(fd);
  // The server writes its line once the socket is shut down, so the client may see the cut
  // a moment before the line is there.
  bool logged = false;
  for (int i = 0; i < 40 && !logged; ++i) {
    logged = log_text().find("su solicitud no llego en 1 s") != std::string::npos;
    if (!logged) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(logged) << log_text();

  // A request that arrives in time, on a connection as old as the other, is served.
  int prompt = connect_from("127.0.0.1", server->port());
  ASSERT_GE(prompt, 0);
  std::string whole = "GET /api/session HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  ASSERT_EQ(send(prompt, whole.data(), whole.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(whole.size()));
  char buf[64] = {};
  ASSERT_GT(recv(prompt, buf, sizeof buf - 1, 0), 12);
  EXPECT_EQ(std::string(buf).substr(0, 12), "HTTP/1.1 401");
  close(prompt);
}

TEST_F(WebSlowClientTest, ManySlowConnectionsFromSeveralAddressesLeaveRoomForAUser) {
  start_server();
  // 16 addresses, each at 25 connections (under the limit per address): 400 in all, more
  // than a thread per connection would ever have had.
  std::vector<int> slow;
  for (int a = 2; a < 18; ++a)
    for (int k = 0; k < 25; ++k) {
      int fd = connect_from("127.0.0." + std::to_string(a), server->port());
      ASSERT_GE(fd, 0) << "127.0.0." << a;
      std::string start = "POST /api/login HTTP/1.1\r\nHost: x\r\nX-Lento: ";
      send(fd, start.data(), start.size(), MSG_NOSIGNAL);
      slow.push_back(fd);
    }
  std::atomic<bool> done{false};
  std::thread trickle([&] {
    while (!done.load()) {
      for (int fd : slow) send(fd, "x", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });

  Login ana = login("ANA", "clave-de-ana");
  EXPECT_EQ(ana.response.status, 200);
  HttpResponse started = client.post("/api/start", R"({"procedure":"Prueba"})", ana.with_csrf());
  EXPECT_EQ(started.status, 202);
  HttpResponse typed = client.post(
      "/api/event", R"({"kind":"accept","stack":1,"control":"?TST:CODIGO","text":"A7"})",
      ana.with_csrf());
  EXPECT_EQ(typed.status, 200);
  EXPECT_EQ(typed.json()["view"]["stacks"][0]["windows"][0]["controls"][1]["value"], "A7")
      << typed.body;
  EXPECT_EQ(client.post("/api/logout", "{}", ana.with_csrf()).status, 200);

  done = true;
  trickle.join();
  size_t open = 0;
  for (int fd : slow) {
    open += !closed_by_server(fd);
    close(fd);
  }
  EXPECT_EQ(open, slow.size()) << "the slow connections were kept while within their deadline";
}

TEST_F(WebSlowClientTest, RequestsThatWaitForABusyProcedureHoldNoThread) {
  config.limits.threads = 1;
  start_server();
  Login ana = login("ANA", "clave-de-ana"), bea = login("BEA", "clave-de-bea");
  HttpResponse started = client.post("/api/start", R"({"procedure":"Ocupada"})", ana.with_csrf());
  ASSERT_EQ(started.status, 202);
  ASSERT_EQ(started.json()["state"], "working") << started.body;

  // Several polls wait on the busy session, on a server with one thread.
  std::atomic<int> answered{0};
  std::vector<std::future<long>> polls;
  for (int i = 0; i < 6; ++i)
    polls.push_back(std::async(std::launch::async, [&] {
      long status = client.get("/api/wait", ana.cookie()).status;
      ++answered;
      return status;
    }));
  // Wait until each of them is being served (the server has them all) before BEA asks.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  HttpResponse other = client.get("/api/session", bea.cookie());
  int while_waiting = answered.load();
  EXPECT_EQ(other.status, 200);
  EXPECT_EQ(while_waiting, 0) << "BEA was answered only after a poll let the thread go";
  for (auto& p : polls) EXPECT_EQ(p.get(), 200);
}

}  // namespace
}  // namespace qxtest::web
