#pragma once
// The runtime's test windows with the framework's own services: users, rights and screen
// settings kept in the framework's tables.
#include <string>

#include "platform/db/statement.h"
#include "suite/framework/access_adapter.h"
#include "suite/framework/rights.h"
#include "suite/framework/users.h"
#include "suite/globals/globals.h"
#include "tests/platform/classes/classes_fixture.h"

namespace frameworktest {

class FrameworkWindowTest : public classestest::WindowTest {
 protected:
  FrameworkWindowTest() {
    suite::install_access_services();
    suite::ktb().APLICACION = "QXEV";
    suite::glo().CIAUSR = "07";
  }

  // Logs `code` in: a user of `group`, administrator or not.
  void login(const std::string& code, const std::string& group, bool admin = false) {
    if (!suite::find_user(code)) {
      ASSERT_TRUE(suite::add_user({code, code, group, admin, true, ""}));
    }
    suite::ktb().USUARIO = code;
    suite::ktb().GRUPO = group;
  }

  // The rights of the user on the test procedures: the list, its forms and its lookup.
  void grant(const std::string& user, const suite::Rights& on_list,
             const suite::Rights& on_forms = {1, 1, 1, 1}) {
    suite::grant_rights(suite::Grantee::User, user, "QXEV", "Prueba:BrwFactores", on_list);
    for (const char* form : {"Prueba:FrmFactor", "Prueba:FrmPregunta", "Prueba:FrmValor"}) {
      suite::grant_rights(suite::Grantee::User, user, "QXEV", form, on_forms);
    }
  }

  // A statement of the test's own data.
  void exec(const std::string& sql) { platform::db::Query(tdb.db(), sql).execute(); }
};

}  // namespace frameworktest
