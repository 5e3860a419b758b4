#pragma once
// The error reporter (ErrorClass): table access and procedures report errors through the
// current one, which names the procedure that was running and shows the message to the user.
// The reporter is shared by all threads; what it knows of the error in hand lives in a
// per-thread status (ErrorStatusClass).
#include <atomic>
#include <string>

namespace platform {

enum class ErrorCode {
  None = 0,
  DuplicateKey,          // an insert or update met an existing key
  ChangedByAnotherUser,  // the row no longer holds what this user read
  RecordNotFound,        // the row to change or delete is gone
  DatabaseRefused,       // any other refusal of a table operation
  Message,               // a plain notice
};

// What one thread knows of its last error, and the procedure it is running.
struct ErrorStatusClass {
  ErrorCode code = ErrorCode::None;
  std::string message;
  std::string source_message;  // the data source's own text, when there is one
  std::string statement;       // the statement the data source refused, when there is one
  std::string procedure;       // procedure key named by the window that runs
};

class ErrorClass {
 public:
  virtual ~ErrorClass() = default;

  // This thread's status; created on first use in the thread and released at its end.
  static ErrorStatusClass& status();

  void set_procedure_name(const std::string& key) { status().procedure = key; }
  const std::string& procedure_name() const { return status().procedure; }

  // Records the error in the thread's status and shows it. `text` is for the user; the data
  // source's text of a table error and its statement are for the log only.
  void report(ErrorCode code, const std::string& text, const std::string& source_text = {},
              const std::string& statement = {});

  // The log line of a table error, on standard error (a server's log).
  static void log_source(const std::string& text, const std::string& source_text,
                         const std::string& statement, const std::string& procedure = {});

  // Number of reports made through this reporter (all threads).
  long reports() const { return reports_.load(); }

 protected:
  // Shows a report to the user: through the current session's message sink, or standard
  // error outside a session. Hosts override it to show their own way. Of a plain notice the
  // user sees the source text too (it says why a file could not be written, say); of a table
  // error only the message, the rest going to standard error.
  virtual void show(const ErrorStatusClass& status);

 private:
  std::atomic<long> reports_{0};
};

// The texts shown for each error code.
std::string error_text(ErrorCode code);

// The error reporter every table and procedure reports through (the module's own until the
// host gives its own). Process-wide.
ErrorClass* current_error_reporter();
void set_current_error_reporter(ErrorClass* reporter);

}  // namespace platform
