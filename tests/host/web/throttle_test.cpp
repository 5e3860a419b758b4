// The lock-out policy of failed logins, on a clock the test moves.
#include "host/web/throttle.h"

#include <gtest/gtest.h>

namespace {

using host::web::Clock;
using std::chrono::minutes;
using std::chrono::seconds;

class LoginThrottleTest : public ::testing::Test {
 protected:
  host::web::ThrottlePolicy policy() {
    host::web::ThrottlePolicy p;
    p.user_failures = 3;
    p.address_failures = 6;
    p.first_lock = seconds(1);
    p.max_lock = seconds(60);
    p.forget = minutes(30);
    return p;
  }
  Clock::time_point now{Clock::duration(std::chrono::hours(100))};
  host::web::LoginThrottle throttle{policy(), [this] { return now; }};
};

TEST_F(LoginThrottleTest, EachFailureFromTheLockingOneDoublesTheLockUpToTheCeiling) {
  // After failure n of one user (from ever new addresses): the wait.
  const long expected[] = {0, 0, 1, 2, 4, 8, 16, 32, 60, 60};
  for (size_t i = 0; i < std::size(expected); ++i) {
    throttle.failed("ANA", "10.0.0." + std::to_string(i));
    EXPECT_EQ(throttle.wait("ANA", "10.0.1.1").count(), expected[i]) << "failure " << i + 1;
    now += throttle.wait("ANA", "10.0.1.1");  // the client waits what it is told
    EXPECT_EQ(throttle.wait("ANA", "10.0.1.1").count(), 0) << "failure " << i + 1;
  }
}

TEST_F(LoginThrottleTest, TheLockIsPerUserAndPerAddress) {
  for (int i = 0; i < 3; ++i) throttle.failed("ANA", "10.0.0.1");
  EXPECT_GT(throttle.wait("ANA", "10.9.9.9").count(), 0) << "the user, from anywhere";
  EXPECT_EQ(throttle.wait("LUIS", "10.0.0.2").count(), 0) << "another user elsewhere";
  // Six failures from one address, each for another user, lock the address for everybody.
  for (int i = 0; i < 3; ++i) throttle.failed("U" + std::to_string(i), "10.0.0.1");
  EXPECT_GT(throttle.wait("LUIS", "10.0.0.1").count(), 0);
  EXPECT_EQ(throttle.wait("LUIS", "10.0.0.2").count(), 0);
}

TEST_F(LoginThrottleTest, SuccessClearsTheUserButNotTheAddress) {
  for (int i = 0; i < 5; ++i) throttle.failed("ANA", "10.0.0.1");
  now += minutes(2);
  throttle.succeeded("ANA");
  throttle.failed("ANA", "10.0.0.2");
  EXPECT_EQ(throttle.wait("ANA", "10.0.0.2").count(), 0) << "the user's count started again";
  throttle.failed("LUIS", "10.0.0.1");
  EXPECT_GT(throttle.wait("LUIS", "10.0.0.1").count(), 0) << "the address's did not";
}

TEST_F(LoginThrottleTest, FailuresAreForgottenAfterAQuietSpell) {
  for (int i = 0; i < 5; ++i) throttle.failed("ANA", "10.0.0.1");
  now += minutes(30);
  EXPECT_EQ(throttle.wait("ANA", "10.0.0.1").count(), 0);
  throttle.failed("ANA", "10.0.0.1");
  throttle.failed("ANA", "10.0.0.1");
  EXPECT_EQ(throttle.wait("ANA", "10.0.0.1").count(), 0) << "two fresh failures are free";
}

TEST_F(LoginThrottleTest, MemoryIsBoundedWithTheStalestForgottenFirst) {
  host::web::ThrottlePolicy p = policy();
  p.max_entries = 4;
  host::web::LoginThrottle small(p, [this] { return now; });
  for (int i = 0; i < 3; ++i) small.failed("ANA", "10.0.0.1");  // two entries, ANA locked
  now += seconds(1);
  small.failed("B", "10.0.0.2");  // four entries
  now += seconds(1);
  small.failed("C", "10.0.0.3");  // the stalest (ANA's and its address) make room
  EXPECT_EQ(small.wait("ANA", "10.0.0.9").count(), 0);
}

}  // namespace
