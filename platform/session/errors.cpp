/*
 * Records a thread's latest error and shows it, keeping the data source's own text of a table
 * error for standard error. report() fills the status, counts the report and passes to the virtual
 * show(). The reporter pointer is shared by the process while the status is per thread, so threads
 * can use one reporter without mixing their details.
 */
#include "platform/session/errors.h"

#include <iostream>

#include "platform/session/session.h"

namespace platform {

namespace {
// Not owned: whoever sets a reporter must keep it alive while it is current.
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
      return "La base de datos rechazó la operación";
    case ErrorCode::Message:
      return {};
  }
  return {};
}

void ErrorClass::report(ErrorCode code, const std::string& text, const std::string& source_text,
                        const std::string& statement) {
  // The procedure field is left alone; it was set beforehand by set_procedure_name().
  auto& s = status();
  s.code = code;
  s.message = text;
  s.source_message = source_text;
  s.statement = statement;
  ++reports_;
  show(s);
}

void ErrorClass::log_source(const std::string& text, const std::string& source_text,
                            const std::string& statement, const std::string& procedure) {
  if (source_text.empty() && statement.empty()) return;
  std::cerr << (procedure.empty() ? "" : procedure + ": ") << text << " [" << source_text << "]"
            << (statement.empty() ? "" : " " + statement) << '\n';
}

void ErrorClass::show(const ErrorStatusClass& s) {
  std::string text = s.message;
  if (s.code == ErrorCode::Message) {
    // The bar separates the two parts, as in "message|reason".
    if (!s.source_message.empty()) text += "|" + s.source_message;
  } else {
    log_source(s.message, s.source_message, s.statement, s.procedure);
  }
  if (Session* session = Session::current()) {
    session->message(s.procedure, text);
  } else if (s.code == ErrorCode::Message || s.source_message.empty()) {
    // A table error with source text is not printed here, because log_source() has already written
    // its message.
    std::cerr << (s.procedure.empty() ? "" : s.procedure + ": ") << text << '\n';
  }
}

ErrorClass* current_error_reporter() { return g_current.load(); }
void set_current_error_reporter(ErrorClass* reporter) { g_current.store(reporter); }

}  // namespace platform
