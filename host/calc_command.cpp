// qxev calc: the rating calculation of an evaluation, or of one employee of it, in a batch host
// session. The calculation's log, when it was kept, is shown the batch way: its absolute path on
// standard output.
#include <iostream>
#include <memory>
#include <string>

#include "host/batch.h"
#include "host/module_loader.h"
#include "platform/db/table.h"
#include "platform/text/text.h"
#include "suite/dictionary/dictionary.h"
#include "suite/modules/registry.h"

namespace host {

namespace {

struct CalcOptions {
  std::string url, evaluation, employee, mode;
};

int calculate(const CalcOptions& o, platform::Session& session) {
  if (suite::installed_version(session.database()) == 0) {
    std::cerr << "qxev: la base de datos no tiene esquema; ejecute primero qxev db init\n";
    return 1;
  }
  const std::string mode = o.mode.empty() ? (o.employee.empty() ? "G" : "P") : o.mode;
  const bool per_employee = mode == "P" || mode == "I";
  if (per_employee && o.employee.empty()) {
    std::cerr << "qxev: el modo " << mode << " califica un empleado: indique --employee\n";
    return 1;
  }

  // The calculation takes its codes from the current header and employee records.
  auto& hev = platform::db::file(suite::table("HEV"));
  hev.record().clear();
  hev.record().set("CNSHEV", o.evaluation);
  if (!hev.fetched("HEVLLAVE")) {
    std::cerr << "qxev: la evaluación " << o.evaluation << " no existe\n";
    return 1;
  }
  if (!o.employee.empty()) {
    auto& heve = platform::db::file(suite::table("HEVE"));
    heve.record().clear();
    heve.record().set("CNSHEV", o.evaluation);
    heve.record().set("EMPLEADO", o.employee);
    if (!heve.fetched("HEVELLAVE")) {
      std::cerr << "qxev: el empleado " << o.employee << " no está en la evaluación "
                << o.evaluation << "\n";
      return 1;
    }
  }
  if (!suite::ProcedureRegistry::instance().call("O_CALCCALIFICACION", mode)) {
    std::cerr << "qxev: el módulo no exporta O_CALCCALIFICACION\n";
    return 1;
  }
  return 0;
}

}  // namespace

void add_calc_command(CLI::App& app) {
  auto o = std::make_shared<CalcOptions>();
  auto* calc = app.add_subcommand(
      "calc", "calcula las calificaciones de una evaluación o de un empleado de ella");
  add_db_option(*calc, o->url);
  calc->add_option("--evaluation", o->evaluation, "código de la evaluación (HEV:CNSHEV)")
      ->required();
  calc->add_option("--employee", o->employee, "código del empleado (HEVE:EMPLEADO)");
  calc->add_option("--mode", o->mode,
                   "G toda la evaluación (sin --employee), P el empleado (con --employee), I el "
                   "empleado sin grabar con el método directo")
      ->check(CLI::IsMember({"G", "P", "I"}, CLI::ignore_case));
  calc->callback([o] {
    // CLI11 gives a member as the user typed it.
    o->mode = platform::text::upper(o->mode);
    std::unique_ptr<LoadedModule> module;
    try {
      module = LoadedModule::load(module_path());
    } catch (const std::exception& e) {
      std::cerr << "qxev: " << e.what() << "\n";
      throw CLI::RuntimeError(1);
    }
    module->init(nullptr, nullptr);
    int rc = run_batch(o->url, [o](platform::Session& s) { return calculate(*o, s); });
    module->kill();
    if (rc != 0) throw CLI::RuntimeError(rc);
  });
}

}  // namespace host
