#pragma once
// The framework's and the suite's globals of a new host session, as the suite's desktop host
// set them when a user logged in: who the user is, their group, whether they administer the
// framework, the company, and the date and time of the login.
#include "host/web/config.h"
#include "suite/framework/users.h"

namespace host::web {

// The company a session of `user` works for: the settings' [company] when they name a code (with
// its name from the settings, or else from the database), otherwise the user's company, or the
// database's when the user has none (suite::user_company). A [company] name without a code only
// renames. Runs on the thread of a host session on the database.
Company session_company(const suite::User& user, const Company& settings);

// Sets the globals of the calling thread's host session.
void enter_session_globals(const suite::User& user, const Company& company);

}  // namespace host::web
