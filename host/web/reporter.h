#pragma once
// The error reporter the web server gives the module at QXEV:INIT. A report made on a thread
// of a host session goes to that session's user; one made anywhere else (the server's own
// work) goes to the server's log.
#include "host/web/app.h"
#include "platform/session/errors.h"

namespace host::web {

class ServerErrorReporter : public platform::ErrorClass {
 public:
  explicit ServerErrorReporter(Log log) : log_(std::move(log)) {}

 protected:
  void show(const platform::ErrorStatusClass& status) override;

 private:
  Log log_;
};

}  // namespace host::web
