#include "platform/session/errors.h"

#include <iostream>

#include "platform/session/session.h"

namespace platform {

namespace {
std::atomic<ErrorClass*> g_current{nullptr};
}

ErrorStatusClass& ErrorClass::status() {
  thread_local ErrorStatusClass s;
  return s;
}

std::string error_text(ErrorCode code) {
  switch (code) {
    case ErrorCode::None:
      return {};
    case ErrorCode::DuplicateKey:
      return "Ya existe un registro con esa llave";
    case ErrorCode::ChangedByAnotherUser:
      return "El registro fue modificado por otro usuario";
    case ErrorCode::RecordNotFound:
      return "El registro ya no existe";
    case ErrorCode::DatabaseRefused:
      return "La base de datos rechazo la operacion";
    case ErrorCode::Message:
      return {};
  }
  return {};
}

void ErrorClass::report(ErrorCode code, const std::string& text, const std::string& source_text) {
  auto& s = status();
  s.code = code;
  s.message = text;
  s.source_message = source_text;
  ++reports_;
  show(s);
}

void ErrorClass::show(const ErrorStatusClass& s) {
  std::string text = s.message;
  if (!s.source_message.empty()) text += "|" + s.source_message;
  if (Session* session = Session::current()) {
    session->message(s.procedure, text);
  } else {
    std::cerr << (s.procedure.empty() ? "" : s.procedure + ": ") << text << '\n';
  }
}

ErrorClass* current_error_reporter() { return g_current.load(); }
void set_current_error_reporter(ErrorClass* reporter) { g_current.store(reporter); }

}  // namespace platform
