// The master tables that the evaluation module reads: employees, jobs, external persons,
// cities, classification and organisation references, templates, documents, competencies of
// jobs, and a few tables of other modules that the module only opens. Other modules of the
// suite own and maintain them, so no relation between them is a foreign key here: the owners
// keep their own rules, and a reader must take a missing row as a cleared record.
// docs/data-model.md names the columns that the module does not name itself and says why.
#include "suite/dictionary/dictionary.h"

namespace suite {

using platform::db::Column;
using platform::db::Key;
using platform::db::Table;
using platform::db::Type;

namespace {

Column text(const char* name, int width) { return {name, Type::Text, width}; }
Column real(const char* name) { return {name, Type::Real, 0}; }
Column date(const char* name) { return {name, Type::Date, 0}; }
Column integer(const char* name) { return {name, Type::Long, 0}; }
Column small(const char* name) { return {name, Type::Short, 0}; }
Column byte(const char* name) { return {name, Type::Byte, 0}; }

Key primary(std::string name, std::vector<std::string> columns) {
  return {std::move(name), std::move(columns), true, true};
}
Key index(std::string name, std::vector<std::string> columns) {
  return {std::move(name), std::move(columns), false, false};
}

// The order of a table by name or description that its lookup offers beside the code's.
Key by_name(const std::string& code, std::vector<std::string> columns) {
  return index(code + "LLAVE1", std::move(columns));
}

// A reference table of codes with a description; `listed` when its lookup also lists the codes
// by description.
void add_codes(platform::db::Dictionary& d, const char* code, const char* description,
               const char* column, int width, int description_width = 60, bool listed = false) {
  Table t;
  t.code = code;
  t.description = description;
  t.columns = {text(column, width), text("DESCRIPCION", description_width)};
  t.keys = {primary(std::string(code) + "LLAVE", {column})};
  if (listed) t.keys.push_back(by_name(code, {"DESCRIPCION"}));
  d.add(std::move(t));
}

void declare_people(platform::db::Dictionary& d) {
  {
    // The classification columns after LUGARNAC are the attributes that the employee
    // selection ranges over and that an evaluation copies (with the same names and widths)
    // into its employee rows. NOMINA holds the two codes of the employee's NOM row joined.
    Table t;
    t.code = "EMP";
    t.description = "Empleados";
    t.columns = {text("EMPLEADO", 20),     text("APELLIDOS", 40), text("NOMBRES", 40),
                 text("SEXO", 1),          date("FECHAINGRESO"),  text("AREA", 20),
                 text("OFICIO", 20),       text("GRUPO", 20),     text("SUBGRUPO", 20),
                 text("DOCTO_IDENT", 20),  text("SUC_CIA", 20),   text("DPTO", 20),
                 text("CCOSTO", 20),       date("FECHANAC"),      small("HIJOS"),
                 text("ESTADOCIVIL", 2),   text("DIRECCION", 30), text("TELEFONO", 12),
                 text("CIUDAD", 5),        text("UBICACION", 20), text("NIVEL", 20),
                 text("SECCION", 20),      text("LUGARNAC", 5),   text("REL_LABORAL", 20),
                 text("REL_SINDICAL", 20), text("CLASE_EMP", 20), text("DIVISION", 20),
                 text("SUBDIVISION", 20),  text("PROYECTO", 20),  text("CDG_CCF", 4),
                 text("COMPANIA", 20),     text("REGION", 20),    text("NOMINA", 4),
                 text("TURNO", 4)};
    t.keys = {primary("EMPLLAVE", {"EMPLEADO"}),
              // The holders of a job (the superior of an evaluator, the selections by job).
              index("EMPLLAVE1", {"OFICIO"}),
              // The employee lists by name.
              index("EMPLLAVE2", {"APELLIDOS", "NOMBRES"})};
    d.add(std::move(t));
  }
  {
    Table t;
    t.code = "OFI";
    t.description = "Oficios";
    t.columns = {text("OFICIO", 20), text("DESCRIPCION", 150), text("OFICIOSUP", 20)};
    t.keys = {primary("OFILLAVE", {"OFICIO"}), by_name("OFI", {"DESCRIPCION"})};
    d.add(std::move(t));
  }
  add_codes(d, "OFX", "Oficios de terceros", "OFICIO", 20, 60, true);
  {
    Table t;
    t.code = "PRO";
    t.description = "Terceros";
    t.columns = {text("CODIGO", 20), text("NOMBRE", 45)};
    t.keys = {primary("PROLLAVE", {"CODIGO"}), by_name("PRO", {"NOMBRE"})};
    d.add(std::move(t));
  }
  {
    Table t;
    t.code = "CIU";
    t.description = "Ciudades";
    t.columns = {text("CIUDAD", 5), text("NOMBRE", 20)};
    t.keys = {primary("CIULLAVE", {"CIUDAD"}), by_name("CIU", {"NOMBRE"})};
    d.add(std::move(t));
  }
}

void declare_classification(platform::db::Dictionary& d) {
  // The code columns are named as the employee columns that hold them.
  add_codes(d, "REL", "Relaciones laborales", "REL_LABORAL", 20, 60, true);
  add_codes(d, "RSI", "Relaciones sindicales", "REL_SINDICAL", 20, 60, true);
  add_codes(d, "CCF", "Cajas de compensación", "CDG_CCF", 4, 60, true);
  {
    Table t;
    t.code = "NOM";
    t.description = "Nóminas";
    t.columns = {text("TIPONOM", 4), text("CODNOM", 4), text("DESCRIPCION", 60)};
    t.keys = {primary("NOMLLAVE", {"TIPONOM", "CODNOM"}), by_name("NOM", {"DESCRIPCION"})};
    d.add(std::move(t));
  }
  add_codes(d, "ARE", "Areas", "AREA", 20);
  add_codes(d, "CCO", "Centros de costo", "CCOSTO", 20);
  add_codes(d, "DPT", "Departamentos", "DPTO", 20);
  add_codes(d, "SCI", "Sucursales de la compañía", "SUC_CIA", 20);
}

void declare_organisation(platform::db::Dictionary& d) {
  {
    // NOMBRE is the structure's name ("Ubicaciones", "Areas", ...); INDICE its place in the
    // company's list of structures.
    Table t;
    t.code = "TRC";
    t.description = "Estructuras organizacionales por compañía";
    t.columns = {text("COMPANIA", 20), text("NOMBRE", 20), integer("INDICE")};
    t.keys = {primary("TRCLLAVE", {"COMPANIA", "NOMBRE"}),
              index("TRCLLAVE1", {"COMPANIA", "INDICE"})};
    d.add(std::move(t));
  }
  {
    // TABLA is the reference table's name, the attribute name that the references serve.
    Table t;
    t.code = "DTS";
    t.description = "Datos de referencia comunes";
    t.columns = {text("TABLA", 20), text("CODIGO", 20), text("DESCRIPCION", 60)};
    t.keys = {primary("DTSLLAVE", {"TABLA", "CODIGO"}), by_name("DTS", {"TABLA", "DESCRIPCION"})};
    d.add(std::move(t));
  }
  {
    Table t;
    t.code = "DTX";
    t.description = "Datos de referencia por compañía";
    t.columns = {text("TABLA", 20), text("CODIGO", 20), text("COMPANIA", 20),
                 text("DESCRIPCION", 20)};
    t.keys = {primary("DTXLLAVE", {"TABLA", "CODIGO", "COMPANIA"}),
              by_name("DTX", {"TABLA", "COMPANIA", "DESCRIPCION"})};
    d.add(std::move(t));
  }
}

void declare_templates_and_documents(platform::db::Dictionary& d) {
  {
    // TIPO is the kind of template that the template list offers ("Plantilla").
    Table t;
    t.code = "PLT";
    t.description = "Plantillas";
    t.columns = {text("POLITICA", 8), text("DESCRIPCION", 225), text("TIPO", 20)};
    t.keys = {primary("PLTLLAVE", {"POLITICA"}), by_name("PLT", {"DESCRIPCION"})};
    d.add(std::move(t));
  }
  {
    // One item of a template: how the additional-data form asks for it (name, prompt,
    // picture, data type, kind of entry, list of values, default, code-list group, the flag of
    // separately numbered items) and, for the templates that act as policies, one criterion
    // over the employee table (TABLA.CAMPO OPERADOR VALOR).
    Table t;
    t.code = "PLX";
    t.description = "Variables de una plantilla";
    t.columns = {text("POLITICA", 8),      integer("CNS_PLX"),        text("NOMBRE", 40),
                 text("ETIQUETA", 60),     text("FORMATO", 20),       text("TIPODATO", 20),
                 text("CLASE", 20),        text("LISTAVALORES", 254), text("DEFECTO", 20),
                 text("VALORDEFECTO", 40), text("GRUPOWAD", 8),       byte("INDESPECIAL"),
                 text("TABLA", 20),        text("CAMPO", 40),         text("OPERADOR", 10),
                 text("VALOR", 40)};
    t.keys = {primary("PLXLLAVE", {"POLITICA", "CNS_PLX"})};
    d.add(std::move(t));
  }
  {
    // TP_FMT is the kind of document ("Ev" an evaluation format); POLITICA the policy that an
    // employee must satisfy for the format to apply (blank: every employee).
    Table t;
    t.code = "FMT";
    t.description = "Documentos";
    t.columns = {text("CNSFMT", 40), text("DESCRIPCION", 100), text("POLITICA", 8),
                 text("TP_FMT", 4)};
    t.keys = {primary("FMTLLAVE", {"CNSFMT"}), by_name("FMT", {"DESCRIPCION"})};
    d.add(std::move(t));
  }
  {
    Table t;
    t.code = "FMTM";
    t.description = "Secciones de un documento";
    t.columns = {text("CNSFMT", 40), text("CNSFMTM", 40), text("DESCRIPCION", 60),
                 integer("PRIORIDAD")};
    t.keys = {primary("FMTMLLAVE", {"CNSFMT", "CNSFMTM"}),
              index("FMTMLLAVE1", {"CNSFMT", "PRIORIDAD"})};
    d.add(std::move(t));
  }
  {
    // One line of a section: its title, its kind ("Plantilla", "Tabla", "Relaciones"), its
    // target (a template code or a table name) and the policy that limits it to some
    // employees (blank: every employee). CNSFMTX numbers the lines in their order.
    Table t;
    t.code = "FMTX";
    t.description = "Líneas de una sección de un documento";
    t.columns = {text("CNSFMT", 40), text("CNSFMTM", 40), integer("CNSFMTX"), text("TITULO", 60),
                 text("TIPO", 20),   text("DESTINO", 30), text("POLITICA", 8)};
    t.keys = {primary("FMTXLLAVE", {"CNSFMT", "CNSFMTM", "CNSFMTX"})};
    d.add(std::move(t));
  }
}

void declare_competencies(platform::db::Dictionary& d) {
  {
    Table t;
    t.code = "HAB";
    t.description = "Competencias";
    t.columns = {text("HABILIDAD", 4), text("DESCRIPCION", 100), text("TIPOCOMP", 20)};
    t.keys = {primary("HABLLAVE", {"HABILIDAD"})};
    d.add(std::move(t));
  }
  add_codes(d, "HABT", "Tipos de competencia", "TIPOCOMP", 20);
  {
    Table t;
    t.code = "OHA";
    t.description = "Competencias de un oficio";
    t.columns = {text("OFICIO", 20), text("HABILIDAD", 4), real("PESO"), real("PONDERADOR")};
    t.keys = {primary("OHALLAVE", {"OFICIO", "HABILIDAD"})};
    d.add(std::move(t));
  }
  {
    Table t;
    t.code = "OHAV";
    t.description = "Preguntas de una competencia de un oficio";
    t.columns = {text("OFICIO", 20), text("HABILIDAD", 4),   text("CODPREGUNTA", 20),
                 real("FACTOR"),     text("PREGUNTA", 1000), real("PESOPARCIAL"),
                 real("PONDERADOR")};
    t.keys = {primary("OHAVLLAVE", {"OFICIO", "HABILIDAD", "CODPREGUNTA"})};
    d.add(std::move(t));
  }
  add_codes(d, "CUR", "Cursos", "CURSO", 20, 100);
  {
    Table t;
    t.code = "OHAC";
    t.description = "Cursos de una competencia de un oficio";
    t.columns = {text("OFICIO", 20), text("HABILIDAD", 4), text("CURSO", 20)};
    t.keys = {primary("OHACLLAVE", {"OFICIO", "HABILIDAD", "CURSO"})};
    d.add(std::move(t));
  }
}

void declare_other_tables(platform::db::Dictionary& d) {
  {
    Table t;
    t.code = "WAD";
    t.description = "Códigos por grupo";
    t.columns = {text("GRUPO", 8), text("CODIGO", 40), text("DESCRIPCION", 60)};
    t.keys = {primary("WADLLAVE", {"GRUPO", "CODIGO"}), by_name("WAD", {"GRUPO", "DESCRIPCION"})};
    d.add(std::move(t));
  }
  {
    // A work table: its record receives the one value of a counting statement; it keeps no
    // rows of its own.
    Table t;
    t.code = "WDUM";
    t.description = "Tabla de trabajo para resultados de consultas";
    t.columns = {text("CODIGO", 20), real("CONTADOR")};
    t.keys = {primary("WDUMLLAVE", {"CODIGO"})};
    d.add(std::move(t));
  }
  add_codes(d, "RMU", "Relaciones", "RELACION", 30);
  {
    Table t;
    t.code = "EMPF";
    t.description = "Tabla EMPF";
    t.columns = {text("EMPLEADO", 20), integer("CNS"), text("DESCRIPCION", 60)};
    t.keys = {primary("EMPFLLAVE", {"EMPLEADO", "CNS"})};
    d.add(std::move(t));
  }
  add_codes(d, "EPT", "Tabla EPT", "CODIGO", 20);
  add_codes(d, "IDD", "Tabla IDD", "CODIGO", 20);
}

}  // namespace

void declare_master_tables(platform::db::Dictionary& d) {
  declare_people(d);
  declare_classification(d);
  declare_organisation(d);
  declare_templates_and_documents(d);
  declare_competencies(d);
  declare_other_tables(d);
}

}  // namespace suite
