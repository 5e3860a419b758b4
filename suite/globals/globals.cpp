/*
 * Hands out the two sets of shared variables from the calling thread's current session, and throws
 * std::logic_error when there is none.
 */
#include "suite/globals/globals.h"

#include <stdexcept>

#include "platform/session/session.h"

namespace suite {

static platform::Session& session() {
  platform::Session* s = platform::Session::current();
  if (!s) throw std::logic_error("suite globals used outside a host session");
  return *s;
}

FrameworkGlobals& ktb() { return session().state<FrameworkGlobals>(); }
SuiteGlobals& glo() { return session().state<SuiteGlobals>(); }

}  // namespace suite
