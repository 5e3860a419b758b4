// The web server of the browser tests with window procedures of the tests' own, since the
// module exports none yet. It is built only with the tests, is never installed, and listens
// only on a free port of 127.0.0.1. On a fresh database it creates the administrator and
// prints the password as `qxev serve` does; then it serves until SIGTERM or SIGINT.
#include <signal.h>

#include <iostream>

#include "host/web/admin.h"
#include "host/web/server.h"
#include "platform/db/database.h"
#include "platform/session/request.h"
#include "platform/session/session.h"
#include "platform/ui/message_box.h"
#include "platform/ui/open_window.h"
#include "suite/dictionary/dictionary.h"
#include "suite/framework/access_adapter.h"
#include "suite/framework/output.h"
#include "suite/globals/globals.h"
#include "tests/e2e/long_work.h"
#include "tests/e2e/sampler.h"
#include "tests/host/web/test_window.h"

namespace {

// The output device window as a report opens it; what was chosen is told afterwards.
void choose_device() {
  // Over the window of the report that asks, as the report's own window would be.
  platform::ui::OpenWindow report(platform::ui::Window{.title = "Informe de Prueba"});
  suite::ktb().PROCESO = "Qxev:RptHEV";
  suite::O_GETDEV();
  if (platform::GlobalRequest() == platform::kRequestCancelled) return;
  const suite::FrameworkGlobals& k = suite::ktb();
  platform::ui::message({.caption = "Destino elegido",
                         .text = k.DESTINO + ", " + k.GENPRINT + ", " + std::to_string(k.NCOPIAS) +
                                 " copias, " + k.TMPFILE});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "uso: qxev_e2e_server sqlite3://db=ARCHIVO\n";
    return 2;
  }
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  auto db = std::make_shared<platform::db::Database>(argv[1]);
  {
    platform::Session own(db, "QXEV", platform::Session::Kind::Batch);
    platform::SessionScope scope(own);
    suite::migrate(*db);
    if (auto password = host::web::create_first_administrator()) {
      std::cout << "Se creó el usuario administrador \"" << host::web::kFirstAdministrator
                << "\". Su contraseña, que no se mostrará de nuevo:\n\n    " << *password << "\n"
                << std::endl;
    }
    db->close_thread_connection();
  }
  qxtest::web::register_test_window();
  suite::ProcedureRegistry::instance().add({"QXEV:MUESTRA", suite::EntryKind::Procedure,
                                            reinterpret_cast<void*>(&qxtest::e2e::run_sampler)});
  suite::ProcedureRegistry::instance().add({"QXEV:LISTALARGA", suite::EntryKind::Procedure,
                                            reinterpret_cast<void*>(&qxtest::e2e::run_long_list)});
  suite::ProcedureRegistry::instance().add({"QXEV:REGISTROLARGO", suite::EntryKind::Procedure,
                                            reinterpret_cast<void*>(&qxtest::e2e::open_long_log)});
  suite::ProcedureRegistry::instance().add(
      {"QXEV:DESTINO", suite::EntryKind::Procedure, reinterpret_cast<void*>(&choose_device)});
  // The long list is a window of the class library: access is checked as the program does.
  suite::install_access_services();
  qxtest::e2e::install_paced_exports();

  host::web::ServerConfig config;
  config.address = "127.0.0.1";
  config.port = 0;
  std::vector<host::web::MenuEntry> menu = {
      {"Catálogos", "Prueba", "Ventana de Prueba"},
      {"Informes", "Muestra", "Muestra de Controles"},
      {"Catálogos", "ListaLarga", "Lista Larga de Factores"},
      {"Informes", "RegistroLargo", "Registro Largo"},
      {"Informes", "Destino", "Destino del Informe"},
  };
  host::web::Server server(config, {db, menu, host::web::system_now(), {}});
  server.start();
  std::cout << "qxev: sirviendo en http://127.0.0.1:" << server.port() << "/" << std::endl;
  int signal = 0;
  sigwait(&stop, &signal);
  server.stop();
  std::error_code ec;
  std::filesystem::remove_all(qxtest::e2e::sample_folder(), ec);
  platform::remove_list_exports();
  return 0;
}
