/*
 * Fetches the module variables from the calling thread's current session and throws
 * std::logic_error when there is none.
 */
#include "qxev/data/module_state.h"

#include <stdexcept>

#include "platform/session/session.h"

namespace qxev {

ModuleGlobals& module_globals() {
  platform::Session* s = platform::Session::current();
  if (!s) throw std::logic_error("module variables used outside a host session");
  return s->state<ModuleGlobals>();
}

}  // namespace qxev
