// The evaluation module's own tables: the evaluation process (HEV, HEVV, HEVE, HEVP), its
// results (HEVM, HEVX), its action plans (HEPA, HEPD) and the catalogues of factors and scales
// (FTE, FTEG, FTEV, HETV, HETP). docs/data-model.md explains each table and each choice.
//
// Only relations that every row satisfies in every flow of the module are foreign keys:
// - the header owns the rows of its evaluation, so deleting a header deletes them all;
// - a plan owns its aspects, so deleting a plan deletes them (the module deletes a plan's
//   rows plan first, aspects second);
// - a factor, a question or a scale keeps its children: deleting it while it has children is
//   refused, as is renaming any parent code that children still carry.
// The other relations are not declared: the module leaves their columns blank on purpose
// (evaluator and rating table of a new result line), deletes the parent in bulk without
// touching the children (employees of an evaluation, result lines), stores children whose
// parent may be missing (additional data without its template link), or points into master
// tables that other modules own.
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
Column memo(const char* name, int width) { return {name, Type::Memo, width}; }
Column real(const char* name) { return {name, Type::Real, 0}; }
Column date(const char* name) { return {name, Type::Date, 0}; }
Column integer(const char* name) { return {name, Type::Long, 0}; }

Key primary(std::string name, std::vector<std::string> columns) {
  return {std::move(name), std::move(columns), true, true};
}
Key unique(std::string name, std::vector<std::string> columns) {
  return {std::move(name), std::move(columns), true, false};
}
Key index(std::string name, std::vector<std::string> columns) {
  return {std::move(name), std::move(columns), false, false};
}

// Child rows whose columns are named as the parent's.
Relation owned_by(const char* parent, std::vector<std::string> columns, OnDelete on_delete) {
  return {parent, columns, columns, on_delete};
}

// The evaluation's copy of the employee's classification. The first nine are named by the
// evaluation process; the last twelve are the further organisation attributes of the
// employee record that the copy also keeps. EMP carries every one of them with the same
// name and width.
std::vector<Column> classification_snapshot() {
  return {text("AREA", 20),        text("OFICIO", 20),       text("GRUPO", 20),
          text("SUBGRUPO", 20),    text("DPTO", 20),         text("CCOSTO", 20),
          text("UBICACION", 20),   text("NIVEL", 20),        text("SECCION", 20),
          text("COMPANIA", 20),    text("SUC_CIA", 20),      text("DIVISION", 20),
          text("SUBDIVISION", 20), text("PROYECTO", 20),     text("CLASE_EMP", 20),
          text("REL_LABORAL", 20), text("REL_SINDICAL", 20), text("REGION", 20),
          text("NOMINA", 4),       text("CDG_CCF", 4),       text("TURNO", 4)};
}

void declare_process_tables(platform::db::Dictionary& d) {
  {
    Table t;
    t.code = "HEV";
    t.description = "Encabezado de evaluaciones";
    t.singular = "la evaluación";
    t.plural = "evaluaciones";
    t.columns = {text("CNSHEV", 20),  text("DESCRIPCION", 60), date("FIV"),
                 date("FFV"),         date("FECHAREAL"),       text("IDPREPARADOR", 20),
                 text("TEXTO", 1020), text("CNSFMT", 20),      text("ESTADO", 1),
                 text("CNSHETV", 20), text("CIUDAD", 5),       text("TPVALORACION", 1)};
    t.keys = {primary("HEVLLAVE", {"CNSHEV"}), index("HEVLLAVE1", {"DESCRIPCION"})};
    d.add(std::move(t));
  }
  {
    Table t;
    t.code = "HEVV";
    t.description = "Evaluadores de una evaluación";
    t.singular = "el evaluador";
    t.plural = "evaluadores";
    t.columns = {text("CNSHEV", 20),       text("EVALUADOR", 20),      text("TPEVALUADOR", 1),
                 text("SUPEVALUADOR", 20), text("OFICIOEVALUADO", 20), text("OFICIOEVALUADOR", 20)};
    t.keys = {primary("HEVVLLAVE", {"CNSHEV", "EVALUADOR"})};
    t.parents = {owned_by("HEV", {"CNSHEV"}, OnDelete::Cascade)};
    d.add(std::move(t));
  }
  {
    // Totals, valuations and closings rewrite unindexed columns of many rows at once; the
    // free room lets PostgreSQL keep those rewrites in the page.
    Table t;
    t.code = "HEVE";
    t.description = "Empleados a evaluar";
    t.singular = "el empleado a evaluar";
    t.plural = "empleados a evaluar";
    t.columns = {text("CNSHEV", 20),          text("EMPLEADO", 20),
                 text("EVALUADOR", 20),       real("TIEMPOCONC"),
                 real("TIEMPOAORD"),          real("PUNTAJETOT"),
                 date("FPROGRAMADA"),         date("FREAL"),
                 text("ESTADO", 1),           real("LIMITE_INF"),
                 text("OBSERVACIONESJ", 254), text("OBSERVACIONESE", 254),
                 text("TPPOSICION", 1)};
    for (auto& c : classification_snapshot()) t.columns.push_back(std::move(c));
    // One row per employee and evaluation, whatever the evaluator.
    t.keys = {primary("HEVELLAVE", {"CNSHEV", "EMPLEADO"}),
              unique("HEVELLAVE1", {"CNSHEV", "EVALUADOR", "EMPLEADO"})};
    t.parents = {owned_by("HEV", {"CNSHEV"}, OnDelete::Cascade)};
    t.fill_factor = 80;
    d.add(std::move(t));
  }
  {
    Table t;
    t.code = "HEVP";
    t.description = "Información complementaria de una evaluación";
    t.singular = "la información complementaria";
    t.plural = "información complementaria";
    t.columns = {text("CNSHEV", 20), text("POLITICA", 8), text("DESCRIPCION", 225)};
    t.keys = {primary("HEVPLLAVE", {"CNSHEV", "POLITICA"})};
    t.parents = {owned_by("HEV", {"CNSHEV"}, OnDelete::Cascade)};
    d.add(std::move(t));
  }
}

