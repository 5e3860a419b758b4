#include "host/web/reporter.h"

#include "platform/session/session.h"

namespace host::web {

void ServerErrorReporter::show(const platform::ErrorStatusClass& s) {
  if (platform::Session::current()) {
    platform::ErrorClass::show(s);
    return;
  }
  std::string text = s.message;
  if (!s.source_message.empty()) text += " (" + s.source_message + ")";
  log_((s.procedure.empty() ? "" : s.procedure + ": ") + text);
}

}  // namespace host::web
