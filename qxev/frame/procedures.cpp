/*
 * Holds the module's procedure rows in one table and finds them by name. The table is built on the
 * first call and does not change afterwards, so a row that the search points to stays in place as
 * long as the module's static objects live. The key function works from the name alone and does
 * not consult the table.
 */
#include "qxev/frame/procedures.h"

namespace qxev {

const std::vector<ProcedureInfo>& procedures() {
  using S = Subsystem;
  // Rows of one subsystem stand together. A title can occur in more than one row, as BrwFTE and
  // SlcFTE show, so the name and not the title identifies a row. The list is initialised once,
  // even when several threads make the first call together.
  static const std::vector<ProcedureInfo> list = {
      {"BrwFTE", "Factores de Evaluacion", S::Catalogues, 0},
      {"FrmFTE", "Registro de Factores", S::Catalogues, 0},
      {"FrmFTEG", "Registro de Preguntas de Evaluacion", S::Catalogues, 0},
      {"FrmFTEV", "Valores Permitidos", S::Catalogues, 0},
      {"SlcFTE", "Factores de Evaluacion", S::Catalogues, 0},
      {"BrwHETV", "Tablas de Valoracion de Evaluaciones", S::Catalogues, 0},
      {"FrmHETV", "Registro de Tablas de Valoracion de Evaluaciones", S::Catalogues, 0},
      {"FrmHETP", "Registro de Valores Permitidos", S::Catalogues, 0},
      {"SlcHETVv", "Tablas de Valoracion de Evaluaciones", S::Catalogues, 1},
      {"SlcHETVc", "Tablas de Calificacion de Evaluaciones", S::Catalogues, 0},
      {"BrwHEV", "Preparacion de Evaluaciones", S::Preparation, 0},
      {"FrmHEV", "Registro de Evaluacion", S::Preparation, 0},
      {"FrmHEVV", "Registro de Evaluadores", S::Preparation, 0},
      {"FrmHEVP", "Informacion Complementarias", S::Preparation, 0},
      {"BrwHEVE", "Asignacion de  Empleados a Evaluar", S::Preparation, 0},
      {"FrmHEVE", "Registro de Empleados ", S::Preparation, 0},
      {"FrmQCL", "Asignar Clasificacion", S::Preparation, 0},
      {"WinCla", "Seleccion de Campos de Clasificacion", S::Preparation, 0},
      {"SlcHEVE", "Empleados a Evaluar", S::Preparation, 0},
      {"SlcHEVa", "Procesos de Evaluaciones Abiertas", S::Preparation, 0},
      {"O_CALCCALIFICACION", "", S::Scoring, 1},
      {"WinEva", "Evaluacion", S::Scoring, 0},
      {"FrmHEVM", "Factores Evaluados por Empleado", S::Scoring, 0},
      {"BrwHEVM", "Evaluaciones", S::Scoring, 0},
      {"SlcHEVM", "Evaluaciones", S::Scoring, 0},
      {"ValorizaHEVE", "Valoracion de Evaluaciones", S::Scoring, 0},
      {"FrmHEVXp", "Actualizar Datos", S::Scoring, 1},
      {"WinGenOHAV", "Generacion Global de Competencias", S::Scoring, 0},
      {"SlcOFIOHAV", "Evaluaciones de Competencias para el Ofico", S::Scoring, 0},
      {"WinGenHEPA", "Generacion al Plan de Accion", S::ActionPlans, 0},
      {"SlcTagHEVM", "Llevar al Plan de Accion", S::ActionPlans, 0},
      {"BrwHEPA", "Planes de Accion", S::ActionPlans, 1},
      {"FrmHEPA", "Registro de Plan de Accion", S::ActionPlans, 0},
      {"FrmHEPD", "Registro de Aspectos a Mejorar", S::ActionPlans, 0},
      {"SlcHEPA", "Planes de Accion", S::ActionPlans, 2},
      {"CierreHEVE", "Cierre de Evaluaciones", S::ActionPlans, 0},
      {"WndRptHEV", "Informe de Evaluaciones", S::Reports, 0},
      {"RptHEV", "Progreso ...", S::Reports, 0},
      {"SlcHEVc", "Procesos de Evaluaciones Generales", S::Reports, 0},
      {"SlcHEVEc", "Consulta de Evaluaciones", S::Reports, 0},
      {"SlcHEVg", "Procesos de Evaluaciones General", S::Reports, 0},
  };
  return list;
}

// Compares whole names, case included, from the top: "BrwHETV" passes five rows and matches the
// sixth, while "brwhetv" matches none and gives null. A caller must test for null before using the
// row.
const ProcedureInfo* find_procedure(const std::string& name) {
  for (const auto& p : procedures())
    if (name == p.name) return &p;
  return nullptr;
}

// The name's case is kept, so "FrmFTE" gives "Qxev:FrmFTE"; a name that has no row gets a key all
// the same.
std::string procedure_key(const std::string& name) { return "Qxev:" + name; }

}  // namespace qxev
