// qxev var get|set: the suite's user variables.
#include <iostream>
#include <memory>
#include <string>

#include "host/batch.h"
#include "platform/db/database.h"
#include "suite/dictionary/dictionary.h"
#include "suite/query/variables.h"

namespace host {

namespace {

// Both callbacks below return 1 on false, before they look up or set a variable.
bool schema_ready(platform::Session& s) {
  if (suite::installed_version(s.database()) > 0) return true;
  std::cerr << "qxev: la base de datos no tiene esquema; ejecute primero qxev db init\n";
  return false;
}

// A callback has no return value, so a failing batch leaves through CLI11's exception with its
// exit code.
void finish(int rc) {
  if (rc != 0) throw CLI::RuntimeError(rc);
}

}  // namespace

// Registers get and set with the same Options type but a separate instance for each; get leaves
// `value` unused. The instances are shared pointers because CLI11 fills them and runs the
// callbacks after this function has returned.
void add_var_commands(CLI::App& app) {
  auto* var = app.add_subcommand("var", "variables de usuario");
  var->require_subcommand(1);

  struct Options {
    std::string url, name, value;
  };
  auto get_o = std::make_shared<Options>();
  auto* get = var->add_subcommand("get", "muestra el valor de una variable");
  add_db_option(*get, get_o->url);
  get->add_option("NAME", get_o->name, "nombre de la variable, como \"HEV:TPCierre\"")->required();
  get->callback([get_o] {
    finish(run_batch(get_o->url, [get_o](platform::Session& s) {
      if (!schema_ready(s)) return 1;
      auto v = suite::find_variable(get_o->name);
      if (!v) {
        std::cerr << "qxev: la variable " << get_o->name << " no existe\n";
        return 1;
      }
      // The value goes out alone on standard output, while errors go to standard error, so a
      // script can capture it directly.
      std::cout << v->value << "\n";
      return 0;
    }));
  });

  auto set_o = std::make_shared<Options>();
  auto* set = var->add_subcommand("set", "cambia el valor de una variable (la crea si no existe)");
  add_db_option(*set, set_o->url);
  set->add_option("NAME", set_o->name, "nombre de la variable")->required();
  set->add_option("VALUE", set_o->value, "valor nuevo")->required();
  set->callback([set_o] {
    finish(run_batch(set_o->url, [set_o](platform::Session& s) {
      if (!schema_ready(s)) return 1;
      // Created and Changed both exit with 0 and differ only in the text. NotANumber exits with 1,
      // as does the return after the switch, which catches an outcome without a case here.
      switch (suite::set_variable(set_o->name, set_o->value)) {
        case suite::SetOutcome::NotANumber:
          std::cerr << "qxev: la variable " << set_o->name
                    << " es Numerica; el valor debe ser un número (con punto decimal)\n";
          return 1;
        case suite::SetOutcome::Created:
          std::cout << "variable " << set_o->name << " creada\n";
          return 0;
        case suite::SetOutcome::Changed:
          std::cout << "variable " << set_o->name << " cambiada\n";
          return 0;
      }
      return 1;
    }));
  });
}

}  // namespace host
