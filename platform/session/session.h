#pragma once
// A host session is one logged-in user: what, for one user, the desktop host program was.
// It holds the user's globals, clipboard, windows and every module's module-wide state; two
// sessions never share any of it. Procedures run on threads of a session; only one of them
// works at a time (the session lock), so module-wide state never races.
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <typeindex>
#include <unordered_map>

namespace platform {

namespace db {
class Database;
}

// Thrown to unwind every frame of a halted session. Nothing may swallow it but the entry of a
// session thread or a batch command.
class Halt : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Session {
 public:
  // Where the session's user sits: a batch command (no windows), a desktop, or a browser.
  enum class Kind { Batch, Desktop, Web };

  explicit Session(std::shared_ptr<db::Database> database = nullptr, std::string user = {},
                   Kind kind = Kind::Batch);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const std::string& user() const { return user_; }
  Kind kind() const { return kind_; }
  db::Database& database() const;
  bool has_database() const { return database_ != nullptr; }

  std::string clipboard() const;
  void set_clipboard(std::string text);

  // Module-wide state of one kind, created on first use; one instance per session.
  template <class T>
  T& state() {
    std::lock_guard guard(state_mutex_);
    auto& slot = state_[std::type_index(typeid(T))];
    if (!slot) slot = std::shared_ptr<void>(new T(), [](void* p) { delete static_cast<T*>(p); });
    return *static_cast<T*>(slot.get());
  }

  // Messages for the user that are not part of a window (error reporter, halt). A window
  // layer installs its own sink; without one they go to standard error.
  using MessageSink = std::function<void(const std::string& caption, const std::string& text)>;
  void set_message_sink(MessageSink sink);
  void message(const std::string& caption, const std::string& text);

  // How a file is shown to this session's user when a procedure asks to open it (a web host
  // offers it in a new browser tab). Without a handler the document opener decides by kind.
  using DocumentHandler = std::function<void(const std::string& path)>;
  void set_document_handler(DocumentHandler handler);
  DocumentHandler document_handler() const;

  // Halt: the session ends; its threads unwind, their transactions roll back.
  bool halted() const;
  std::string halt_message() const;
  [[noreturn]] void halt(const std::string& message);

  // The lock that lets one thread of the session work at a time.
  std::mutex& work_lock() { return work_lock_; }

  // The session of the calling thread, or null outside any session.
  static Session* current();

 private:
  friend class SessionScope;
  std::shared_ptr<db::Database> database_;
  std::string user_;
  Kind kind_;
  DocumentHandler document_handler_;
  mutable std::mutex mutex_;
  std::string clipboard_;
  bool halted_ = false;
  std::string halt_message_;
  MessageSink sink_;
  std::mutex state_mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> state_;
  std::mutex work_lock_;
};

// Binds the calling thread to a session for the scope and holds the session's work lock.
// A scope inside a scope of the same session on the same thread (a callee) takes nothing.
class SessionScope {
 public:
  explicit SessionScope(Session& session);
  ~SessionScope();
  SessionScope(const SessionScope&) = delete;
  SessionScope& operator=(const SessionScope&) = delete;

 private:
  Session* previous_;
  std::unique_lock<std::mutex> lock_;
};

// Releases the session's work lock while the thread waits for the user, and takes it again.
class UserWait {
 public:
  UserWait();
  ~UserWait();
  UserWait(const UserWait&) = delete;
  UserWait& operator=(const UserWait&) = delete;

 private:
  Session* session_;
};

// Starts `work` on a new thread of the session. A halt ends the thread quietly (the session
// keeps the message); per-thread state of the thread is released when it ends.
std::thread start_session_thread(Session& session, std::function<void()> work);

}  // namespace platform
