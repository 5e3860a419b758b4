#pragma once
// The time the web server goes by for session timeouts and login throttling. The server reads
// it through a function so that tests can move it on without waiting.
#include <chrono>
#include <functional>

namespace host::web {

using Clock = std::chrono::steady_clock;
using Now = std::function<Clock::time_point()>;

inline Now system_now() {
  return [] { return Clock::now(); };
}

}  // namespace host::web
