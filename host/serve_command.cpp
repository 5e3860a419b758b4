// qxev serve: the web window server. It loads the module, initialises it once, serves it to
// browsers until SIGTERM or SIGINT, then ends every session and shuts the module down.
#include <signal.h>
#include <sodium.h>

#include <ctime>
#include <iostream>
#include <memory>
#include <mutex>

#include "host/batch.h"
#include "host/module_loader.h"
#include "host/web/admin.h"
#include "host/web/config.h"
#include "host/web/menu.h"
#include "host/web/reporter.h"
#include "host/web/server.h"
#include "platform/classes/list_export.h"
#include "platform/db/database.h"
#include "platform/settings/ini.h"
#include "suite/dictionary/dictionary.h"
#include "suite/exchange/sheet.h"

namespace host {

namespace {

struct ServeOptions {
  std::string url, listen, settings = "qxev.ini";
  bool url_given = false;
};

void log_line(const std::string& line) {
  static std::mutex m;
  std::time_t t = std::time(nullptr);
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", std::localtime(&t));
  std::lock_guard g(m);
  std::cerr << when << " qxev serve: " << line << std::endl;
}

// --db, else [database] url, else the SQLite file [database] file (qxev.db).
std::string database_url(const ServeOptions& o, const platform::INIClass& settings) {
  if (o.url_given) return o.url;
  if (std::string url = settings.fetch("database", "url"); !url.empty()) return url;
  return "sqlite3://db=" + settings.fetch("database", "file", "qxev.db");
}

// [database] connections, connections_per_user, connection_wait (seconds) and busy_timeout
// (seconds); an empty or 0 setting keeps the default.
platform::db::PoolSettings pool_settings(const platform::INIClass& settings) {
  auto number = [&](const char* key) -> long {
    std::string v = settings.fetch("database", key);
    if (v.empty()) return 0;
    size_t used = 0;
    long n = -1;
    try {
      n = std::stol(v, &used);
    } catch (const std::exception&) {
    }
    if (n < 0 || used != v.size())
      throw std::invalid_argument(std::string("[database] ") + key +
                                  ": se espera un número entero no negativo, no \"" + v + "\"");
    return n;
  };
  platform::db::PoolSettings p;
  p.size = static_cast<int>(number("connections"));
  p.per_user = static_cast<int>(number("connections_per_user"));
  if (long s = number("connection_wait")) p.wait = std::chrono::seconds(s);
  if (long s = number("busy_timeout")) p.busy_timeout = std::chrono::seconds(s);
  return p;
}

// Schema up to date, and the first administrator on a database without users; its password
// goes to the console, once, and nowhere else.
void prepare_database(const std::shared_ptr<platform::db::Database>& db) {
  platform::Session own(db, "QXEV", platform::Session::Kind::Batch);
  platform::SessionScope scope(own);
  int before = suite::migrate(*db);
  if (before != suite::schema_version())
    log_line("esquema en la versión " + std::to_string(suite::schema_version()));
  if (auto password = web::create_first_administrator()) {
    std::cout << "Se creó el usuario administrador \"" << web::kFirstAdministrator
              << "\". Su contraseña, que no se mostrará de nuevo:\n\n    " << *password
              << "\n\nCámbiela con: qxev user passwd " << web::kFirstAdministrator << "\n"
              << std::flush;
    sodium_memzero(password->data(), password->size());
  }
  db->close_thread_connection();
}

int serve(const ServeOptions& o) {
  // Blocked here, before any thread exists, so that every thread inherits the mask and the
  // signals reach only the sigwait below.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  platform::INIClass settings;
  settings.init(o.settings);
  web::ServerConfig config;
  std::shared_ptr<platform::db::Database> db;
  try {
    config = web::config_from_settings(settings);
    if (!o.listen.empty()) web::set_listen(config, o.listen);
    db = std::make_shared<platform::db::Database>(database_url(o, settings),
                                                  pool_settings(settings));
    prepare_database(db);
  } catch (const platform::Halt& h) {
    std::cerr << "qxev: " << h.what() << '\n';
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "qxev: " << e.what() << '\n';
    return 1;
  }

  std::unique_ptr<LoadedModule> module;
  web::ServerErrorReporter reporter(log_line);
  try {
    module = LoadedModule::load(module_path());
    module->init(&reporter, &settings);
  } catch (const std::exception& e) {
    std::cerr << "qxev: " << e.what() << '\n';
    return 1;
  }

  // Lists export their rows as workbooks and CSV files.
  suite::exchange::install_list_export();
  int rc = 0;
  {
    web::Server server(config, {db, web::module_menu(module_path()), web::system_now(), log_line,
                                web::module_defaults(module_path())});
    try {
      server.start();
      std::cout << "qxev: sirviendo en " << (server.tls() ? "https" : "http") << "://"
                << (config.address.find(':') != std::string::npos ? "[" + config.address + "]"
                                                                  : config.address)
                << ":" << server.port() << "/" << std::endl;
      int signal = 0;
      sigwait(&stop_signals, &signal);
      log_line(std::string("deteniendo (") + (signal == SIGTERM ? "SIGTERM" : "SIGINT") + ")");
    } catch (const std::exception& e) {
      std::cerr << "qxev: " << e.what() << '\n';
      rc = 1;
    }
    server.stop();
  }
  // The lists exported for the sessions are theirs only while the server serves them.
  platform::remove_list_exports();
  module->kill();
  log_line("detenido");
  return rc;
}

}  // namespace

void add_serve_command(CLI::App& app) {
  auto o = std::make_shared<ServeOptions>();
  auto* serve_cmd = app.add_subcommand("serve", "sirve el módulo a los navegadores");
  CLI::Option* db = add_db_option(*serve_cmd, o->url);
  db->description("base de datos (por omisión la de la configuración, o sqlite3://db=qxev.db)");
  serve_cmd->add_option("--listen", o->listen, "dirección y puerto, ADDR:PORT (127.0.0.1:8080)");
  serve_cmd->add_option("--settings", o->settings, "archivo de configuración")
      ->capture_default_str();
  serve_cmd->callback([o, db] {
    o->url_given = db->count() > 0;
    if (int rc = serve(*o); rc != 0) throw CLI::RuntimeError(rc);
  });
}

}  // namespace host
