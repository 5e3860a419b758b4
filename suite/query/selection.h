#pragma once
// The users' job filter (table USRF): the ranges of job codes a user may see. A user without
// ranges sees every job.
#include <string>

namespace suite {

// True when the job code in KTB:SELFSV (its first entry; blank when empty) is within one of
// the ranges of KTB:USUARIO, or when that user has no ranges at all.
bool O_VERSELFSV();

// Lets `user` see the jobs from `from` to `to` (byte order, both included) besides the ranges
// it already has; a range starting at the same code is replaced. Throws std::invalid_argument
// for a blank user or codes too long.
void add_job_filter(const std::string& user, const std::string& from, const std::string& to);

}  // namespace suite