void declare_result_tables(platform::db::Dictionary& d) {
  {
    // The big table: one row per question put to an employee. Clustered on its key, so that
    // an employee's lines sit together; its indexes leave out the score columns that the
    // rating calculation rewrites (PUNTAJE, FACTOR, PONDERADOR, PESOPARCIAL), so that those
    // rewrites stay in the page on PostgreSQL.
    Table t;
    t.code = "HEVM";
    t.description = "Resultados de evaluación";
    t.singular = "el resultado";
    t.plural = "resultados";
    t.columns = {text("CNSHEV", 20),
                 text("EMPLEADO", 20),
                 text("CNSHEVM", 70),
                 text("INDEVALUACION", 1),
                 text("OFICIO", 20),
                 text("HABILIDAD", 4),
                 text("CODPREGUNTA", 20),
                 text("PREGUNTA", 2400),
                 text("CNSHETV", 20),
                 real("LIMITE_INF"),
                 text("NIVEL", 20),
                 text("CNSFTE", 20),
                 text("CNSFTEG", 20),
                 text("COD_VALOR", 2),
                 real("FTEVALOR"),
                 real("VALORASGN"),
                 real("PUNTAJE"),
                 real("FACTOR"),
                 text("CODAUX", 4),
                 real("PONDERADOR"),
                 real("PESOPARCIAL"),
                 real("META"),
                 real("LOGRO"),
                 text("INDAPLANACCION", 1),
                 text("CNSHEPA", 30),
                 text("CNSHEPD", 30),
                 text("OBSERVACION", 1000),
                 text("EVALUADOR", 20),
                 date("FECHAEVAL")};
    t.keys = {primary("HEVMLLAVE", {"CNSHEV", "EMPLEADO", "CNSHEVM"}),
              // The rating calculation's order, for one employee or a whole evaluation.
              index("HEVMLLAVE1", {"CNSHEV", "EMPLEADO", "OFICIO", "HABILIDAD", "EVALUADOR"}),
              // Lines marked for the action plan, of an evaluation or of one employee.
              index("HEVMLLAVE2", {"CNSHEV", "INDAPLANACCION", "EMPLEADO"})};
    t.parents = {owned_by("HEV", {"CNSHEV"}, OnDelete::Cascade)};
    t.without_rowid = true;
    t.fill_factor = 70;
    d.add(std::move(t));
  }
  {
    Table t;
    t.code = "HEVX";
    t.description = "Datos adicionales por empleado";
    t.singular = "el dato adicional";
    t.plural = "datos adicionales";
    t.columns = {text("CNSHEV", 20), text("EMPLEADO", 20), text("POLITICA", 8),
                 integer("CNS_PLX"), date("FECHA"),        text("TEXTO", 225),
                 real("VALOR"),      memo("MEMOS", 12000)};
    t.keys = {primary("HEVXLLAVE", {"CNSHEV", "EMPLEADO", "POLITICA", "CNS_PLX"})};
    t.parents = {owned_by("HEV", {"CNSHEV"}, OnDelete::Cascade)};
    d.add(std::move(t));
  }
}

