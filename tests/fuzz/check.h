#pragma once
// A property of the code under test that every input must keep. A broken one aborts, which
// libFuzzer reports and keeps as a finding, with the input that broke it.
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition, ...)                                        \
  do {                                                                    \
    if (!(condition)) {                                                   \
      std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #condition); \
      std::fprintf(stderr, __VA_ARGS__);                                  \
      std::fputc('\n', stderr);                                           \
      std::abort();                                                       \
    }                                                                     \
  } while (0)
