#pragma once
// What the window runtime asks of the suite's framework while a window opens and runs: the
// access check and the user's rights, the screen customisation settings, the procedure's
// document and the security definition window. The runtime knows them only through this
// interface; the framework installs its implementation once per process. A window opens only
// when services are installed: without them no access check could be made.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The four rights of the user on a procedure, each non-zero when granted.
struct AccessRights {
  uint8_t add = 0;        // KTB:A_ADI
  uint8_t change = 0;     // KTB:A_MOD
  uint8_t remove = 0;     // KTB:A_BOR
  uint8_t view_only = 0;  // KTB:A_VERONLY

  // The rights byte: the sum of the four.
  int sum() const { return add + change + remove + view_only; }
};

// One data field of a form as the security definition sees it.
struct FieldEntry {
  std::string control;  // "?FTE:CNSFTE", text(41)
  std::string table;    // "FTE", text(41)
};

class AccessServices {
 public:
  virtual ~AccessServices() = default;

  // KTB:PROCESO := key.
  virtual void set_current_procedure(const std::string& key) = 0;
  // O_VERIFI with the session's user and application: true when the user may run `key`, with
  // the user's rights on it in `rights`.
  virtual bool verify(const std::string& key, AccessRights& rights) = 0;
  // KTB:GRUPO, the user's group.
  virtual std::string user_group() = 0;
  // GLO:CIAUSR, the user's company.
  virtual std::string company() = 0;
  // KTB:CNFOPCION, the version text of the security prompt.
  virtual std::string version_text() = 0;

  // LEERSFL(table, 0).
  virtual std::string table_setting(const std::string& table) = 0;
  // LEERSFC(table, control, group).
  virtual std::string field_setting(const std::string& table, const std::string& control,
                                    const std::string& group) = 0;
  // LEERSPR(KTB:APLICACION, key).
  virtual std::string procedure_setting(const std::string& key) = 0;
  // LEERSCC(KTB:APLICACION, key, control, group).
  virtual std::string control_setting(const std::string& key, const std::string& control,
                                      const std::string& group) = 0;

  // O_TRAERTF(name, KTB:APLICACION, module, key).
  virtual void show_document(const std::string& name, const std::string& module,
                             const std::string& key) = 0;
  // KTB045: the security definition of the procedure in KTB:PROCESO, over the window's
  // customisable controls and form fields.
  virtual void define_security(std::vector<std::string>& controls,
                               std::vector<FieldEntry>& fields) = 0;
};

// The character at `position` (from 0, counting characters) of a setting text; a blank past
// its end, as a setting shorter than the positions read counts as blank there.
char setting_char(const std::string& setting, size_t position);
// `count` characters of a setting text from `position` (from 0).
std::string setting_part(const std::string& setting, size_t position, size_t count);

// Where the customisation settings keep each flag (from 0; the framework's documents count
// from 1). A flag is on when its character is "1".
namespace settings {
// LEERSFL, the table setting of a form.
inline constexpr size_t kTableFieldsCustomised = 18;  // the field settings apply
inline constexpr size_t kTableByGroup = 19;           // "1" to "9": they are the user group's
inline constexpr size_t kTableShut = 20;              // the form closes before it shows
// LEERSFC, the setting of one field.
inline constexpr size_t kFieldLabel = 0;  // the prompt's text, 20 characters
inline constexpr size_t kFieldLabelWidth = 20;
inline constexpr size_t kFieldDisabled = 20;
inline constexpr size_t kFieldNotRequired = 21;
inline constexpr size_t kFieldRequired = 22;
inline constexpr size_t kFieldHidden = 23;
inline constexpr size_t kFieldDisabledOnChange = 24;
// LEERSPR, the procedure setting.
inline constexpr size_t kProcedureCustomised = 0;  // the control settings apply
// LEERSCC, the setting of one control.
inline constexpr size_t kControlKind = 0;    // "1" hide or disable, "2" disable on change
inline constexpr size_t kControlLetter = 1;  // kind 1: "D" (either case) disables
}  // namespace settings

// The installed services (process-wide); null until installed.
AccessServices* access_services();
void set_access_services(AccessServices* services);

// The installed services; throws std::logic_error when none are.
AccessServices& installed_access_services();

}  // namespace platform
