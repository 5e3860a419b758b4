/*
 * Lends database connections to threads: a thread has at most one per database, taken from a
 * shared pool when first needed. Database::sql() finds the thread's slot and fills it through
 * Pool::take; Hold, Borrow, StatementUse and Transaction keep counters in that same slot, which
 * decide when its connection may be replaced, given back or rolled back. Erasing a slot ends any
 * open transaction and hands the connection to Pool::give_back. One mutex guards the pool's
 * counts, while slots are thread_local and need none, so these objects must end on the thread that
 * made them.
 */
#include "platform/db/database.h"

#include <atomic>
#include <condition_variable>
#include <iostream>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <soci/postgresql/soci-postgresql.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include "platform/db/dialects.h"
#include "platform/session/session.h"

namespace platform::db {

namespace {

// Ids are not reused, so a slot another thread still keeps for a destroyed database cannot be
// taken for a newer one's.
std::atomic<unsigned long> g_next_id{1};

constexpr const char* kAllTaken =
    "Todas las conexiones con la base de datos están ocupadas. Cierre alguna ventana o "
    "inténtelo de nuevo en unos momentos.";
constexpr const char* kUserShare =
    "Tiene abiertas demasiadas ventanas que usan la base de datos. Cierre alguna para abrir "
    "otra.";

}  // namespace

// After a failed reopen sql is null and broken is true, so broken has to be tested before sql is
// used.
struct Connection {
  std::unique_ptr<soci::session> sql;
  bool broken = false;  // a statement found it lost
};

// The connections of one database. Procedure threads (counted takes) may hold all but a few,
// which stay for short tasks, and one user's threads at most their share.
class Pool {
 public:
  Pool(const Url& url, const Dialect& dialect, const PoolSettings& settings)
      : url_(url), dialect_(dialect), settings_(settings), size_(settings.size) {}

  // The place is booked under the lock and the slow work (probing, reopening, connecting) is done
  // without it, so other threads are not held up. A failure there takes the booking back and wakes
  // the waiters. Throws PoolExhausted when nothing came free within settings_.wait.
  std::unique_ptr<Connection> take(bool counted, const std::string& owner) {
    auto deadline = std::chrono::steady_clock::now() + settings_.wait;
    std::unique_lock lock(mutex_);
    for (;;) {
      if (closed_) throw std::logic_error("connection asked of a database that was closed");
      const char* refusal = refusal_locked(counted, owner);
      if (!refusal && !idle_.empty()) {
        auto c = std::move(idle_.back());
        idle_.pop_back();
        account_locked(counted, owner, +1);
        lock.unlock();
        if (c->broken || !dialect_.usable(*c->sql)) {
          try {
            reopen(*c);
          } catch (...) {
            lock.lock();
            account_locked(counted, owner, -1);
            --open_;
            changed_.notify_all();
            throw;
          }
        }
        return c;
      }
      // The first connection tells the size the back end chooses; until then nobody else opens.
      bool may_open = size_ > 0 ? open_ < size_ : open_ == 0;
      if (!refusal && may_open) {
        ++open_;
        account_locked(counted, owner, +1);
        lock.unlock();
        try {
          auto c = std::make_unique<Connection>();
          c->sql = open();
          // Threads arriving meanwhile see size_ 0 and open_ 1 and wait; if this opening fails,
          // open_ returns to 0 and one of them tries instead.
          if (size_ == 0) {
            int size = dialect_.default_pool_size(*c->sql);
            lock.lock();
            size_ = size;
            changed_.notify_all();
            lock.unlock();
          }
          return c;
        } catch (...) {
          // The exception can come with the lock released, and the counts may only be changed
          // under it.
          if (!lock.owns_lock()) lock.lock();
          account_locked(counted, owner, -1);
          --open_;
          changed_.notify_all();
          throw;
        }
      }
      // The lock is held again after the wait, so what is found free on a timeout is still free
      // when the loop goes round.
      if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) {
        const char* now = refusal_locked(counted, owner);
        bool free = !idle_.empty() || (size_ > 0 ? open_ < size_ : open_ == 0);
        if (now || !free) throw PoolExhausted(now ? now : kAllTaken);
        // Something came free at the last moment: take it.
      }
    }
  }

