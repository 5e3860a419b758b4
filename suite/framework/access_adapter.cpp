/*
 * Answers the window runtime's questions about rights and settings by passing them to the
 * framework's procedures. The adapter holds no data: its methods take the user, application, group
 * and company from the session globals at the moment of the call, so a change of session values
 * shows at the next one.
 */
#include "suite/framework/access_adapter.h"

#include "platform/text/text.h"
#include "suite/framework/ktb045.h"
#include "suite/framework/rights.h"
#include "suite/framework/settings.h"
#include "suite/globals/globals.h"

namespace suite {

namespace {

class FrameworkAccess final : public platform::AccessServices {
 public:
  void set_current_procedure(const std::string& key) override {
    ktb().PROCESO = platform::text::cut(key, 25);
  }

  bool verify(const std::string& key, platform::AccessRights& rights) override {
    FrameworkGlobals& k = ktb();
    bool granted = O_VERIFI(k.USUARIO, k.APLICACION, key);
    // Copied after O_VERIFI has run, and whether or not it granted access, since its return value
    // carries only the grant. The order of the four must match the fields of AccessRights.
    rights = {k.A_ADI, k.A_MOD, k.A_BOR, k.A_VERONLY};
    return granted;
  }

  std::string user_group() override { return ktb().GRUPO; }
  std::string company() override { return glo().CIAUSR; }
  std::string version_text() override { return ktb().CNFOPCION; }

  std::string table_setting(const std::string& table) override { return LEERSFL(table); }

  std::string field_setting(const std::string& table, const std::string& control,
                            const std::string& group) override {
    return LEERSFC(table, control, group);
  }

  std::string procedure_setting(const std::string& key) override {
    return LEERSPR(ktb().APLICACION, key);
  }

  std::string control_setting(const std::string& key, const std::string& control,
                              const std::string& group) override {
    return LEERSCC(ktb().APLICACION, key, control, group);
  }

  void show_document(const std::string& name, const std::string& module,
                     const std::string& key) override {
    O_TRAERTF(name, ktb().APLICACION, module, key);
  }

  void define_security(std::vector<std::string>& controls,
                       std::vector<platform::FieldEntry>& fields) override {
    KTB045(controls, fields);
  }
};

}  // namespace

platform::AccessServices& framework_access_services() {
  static FrameworkAccess services;
  return services;
}

// The services object is static, so the pointer handed over stays valid after this returns.
void install_access_services() { platform::set_access_services(&framework_access_services()); }

}  // namespace suite
