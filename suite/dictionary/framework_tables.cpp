// The framework's own tables: companies, users, rights, screen customisation, user variables, numbering,
// reference-table definitions and the users' job filters.
//
// Codes that the framework compares (users, groups, applications, procedure keys, table codes,
// control names) are stored upper-cased, so that "Qxev:FrmFTE" and "QXEV:FRMFTE" name the same
// procedure; the readers upper-case what they are given. Names whose letter case matters (user
// variables, reference attributes) and setting letters are stored as given.
#include "suite/dictionary/dictionary.h"

namespace suite {

using platform::db::Column;
using platform::db::Key;
using platform::db::OnDelete;
using platform::db::Relation;
using platform::db::Table;
using platform::db::Type;

namespace {

Column text(const char* name, int width) { return {name, Type::Text, width}; }
Column byte(const char* name) { return {name, Type::Byte, 0}; }

}  // namespace

void declare_framework_tables(platform::db::Dictionary& d) {
  {
    // The companies of the suite. The one marked PRINCIPAL is the database's company: the one
    // a session works for when its user has none of their own.
    Table t;
    t.code = "CIA";
    t.description = "Compañías";
    t.columns = {text("COMPANIA", 20), text("NOMBRE", 60), byte("PRINCIPAL")};
    t.keys = {{"CIALLAVE", {"COMPANIA"}, true, true}};
    d.add(std::move(t));
  }
  {
    // The password is kept only as an argon2id hash string; a blank hash means that the user
    // cannot log in until a password is set. COMPANIA is the company the user works for (a
    // CIA code); blank: the database's company.
    Table t;
    t.code = "USR";
    t.description = "Usuarios";
    t.columns = {text("USUARIO", 20), text("NOMBRE", 60), text("GRUPO", 4),  text("CLAVE", 128),
                 byte("ESADMIN"),     byte("ACTIVO"),     text("COMPANIA", 20)};
    t.keys = {{"USRLLAVE", {"USUARIO"}, true, true}, {"USRLLAVE1", {"GRUPO"}, false, false}};
    d.add(std::move(t));
  }
  {
    // Rights of a user (TIPO "U", CODIGO the user) or of a group (TIPO "G", CODIGO the group)
    // on one procedure key. A row grants access to the procedure, even when all four bytes
    // are 0; no row denies it.
    Table t;
    t.code = "DER";
    t.description = "Derechos por usuario o grupo y procedimiento";
    t.columns = {text("TIPO", 1), text("CODIGO", 20), text("APLICACION", 12), text("PROCESO", 25),
                 byte("A_ADI"),   byte("A_MOD"),      byte("A_BOR"),          byte("A_VERONLY")};
    t.keys = {{"DERLLAVE", {"TIPO", "CODIGO", "APLICACION", "PROCESO"}, true, true}};
    d.add(std::move(t));
  }
  {
    // Table settings: CAMPOS switches the field settings of the table's forms on, PORGRUPO
    // makes them per user group, BLOQUEADA shuts the table's forms at once.
    Table t;
    t.code = "SFL";
    t.description = "Configuración de tablas";
    t.columns = {text("TABLA", 41), byte("CAMPOS"), byte("PORGRUPO"), byte("BLOQUEADA")};
    t.keys = {{"SFLLLAVE", {"TABLA"}, true, true}};
    d.add(std::move(t));
  }
  {
    // Field settings of one form field, for one group or (GRUPO blank) for every group:
    // a label replacing the prompt, and what happens to the entry.
    Table t;
    t.code = "SFC";
    t.description = "Configuración de campos";
    t.columns = {text("TABLA", 41),    text("CONTROL", 41), text("GRUPO", 4),
                 text("ETIQUETA", 20), byte("DESHABILITA"), byte("NOREQUERIDO"),
                 byte("REQUERIDO"),    byte("OCULTA"),      byte("NOCAMBIA")};
    t.keys = {{"SFCLLAVE", {"TABLA", "CONTROL", "GRUPO"}, true, true}};
    d.add(std::move(t));
  }
  {
    // Procedure settings: CONTROLES tells that the procedure's controls have settings in SCC;
    // DOCUMENTO is the address of the procedure's document.
    Table t;
    t.code = "SPR";
    t.description = "Configuración de procedimientos";
    t.columns = {text("APLICACION", 12), text("PROCESO", 25), byte("CONTROLES"),
                 text("DOCUMENTO", 255)};
    t.keys = {{"SPRLLAVE", {"APLICACION", "PROCESO"}, true, true}};
    d.add(std::move(t));
  }
  {
    // Control settings of one control of a procedure, for one group or (GRUPO blank) for
    // every group: TIPO "1" hides the control (disables it when LETRA is "D" or "d"), TIPO
    // "2" with a LETRA disables it on a change.
    Table t;
    t.code = "SCC";
    t.description = "Configuración de controles";
    t.columns = {text("APLICACION", 12), text("PROCESO", 25), text("CONTROL", 41),
                 text("GRUPO", 4),       text("TIPO", 1),     text("LETRA", 1)};
    t.keys = {{"SCCLLAVE", {"APLICACION", "PROCESO", "CONTROL", "GRUPO"}, true, true}};
    d.add(std::move(t));
  }
  {
    // The jobs a user may see, as ranges of job codes; a user without rows sees every job.
    Table t;
    t.code = "USRF";
    t.description = "Filtro de oficios por usuario";
    t.columns = {text("USUARIO", 20), text("DESDE", 20), text("HASTA", 20)};
    t.keys = {{"USRFLLAVE", {"USUARIO", "DESDE"}, true, true}};
    t.parents = {Relation{"USR", {"USUARIO"}, {"USUARIO"}, OnDelete::Cascade}};
    d.add(std::move(t));
  }
  {
    Table t;
    t.code = "VSV";
    t.description = "Variables de usuario";
    t.columns = {text("IDVARIABLE", 50), text("VALOR", 254), text("DESCRIPCION", 60),
                 text("TIPO", 12), text("DEFECTO", 254)};
    t.keys = {{"VSVLLAVE", {"IDVARIABLE"}, true, true}};
    d.add(std::move(t));
  }
  {
    // The last number handed out under each numbering key.
    Table t;
    t.code = "CNS";
    t.description = "Consecutivos";
    t.columns = {text("MODULO", 8), {"NUMERO", Type::Long, 0}};
    t.keys = {{"CNSLLAVE", {"MODULO"}, true, true}};
    d.add(std::move(t));
  }
  {
    // Reference-table definitions: the reference table (CODIGO) behind an attribute name, and
    // whether its descriptions are kept per company.
    Table t;
    t.code = "DTR";
    t.description = "Definición de tablas de referencia";
    t.columns = {text("ATRIBUTO", 60), text("CODIGO", 20), byte("PORCOMPANIA")};
    t.keys = {{"DTRLLAVE", {"ATRIBUTO"}, true, true}, {"DTRLLAVE1", {"CODIGO"}, false, false}};
    d.add(std::move(t));
  }
}

}  // namespace suite