  // `counted` and `owner` must be the values given to take, or the shares no longer add up.
  void give_back(std::unique_ptr<Connection> c, bool counted, const std::string& owner) {
    std::unique_ptr<Connection> closing;
    {
      std::lock_guard lock(mutex_);
      account_locked(counted, owner, -1);
      // The order of the tests matters: a closed pool no longer asks the dialect, which belongs to
      // the Database, and a broken connection may have no session to ask about.
      if (closed_ || c->broken || dialect_.broken(*c->sql)) {
        closing = std::move(c);
        --open_;
      } else {
        idle_.push_back(std::move(c));
      }
      // Waiters wait for different reasons (a full pool, a user's share), so waking just one might
      // wake one that still cannot go on.
      changed_.notify_all();
    }
    // A broken connection's end may wait on the network: never under the lock.
  }

  // Opens the connection again in place; throws ConnectionFailure.
  void reopen(Connection& c) {
    c.broken = true;  // until the new one opens: a failed reopen leaves no session to ask
    c.sql.reset();
    c.sql = open();
    c.broken = false;
  }

  void close() {
    // Declared before the lock and so destroyed after it: the sessions end with the mutex free.
    // Connections still out are closed by give_back.
    std::vector<std::unique_ptr<Connection>> idle;
    std::lock_guard lock(mutex_);
    closed_ = true;
    idle.swap(idle_);
    open_ -= static_cast<int>(idle.size());
  }

  PoolStats stats() const {
    std::lock_guard lock(mutex_);
    return {size_, open_, in_use_, opened_};
  }

 private:
  // Why a take must wait now; null when it need not.
  const char* refusal_locked(bool counted, const std::string& owner) const {
    // An uncounted take is limited only by the size of the pool.
    if (size_ == 0 || !counted) return nullptr;
    if (!owner.empty()) {
      auto it = held_by_.find(owner);
      if (it != held_by_.end() && it->second >= per_user_locked()) return kUserShare;
    }
    if (held_ >= holdable_locked()) return kAllTaken;
    return nullptr;
  }

  // A few connections stay for short tasks (logins, the menu), so that nobody is locked out.
  int holdable_locked() const {
    // With size 16 the reserve is 2, so 14 can be held and a user's default share is 7; with size
    // 3 there is no reserve, and the share is 1.
    int reserve = size_ >= 4 ? std::max(1, size_ / 8) : 0;
    return std::max(1, size_ - reserve);
  }
  int per_user_locked() const {
    if (settings_.per_user > 0) return settings_.per_user;
    return std::max(1, holdable_locked() / 2);
  }

  void account_locked(bool counted, const std::string& owner, int n) {
    in_use_ += n;
    if (!counted) return;
    held_ += n;
    if (!owner.empty()) {
      int& mine = held_by_[owner];
      mine += n;
      // Users holding nothing leave the map, which therefore does not grow with every user seen.
      if (mine <= 0) held_by_.erase(owner);
    }
  }

  // Call it without the mutex, which it locks at the end to count the opening.
  std::unique_ptr<soci::session> open() {
    auto s = std::make_unique<soci::session>();
    try {
      if (url_.backend == Backend::SQLite)
        s->open(*soci::factory_sqlite3(), url_.connect);
      else
        s->open(*soci::factory_postgresql(), url_.connect);
      dialect_.on_connect(*s);
    } catch (const ConnectionFailure&) {
      throw;
    } catch (const soci::soci_error& e) {
      throw ConnectionFailure(dialect_.open_failure(url_.connect, e), e.get_error_message());
    }
    std::lock_guard lock(mutex_);
    ++opened_;
    return s;
  }

  const Url url_;
  const Dialect& dialect_;
  const PoolSettings settings_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::unique_ptr<Connection>> idle_;  // the most recently used last
  // 0 until the first connection has told the back end's choice.
  int size_;
  // open_ also counts connections still being opened; held_ is the counted part of in_use_.
  int open_ = 0, in_use_ = 0, held_ = 0;
  long opened_ = 0;
  std::map<std::string, int> held_by_;
  bool closed_ = false;
};

