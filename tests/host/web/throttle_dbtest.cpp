// Failed logins lock the user and the address out, for longer at each further failure.
#include <gtest/gtest.h>

#include "tests/host/web/web_fixture.h"

namespace qxtest::web {
namespace {

using std::chrono::seconds;

// Sends right and wrong passwords to the login route of a running server and tells by the status
// whether each was checked (200 or 401) or turned away by a lock (429). SetUp fills config before
// start_server, because the server is built from it at that moment; a test that needs other
// settings stops the server, changes config and starts another. from() puts an address of the
// test's choice in X-Forwarded-For, so that a user's lock and an address's lock can be set off
// separately. Lock times run on the fixture's clock, which the tests advance instead of sleeping.
class WebThrottleTest : public WebServerTest {
 protected:
  void SetUp() override {
    add_user("ANA", "clave-de-ana");
    add_user("LUIS", "clave-de-luis");
    config.throttle.user_failures = 3;
    config.throttle.address_failures = 5;
    config.throttle.first_lock = seconds(2);
    config.forwarded_for = true;  // so that the test can speak from several addresses
    start_server();
  }
  Login from(const std::string& address, const std::string& user, const std::string& password) {
    return login(user, password, {"X-Forwarded-For: " + address});
  }
};

TEST_F(WebThrottleTest, AUserLockedOutIsRefusedEvenWithTheRightPasswordUntilTheLockEnds) {
  // Each failure comes from a different address, so no address gets near its limit of 5 and the
  // lock that follows can only be the user's.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(from("10.0.0." + std::to_string(i), "ANA", "mala").response.status, 401) << i;
  Login refused = from("10.0.0.9", "ANA", "clave-de-ana");
  EXPECT_EQ(refused.response.status, 429);
  EXPECT_EQ(refused.response.header("retry-after"), "2");
  EXPECT_EQ(refused.response.json()["error"], "throttled");
  EXPECT_TRUE(refused.token.empty());
  EXPECT_EQ(from("10.0.0.9", "LUIS", "clave-de-luis").response.status, 200) << "others may";

  clock.advance(seconds(2));
  // This is failure four: the first lock of 2 s has run out, so the password is checked, and its
  // failure starts a lock of 4 s.
  EXPECT_EQ(from("10.0.0.9", "ANA", "mala").response.status, 401) << "checked again";
  Login again = from("10.0.0.9", "ANA", "clave-de-ana");
  EXPECT_EQ(again.response.status, 429);
  EXPECT_EQ(again.response.header("retry-after"), "4") << "the lock doubled";
  clock.advance(seconds(3));
  // One second of the four is left. This refused try neither counts nor lengthens the lock, or the
  // login a second later would fail.
  EXPECT_EQ(from("10.0.0.9", "ANA", "clave-de-ana").response.status, 429);
  clock.advance(seconds(1));
  EXPECT_EQ(from("10.0.0.9", "ANA", "clave-de-ana").response.status, 200);
  // The success cleared the user's count: one failure does not lock it again.
  EXPECT_EQ(from("10.0.0.8", "ANA", "mala").response.status, 401);
  EXPECT_EQ(from("10.0.0.8", "ANA", "clave-de-ana").response.status, 200);
}

TEST_F(WebThrottleTest, AnAddressGuessingManyUsersIsLockedOutForEveryUser) {
  // One failure per user stays under the user limit of 3; only the address reaches its limit of 5.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(from("10.0.0.1", "U" + std::to_string(i), "mala").response.status, 401) << i;
  EXPECT_EQ(from("10.0.0.1", "LUIS", "clave-de-luis").response.status, 429);
  EXPECT_EQ(from("10.0.0.2", "LUIS", "clave-de-luis").response.status, 200);
  // Only the last address of X-Forwarded-For is the proxy's; what comes before, the client wrote.
  EXPECT_EQ(from("10.0.0.2, 10.0.0.1", "ANA", "clave-de-ana").response.status, 429);
  std::string log = log_text();
  EXPECT_NE(log.find("rechazado: demasiados fallos"), std::string::npos) << log;
}

TEST_F(WebThrottleTest, WithoutTheProxySettingTheHeaderIsIgnored) {
  server->stop();
  config.forwarded_for = false;
  start_server();
  for (int i = 0; i < 5; ++i)
    login("U" + std::to_string(i), "mala", {"X-Forwarded-For: 10.0.0." + std::to_string(i)});
  EXPECT_EQ(login("LUIS", "clave-de-luis", {"X-Forwarded-For: 10.0.0.7"}).response.status, 429)
      << "all came from 127.0.0.1";
}

TEST_F(WebThrottleTest, TheHeaderCountsOnlyFromTheNamedProxies) {
  server->stop();
  config.proxies = {"10.9.9.9"};  // the test's connections come from 127.0.0.1, not from it
  start_server();
  for (int i = 0; i < 5; ++i)
    from("10.0.0." + std::to_string(i), "U" + std::to_string(i), "mala");
  EXPECT_EQ(from("10.0.0.7", "LUIS", "clave-de-luis").response.status, 429)
      << "a client that is no proxy wrote the header itself";
}

}  // namespace
}  // namespace qxtest::web
