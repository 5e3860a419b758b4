/*
 * Holds one user's state and binds threads to it. SessionScope sets the thread's current session
 * and takes its work lock, UserWait gives that lock up for a while, and halt() marks the session
 * and throws to unwind the thread. The short-lived mutex_ is separate from the work lock, so a
 * thread that is not working can still read the halt state.
 */
#include "platform/session/session.h"

#include <iostream>

#include "platform/session/errors.h"

namespace platform {

namespace {
thread_local Session* tls_session = nullptr;
}

Session::Session(std::shared_ptr<db::Database> database, std::string user, Kind kind)
    : database_(std::move(database)), user_(std::move(user)), kind_(kind) {}

void Session::set_document_handler(DocumentHandler handler) {
  std::lock_guard g(mutex_);
  document_handler_ = std::move(handler);
}

Session::DocumentHandler Session::document_handler() const {
  std::lock_guard g(mutex_);
  return document_handler_;
}

Session::~Session() = default;

db::Database& Session::database() const {
  if (!database_) throw std::logic_error("session without a database");
  return *database_;
}

std::string Session::clipboard() const {
  std::lock_guard g(mutex_);
  return clipboard_;
}

void Session::set_clipboard(std::string text) {
  std::lock_guard g(mutex_);
  clipboard_ = std::move(text);
}

void Session::set_message_sink(MessageSink sink) {
  std::lock_guard g(mutex_);
  sink_ = std::move(sink);
}

void Session::message(const std::string& caption, const std::string& text) {
  // The sink is copied and called unlocked, since it may call session methods that take mutex_,
  // which is not recursive.
  MessageSink sink;
  {
    std::lock_guard g(mutex_);
    sink = sink_;
  }
  if (sink) {
    sink(caption, text);
  } else {
    std::cerr << (caption.empty() ? "" : caption + ": ") << text << '\n';
  }
}

bool Session::halted() const {
  std::lock_guard g(mutex_);
  return halted_;
}

std::string Session::halt_message() const {
  std::lock_guard g(mutex_);
  return halt_message_;
}

// Only the first message is kept and logged, but every call throws.
void Session::halt(const std::string& message) {
  bool first = false;
  {
    std::lock_guard g(mutex_);
    if (!halted_) {
      halted_ = true;
      halt_message_ = message;
      first = true;
    }
  }
  // The server's log keeps who halted, in which procedure, and the whole message with the
  // statement and the data source's text; once per session.
  if (first) {
    const std::string& procedure = ErrorClass::status().procedure;
    std::string line = "sesión detenida" + (user_.empty() ? "" : " de " + user_) +
                       (procedure.empty() ? "" : " en " + procedure) + ": " + message;
    // Control characters become spaces so that the entry stays on one line.
    for (char& ch : line)
      if (static_cast<unsigned char>(ch) < 0x20) ch = ' ';
    std::cerr << "qxev: " << line << std::endl;
  }
  throw Halt(message);
}

Session* Session::current() { return tls_session; }

SessionScope::SessionScope(Session& session) : previous_(tls_session) {
  // A nested scope must not lock again: std::mutex cannot be retaken by the thread that holds it.
  if (previous_ != &session) lock_ = std::unique_lock(session.work_lock());
  tls_session = &session;
}

SessionScope::~SessionScope() { tls_session = previous_; }

// The calling thread must hold the work lock, since it is unlocked here directly.
UserWait::UserWait() : session_(tls_session) {
  if (session_) session_->work_lock().unlock();
}

UserWait::~UserWait() {
  if (session_) session_->work_lock().lock();
}

std::thread start_session_thread(Session& session, std::function<void()> work) {
  // The session is captured by reference and must outlive the thread.
  return std::thread([&session, work = std::move(work)] {
    SessionScope scope(session);
    try {
      // Tested once the lock is held, so work queued behind a halting thread does not start.
      if (!session.halted()) work();
    } catch (const Halt&) {
      // The session keeps the message; the window layer shows it and ends the session.
    }
  });
}

}  // namespace platform