namespace {

// What one thread does with one database's connection.
struct Slot {
  // Shared, because a thread's slot can outlive the Database and still has to give its connection
  // back.
  std::shared_ptr<Pool> pool;
  std::unique_ptr<Connection> conn;
  // Kept as they were at the take, since the session's user may differ by the time of the return.
  bool counted = false;
  std::string owner;
  int depth = 0;  // nesting of Transaction objects
  bool rollback_only = false;
  int holds = 0;
  int borrows = 0;
  bool borrowed = false;  // taken inside a borrow: goes back at its end
  int active = 0;         // statements running on it

  Slot() = default;
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;
  ~Slot() { release(); }

  void release() {
    if (!conn) return;
    // The next thread must not inherit an open transaction; if the rollback fails, the connection
    // is marked so that the pool closes it.
    if (depth > 0) {
      try {
        conn->sql->rollback();
      } catch (...) {
        conn->broken = true;
      }
    }
    depth = 0;
    rollback_only = false;
    borrowed = false;
    pool->give_back(std::move(conn), counted, owner);
    counted = false;
    owner.clear();
  }
};

// This thread's slots, by database id; what they hold goes back when the thread ends.
std::unordered_map<unsigned long, Slot>& thread_slots() {
  thread_local std::unordered_map<unsigned long, Slot> slots;
  return slots;
}

// The reference stays good while other databases' slots are added, until this id is erased.
Slot& slot_of(unsigned long id, const std::shared_ptr<Pool>& pool) {
  Slot& s = thread_slots()[id];
  if (!s.pool) s.pool = pool;
  return s;
}

// Unlike slot_of it adds no slot, so destructors can find out that theirs has already gone.
Slot* find_slot(unsigned long id) {
  auto& slots = thread_slots();
  auto it = slots.find(id);
  return it == slots.end() ? nullptr : &it->second;
}

std::string current_owner() {
  Session* s = Session::current();
  return s ? s->user() : std::string();
}

// The thread's connection as it is: a transaction's end never replaces it.
soci::session* current_connection(unsigned long id) {
  Slot* s = find_slot(id);
  return s && s->conn ? s->conn->sql.get() : nullptr;
}

}  // namespace

void log_line(std::string text) {
  for (char& ch : text)
    if (static_cast<unsigned char>(ch) < 0x20) ch = ' ';
  std::cerr << "qxev: " << text << std::endl;
}

Url Url::parse(const std::string& url) {
  auto pos = url.find("://");
  if (pos == std::string::npos) throw std::invalid_argument("database URL without a scheme: " + url);
  std::string scheme = url.substr(0, pos);
  std::string rest = url.substr(pos + 3);
  if (scheme == "sqlite3" || scheme == "sqlite") return {Backend::SQLite, rest};
  if (scheme == "postgresql" || scheme == "postgres") return {Backend::PostgreSQL, rest};
  throw std::invalid_argument("unknown database kind '" + scheme + "' (use sqlite3:// or postgresql://)");
}

// No connection is opened here; the first call that needs one does it and meets any failure.
Database::Database(const std::string& url, PoolSettings settings)
    : url_(url), parsed_(Url::parse(url)), settings_(settings), id_(g_next_id++) {
  if (parsed_.backend == Backend::SQLite)
    dialect_ = make_sqlite_dialect(settings_.busy_timeout);
  else
    dialect_ = make_postgresql_dialect();
  pool_ = std::make_shared<Pool>(parsed_, *dialect_, settings_);
}

Database::~Database() {
  thread_slots().erase(id_);
  pool_->close();
}

soci::session& Database::sql() {
  Slot& s = slot_of(id_, pool_);
  if (!s.conn) {
    // Inside a Borrow the take is uncounted and has no owner, so a short task can use the reserve.
    bool counted = s.borrows == 0;
    std::string owner = counted ? current_owner() : std::string();
    s.conn = pool_->take(counted, owner);
    s.counted = counted;
    s.owner = std::move(owner);
    s.borrowed = s.borrows > 0;
  } else if (s.depth == 0 && s.active == 0 &&
             (s.conn->broken || dialect_->broken(*s.conn->sql))) {
    // Reached only with no transaction open and no statement running, as a new session would lose
    // the one and pull the connection from under the other.
    pool_->reopen(*s.conn);
  }
  return *s.conn->sql;
}

void Database::close_thread_connection() {
  Slot* s = find_slot(id_);
  if (!s || s->holds > 0 || s->borrows > 0) return;
  thread_slots().erase(id_);
}

PoolStats Database::pool() const { return pool_->stats(); }