void declare_action_plan_tables(platform::db::Dictionary& d) {
  {
    // A plan number is a time-stamp number that is retried until it is new, so it identifies
    // the plan on its own; the aspects hang from it alone.
    Table t;
    t.code = "HEPA";
    t.description = "Planes de acción";
    t.singular = "el plan de acción";
    t.plural = "planes de acción";
    t.columns = {text("CNSHEPA", 30),         text("CNSHEV", 20),
                 text("EMPLEADO", 20),        date("FREAL"),
                 date("FPROGRAMADA"),         real("PUNTAJE"),
                 text("OBSERVACIONESJ", 254), text("OBSERVACIONESE", 254),
                 text("EFICACIA", 1)};
    t.keys = {unique("HEPALLAVE", {"CNSHEV", "EMPLEADO", "CNSHEPA"}),
              primary("HEPALLAVE1", {"CNSHEPA"})};
    t.parents = {owned_by("HEV", {"CNSHEV"}, OnDelete::Cascade)};
    d.add(std::move(t));
  }
  {
    Table t;
    t.code = "HEPD";
    t.description = "Aspectos a mejorar de un plan de acción";
    t.singular = "el aspecto a mejorar";
    t.plural = "aspectos a mejorar";
    t.columns = {text("CNSHEV", 20),       text("EMPLEADO", 20),    text("CNSHEVM", 30),
                 text("CNSHEPA", 30),      text("CNSHEPD", 30),     text("HABILIDAD", 4),
                 text("OFICIO", 20),       text("CODAUX", 4),       text("CNSFTE", 20),
                 text("CNSFTEG", 20),      text("COD_VALOR", 2),    real("RESULTADOV"),
                 text("RESULTADOD", 1023), text("METODOLOGIA", 20), date("FECHA"),
                 real("CUANTOTIENE")};
    t.keys = {primary("HEPDLLAVE", {"CNSHEPA", "CNSHEPD"}),
              // The aspects of a result line, and the bulk deletions by evaluation and employee.
              index("HEPDLLAVE1", {"CNSHEV", "EMPLEADO", "CNSHEVM"})};
    t.parents = {owned_by("HEPA", {"CNSHEPA"}, OnDelete::Cascade)};
    d.add(std::move(t));
  }
}

void declare_catalogue_tables(platform::db::Dictionary& d) {
  {
    Table t;
    t.code = "FTE";
    t.description = "Factores de evaluación";
    t.singular = "el factor";
    t.plural = "factores";
    t.columns = {text("CNSFTE", 20), text("DESCRIPCION", 60), text("CDGCIA", 20),
                 real("PONDERADOR")};
    t.keys = {primary("FTELLAVE", {"CNSFTE"}), index("FTELLAVE1", {"DESCRIPCION"})};
    d.add(std::move(t));
  }
  {
    Table t;
    t.code = "FTEG";
    t.description = "Preguntas de un factor";
    t.singular = "la pregunta";
    t.plural = "preguntas";
    t.columns = {text("CNSFTE", 20), text("CNSFTEG", 20), text("DESCRIPCION", 1020), real("PESO")};
    t.keys = {primary("FTEGLLAVE", {"CNSFTE", "CNSFTEG"})};
    t.parents = {owned_by("FTE", {"CNSFTE"}, OnDelete::Refuse)};
    d.add(std::move(t));
  }
  {
    Table t;
    t.code = "FTEV";
    t.description = "Valores permitidos de una pregunta";
    t.singular = "el valor permitido";
    t.plural = "valores permitidos";
    t.columns = {text("CNSFTE", 20), text("CNSFTEG", 20), text("COD_VALOR", 2),
                 text("DESCRIPCION", 1000), real("FTEVALOR")};
    t.keys = {primary("FTEVLLAVE", {"CNSFTE", "CNSFTEG", "COD_VALOR"})};
    t.parents = {owned_by("FTEG", {"CNSFTE", "CNSFTEG"}, OnDelete::Refuse)};
    d.add(std::move(t));
  }
  {
    Table t;
    t.code = "HETV";
    t.description = "Tablas de valoración y de calificación";
    t.singular = "la tabla";
    t.plural = "tablas";
    t.columns = {text("CNSHETV", 20), text("DESCRIPCION", 254), text("TPPONDERADOR", 1),
                 text("TIPOESCALA", 1), text("USO", 20)};
    t.keys = {primary("HETVLLAVE", {"CNSHETV"})};
    d.add(std::move(t));
  }
  {
    Table t;
    t.code = "HETP";
    t.description = "Niveles de una tabla de valoración o de calificación";
    t.singular = "el nivel";
    t.plural = "niveles";
    t.columns = {text("CNSHETV", 20), real("LIMITE_INF"), real("LIMITE_SUP"), text("NIVEL", 20),
                 text("NIV_ACT", 1000)};
    t.keys = {primary("HETPLLAVE", {"CNSHETV", "LIMITE_INF"})};
    t.parents = {owned_by("HETV", {"CNSHETV"}, OnDelete::Refuse)};
    d.add(std::move(t));
  }
}

}  // namespace

void declare_module_tables(platform::db::Dictionary& d) {
  declare_process_tables(d);
  declare_result_tables(d);
  declare_action_plan_tables(d);
  declare_catalogue_tables(d);
}

}  // namespace suite
