#pragma once
// The framework as the window runtime's access and customisation services: the access check
// and rights of O_VERIFI, the settings readers LEERSFL, LEERSFC, LEERSPR and LEERSCC, the
// procedure document of O_TRAERTF and the security definition KTB045, over the session's
// framework and suite globals (user, application, group, company, version text).
#include "platform/classes/access.h"

namespace suite {

// The framework's services; one object for the process, working on the calling thread's
// session.
platform::AccessServices& framework_access_services();

// Makes them the services of every window of the process. The module installs them when it
// loads.
void install_access_services();

}  // namespace suite