bool Database::connection_lost() const {
  Slot* s = find_slot(id_);
  return s && s->conn && (s->conn->broken || dialect_->broken(*s->conn->sql));
}

// Call it only from a catch handler: the bare throws pass on the exception being handled. It does
// not return.
void Database::rethrow_refusal(const soci::soci_error& e) {
  if (dynamic_cast<const ConnectionFailure*>(&e)) throw;
  Slot* s = find_slot(id_);
  if (s && s->conn && (s->conn->broken || dialect_->broken(*s->conn->sql))) {
    s->conn->broken = true;
    // The user reads the Spanish sentence; the driver's words are for whoever keeps the server.
    log_line("se cortó la conexión con la base de datos: " + e.get_error_message());
    throw ConnectionFailure("Se cortó la conexión con la base de datos.", e.get_error_message());
  }
  throw;
}

int& Database::transaction_depth() { return slot_of(id_, pool_).depth; }
bool& Database::rollback_only() { return slot_of(id_, pool_).rollback_only; }

Hold::Hold(Database& db, const std::string& owner) : db_(db) {
  Slot& s = slot_of(db.id_, db.pool_);
  // Only the Hold that filled the slot may empty it; one made over an existing connection just
  // adds to the count.
  took_ = !s.conn;
  if (took_) {
    s.conn = db.pool_->take(true, owner);
    s.counted = true;
    s.owner = owner;
    s.borrowed = false;
  }
  ++s.holds;
}

Hold::~Hold() {
  Slot* s = find_slot(db_.id_);
  if (!s) return;
  --s->holds;
  if (took_ && s->holds == 0 && s->borrows == 0) thread_slots().erase(db_.id_);
}

Borrow::Borrow(Database& db) : db_(db) { ++slot_of(db.id_, db.pool_).borrows; }

Borrow::~Borrow() {
  Slot* s = find_slot(db_.id_);
  if (!s) return;
  // Nested borrows end with the outermost. A connection the thread had before the borrow stays
  // with it.
  if (--s->borrows > 0 || s->holds > 0) return;
  if (s->borrowed || !s->conn) thread_slots().erase(db_.id_);
}

StatementUse::StatementUse(Database& db) : db_(db) { ++slot_of(db.id_, db.pool_).active; }

StatementUse::~StatementUse() {
  if (Slot* s = find_slot(db_.id_)) --s->active;
}

Transaction::Transaction(Database& db) : db_(db) {
  soci::session& sql = db.sql();
  int& depth = db.transaction_depth();
  outermost_ = depth == 0;
  if (outermost_) {
    db.rollback_only() = false;
    try {
      db.dialect().begin(sql);
    } catch (const soci::soci_error& e) {
      db.rethrow_refusal(e);
    }
  }
  // Counted only once begin has succeeded, because a constructor that throws gets no destructor
  // call to count it down.
  ++depth;
}

void Transaction::commit() {
  if (done_) return;
  // Set before anything can throw, so that the destructor does not count down a second time.
  done_ = true;
  --db_.transaction_depth();
  if (!outermost_) return;
  // Database::sql() would not do here: with the depth back at 0 it could reopen a lost connection,
  // and the commit would then go to a new session without the work.
  soci::session* sql = current_connection(db_.id_);
  if (!sql) throw std::logic_error("commit of a transaction whose connection was given back");
  if (db_.rollback_only()) {
    try {
      sql->rollback();
    } catch (const soci::soci_error&) {
      // Rolled back with the connection anyway.
    }
    throw std::logic_error("commit of a transaction whose inner part failed");
  }
  try {
    sql->commit();
  } catch (const soci::soci_error& e) {
    db_.rethrow_refusal(e);
  }
}

Transaction::~Transaction() {
  if (done_) return;
  --db_.transaction_depth();
  if (!outermost_) {
    // An inner transaction has no rollback of its own. If it ends without commit, this flag makes
    // the outermost commit roll everything back and throw; the next outermost begin clears it.
    db_.rollback_only() = true;
    return;
  }
  try {
    if (soci::session* sql = current_connection(db_.id_)) sql->rollback();
  } catch (...) {
    // The connection is gone; the server has rolled back already.
  }
}

bool in_transaction(Database& db) { return db.transaction_depth() > 0; }

}  // namespace platform::db
