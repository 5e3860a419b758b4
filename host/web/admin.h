#pragma once
// The first administrator: a database without an administrator gets the user "admin",
// administrator of the framework, with a random password that only the console that started
// the server sees.
#include <optional>
#include <string>

namespace host::web {

inline constexpr const char* kFirstAdministrator = "admin";

// On a database without an administrator (in the calling thread's host session), creates
// the administrator and returns its password, to be shown once and then wiped; nothing when
// the database has one already.
std::optional<std::string> create_first_administrator();

}  // namespace host::web
