#pragma once
// Ports for the servers that tests and benchmarks start of their own.

namespace qxtest {

// A loopback port that no one was listening on a moment ago.
int free_port();

}  // namespace qxtest
