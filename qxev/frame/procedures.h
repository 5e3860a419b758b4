#pragma once
// The module's procedures as the framework knows them: one row each, which gives the
// procedure's key, its window's title and its subsystem, and how the host offers it: from its
// menu or not, and with which texts when its caller gives none. A procedure's file declares
// itself with QXEV_PROCEDURE (exports.h), which finds its row here when it compiles.
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "platform/classes/procedure_id.h"

namespace qxev {

enum class Subsystem { Catalogues, Preparation, Scoring, ActionPlans, Reports };

// How the host offers a procedure: from its menu (the list windows, the processes and the
// reports), or only to the windows that call it (the forms and the selectors).
enum class Offer { Called, Menu };

struct ProcedureInfo {
  const char* name;   // as spelled, e.g. "FrmFTE"
  const char* title;  // the window's title; empty for the calculation
  Subsystem subsystem;
  Offer offer = Offer::Called;
  // The texts it takes when its caller gives none, as its documents give them: one for each
  // text it takes, or none when its caller must give them.
  std::array<const char*, 2> defaults{};
  // The exported name when it is fixed otherwise; empty: "QXEV:" + the name in capitals.
  const char* exported = "";

  // How many texts `defaults` gives.
  constexpr int default_count() const { return defaults[0] ? (defaults[1] ? 2 : 1) : 0; }

  // The procedure key: "Qxev:" followed by the name as spelled ("Qxev:FrmFTE").
  std::string key() const { return std::string("Qxev:") + name; }
  // "QXEV:FRMFTE", or the fixed name.
  std::string exported_name() const {
    if (*exported) return exported;
    std::string out = "QXEV:";
    for (const char* c = name; *c; ++c) out += (*c >= 'a' && *c <= 'z') ? char(*c - 'a' + 'A') : *c;
    return out;
  }
  // What the window controller needs of it: its key and title.
  operator platform::ProcedureId() const { return {key(), title}; }
};

// The titles are the documents' own, spelling and blanks included ("Ofico",
// "Informacion Complementarias", "Registro de Empleados "): users and the customisation
// settings know the windows by them. The table and its readers have internal linkage: an
// inline variable would be a unique symbol, which keeps the module from ever unloading.
static constexpr ProcedureInfo kProcedures[] = {
    {"BrwFTE", "Factores de Evaluacion", Subsystem::Catalogues, Offer::Menu},
    {"FrmFTE", "Registro de Factores", Subsystem::Catalogues},
    {"FrmFTEG", "Registro de Preguntas de Evaluacion", Subsystem::Catalogues},
    {"FrmFTEV", "Valores Permitidos", Subsystem::Catalogues},
    {"SlcFTE", "Factores de Evaluacion", Subsystem::Catalogues},
    {"BrwHETV", "Tablas de Valoracion de Evaluaciones", Subsystem::Catalogues, Offer::Menu},
    {"FrmHETV", "Registro de Tablas de Valoracion de Evaluaciones", Subsystem::Catalogues},
    {"FrmHETP", "Registro de Valores Permitidos", Subsystem::Catalogues},
    {"SlcHETVv",
     "Tablas de Valoracion de Evaluaciones",
     Subsystem::Catalogues,
     Offer::Called,
     {""}},
    {"SlcHETVc", "Tablas de Calificacion de Evaluaciones", Subsystem::Catalogues},
    {"BrwHEV", "Preparacion de Evaluaciones", Subsystem::Preparation, Offer::Menu},
    {"FrmHEV", "Registro de Evaluacion", Subsystem::Preparation},
    {"FrmHEVV", "Registro de Evaluadores", Subsystem::Preparation},
    {"FrmHEVP", "Informacion Complementarias", Subsystem::Preparation},
    {"BrwHEVE", "Asignacion de  Empleados a Evaluar", Subsystem::Preparation, Offer::Menu},
    {"FrmHEVE", "Registro de Empleados ", Subsystem::Preparation},
    {"FrmQCL", "Asignar Clasificacion", Subsystem::Preparation},
    {"WinCla", "Seleccion de Campos de Clasificacion", Subsystem::Preparation},
    {"SlcHEVE", "Empleados a Evaluar", Subsystem::Preparation, Offer::Menu},
    {"SlcHEVa", "Procesos de Evaluaciones Abiertas", Subsystem::Preparation},
    {"O_CALCCALIFICACION", "", Subsystem::Scoring, Offer::Called, {}, "O_CALCCALIFICACION"},
    {"WinEva", "Evaluacion", Subsystem::Scoring},
    {"FrmHEVM", "Factores Evaluados por Empleado", Subsystem::Scoring},
    {"BrwHEVM", "Evaluaciones", Subsystem::Scoring},
    {"SlcHEVM", "Evaluaciones", Subsystem::Scoring},
    {"ValorizaHEVE", "Valoracion de Evaluaciones", Subsystem::Scoring, Offer::Menu},
    {"FrmHEVXp", "Actualizar Datos", Subsystem::Scoring},
    {"WinGenOHAV", "Generacion Global de Competencias", Subsystem::Scoring},
    {"SlcOFIOHAV", "Evaluaciones de Competencias para el Ofico", Subsystem::Scoring},
    {"WinGenHEPA", "Generacion al Plan de Accion", Subsystem::ActionPlans},
    {"SlcTagHEVM", "Llevar al Plan de Accion", Subsystem::ActionPlans},
    {"BrwHEPA", "Planes de Accion", Subsystem::ActionPlans, Offer::Menu, {""}},
    {"FrmHEPA", "Registro de Plan de Accion", Subsystem::ActionPlans},
    {"FrmHEPD", "Registro de Aspectos a Mejorar", Subsystem::ActionPlans},
    {"SlcHEPA", "Planes de Accion", Subsystem::ActionPlans, Offer::Called, {"", ""}},
    {"CierreHEVE", "Cierre de Evaluaciones", Subsystem::ActionPlans, Offer::Menu},
    {"WndRptHEV", "Informe de Evaluaciones", Subsystem::Reports, Offer::Menu},
    {"RptHEV", "Progreso ...", Subsystem::Reports},
    {"SlcHEVc", "Procesos de Evaluaciones Generales", Subsystem::Reports},
    {"SlcHEVEc", "Consulta de Evaluaciones Abiertas", Subsystem::Reports, Offer::Menu},
    {"SlcHEVg", "Procesos de Evaluaciones General", Subsystem::Reports},
};

static constexpr std::span<const ProcedureInfo> procedures() { return kProcedures; }

// The row of the procedure named exactly so; null when there is none.
static constexpr const ProcedureInfo* find_procedure(std::string_view name) {
  for (const auto& p : kProcedures) {
    if (name == p.name) return &p;
  }
  return nullptr;
}

}  // namespace qxev
