/*
 * Keeps three request variables per thread, initially zero, and returns references so that callers
 * read and assign them directly.
 */
#include "platform/session/request.h"

namespace platform {

namespace {
struct ThreadRequests {
  uint8_t request = 0, response = 0, vcr = 0;
};
ThreadRequests& requests() {
  thread_local ThreadRequests r;
  return r;
}
}  // namespace

uint8_t& GlobalRequest() { return requests().request; }
uint8_t& GlobalResponse() { return requests().response; }
uint8_t& VCRRequest() { return requests().vcr; }

}  // namespace platform
