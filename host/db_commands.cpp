// qxev db init: creates or upgrades the schema.
#include <iostream>

#include "host/batch.h"
#include "platform/db/database.h"
#include "suite/dictionary/dictionary.h"

namespace host {

void add_db_commands(CLI::App& app) {
  auto* db = app.add_subcommand("db", "base de datos");
  db->require_subcommand(1);
  auto* init = db->add_subcommand("init", "crea o actualiza el esquema");
  // Shared with the callback, because CLI11 writes the parsed value into this string after this
  // function has returned.
  auto url = std::make_shared<std::string>();
  add_db_option(*init, *url);
  init->callback([url] {
    int rc = run_batch(*url, [](platform::Session& s) {
      // migrate returns the version it found, not the one it leaves: 0 means there was no schema,
      // and a value equal to schema_version() means there was nothing to upgrade.
      int before = suite::migrate(s.database());
      int now = suite::schema_version();
      if (before == now)
        std::cout << "esquema al día (versión " << now << ")\n";
      else if (before == 0)
        std::cout << "esquema creado (versión " << now << ")\n";
      else
        std::cout << "esquema actualizado de la versión " << before << " a la " << now << "\n";
      return 0;
    });
    // The throw is what gives the process its exit code, since a callback returns nothing.
    if (rc != 0) throw CLI::RuntimeError(rc);
  });
}

}  // namespace host
