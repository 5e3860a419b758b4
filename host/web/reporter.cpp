#include "host/web/reporter.h"

#include "platform/session/session.h"

namespace host::web {

void ServerErrorReporter::show(const platform::ErrorStatusClass& s) {
  std::string logged = (s.procedure.empty() ? "" : s.procedure + ": ") + s.message;
  if (!s.source_message.empty()) logged += " [" + s.source_message + "]";
  if (!s.statement.empty()) logged += " " + s.statement;
  if (!platform::Session::current()) {
    log_(logged);
    return;
  }
  // Of a table error the user reads the message; what the data source said, and the
  // statement, go to the log.
  if (s.code == platform::ErrorCode::Message) {
    platform::ErrorClass::show(s);
    return;
  }
  if (!s.source_message.empty() || !s.statement.empty()) log_(logged);
  platform::ErrorStatusClass shown = s;
  shown.source_message.clear();
  shown.statement.clear();
  platform::ErrorClass::show(shown);
}

}  // namespace host::web
