#include "qxev/preparation/classification.h"

namespace qxev {

namespace {

constexpr ClassificationAttribute kAttributes[] = {
    {"Relacion laboral", "EMP.REL_LABORAL"},
    {"Relacion Sindical", "EMP.REL_SINDICAL"},
    {"Area", "EMP.AREA"},
    {"Departamento", "EMP.DPTO"},
    {"Centro Costo", "EMP.CCOSTO"},
    {"Oficio", "EMP.OFICIO"},
    {"Ubicacion", "EMP.UBICACION"},
    {"Grupo", "EMP.GRUPO"},
    {"Subgrupo", "EMP.SUBGRUPO"},
    {"Nivel", "EMP.NIVEL"},
    {"Sucursal", "EMP.SUC_CIA"},
    {"Seccion", "EMP.SECCION"},
    {"ClaseEmpleado", "EMP.CLASE_EMP"},
    {"Division", "EMP.DIVISION"},
    {"SubDivision", "EMP.SUBDIVISION"},
    {"Proyecto", "EMP.PROYECTO"},
    {"Caja de Compensacion", "EMP.CDG_CCF"},
};

}  // namespace

std::span<const ClassificationAttribute> classification_attributes() { return kAttributes; }

const ClassificationAttribute* classification_attribute_of(std::string_view column) {
  for (const auto& a : kAttributes) {
    if (column == a.column) return &a;
  }
  return nullptr;
}

}  // namespace qxev
