#pragma once
// The request variables a caller and a called procedure share on one thread. Each thread has
// its own; a procedure called on the same thread sees its caller's.
#include <cstdint>

namespace platform {

// Request codes (GlobalRequest, a window's request).
enum Request : uint8_t {
  kNoRequest = 0,
  kInsertRecord = 1,
  kChangeRecord = 2,
  kDeleteRecord = 3,
  kSelectRecord = 4,
  kViewRecord = 6,
};

// Response codes (GlobalResponse).
enum Response : uint8_t {
  kNoResponse = 0,
  kRequestCompleted = 1,
  kRequestCancelled = 2,
};

uint8_t& GlobalRequest();
uint8_t& GlobalResponse();
uint8_t& VCRRequest();

}  // namespace platform
