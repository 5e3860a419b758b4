#pragma once
// The framework's and the suite's globals of a new host session, as the suite's desktop host
// set them when a user logged in: who the user is, their group, whether they administer the
// framework, the company, and the date and time of the login.
#include "host/web/config.h"
#include "suite/framework/users.h"

namespace host::web {

// Sets the globals of the calling thread's host session.
void enter_session_globals(const suite::User& user, const Company& company);

}  // namespace host::web
