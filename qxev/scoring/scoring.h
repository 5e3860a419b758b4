#pragma once
// The scoring's window procedures. Each runs on the calling thread with the request in
// GlobalRequest and leaves its response in GlobalResponse.

namespace qxev {

// The generation of a job's competency questions, and the list of those questions.
void WinGenOHAV();
void SlcOFIOHAV();

}  // namespace qxev
