/*
 * Holds the fixed list of classification attributes and runs the edit cycle of GLO:QCL. The list
 * is filled from the attributes; one entry at a time is then copied into the criterion buffer,
 * changed there by a window and written back. A per-thread note of the entry taken links the two
 * copies, so get_criterion must succeed before put_criterion can store anything.
 */
#include "qxev/preparation/classification.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/db/record.h"
#include "platform/db/table.h"
#include "platform/text/text.h"
#include "suite/globals/globals.h"

namespace qxev {

namespace {

namespace db = platform::db;

// employee_condition puts these column texts straight into its SQL and upper-cases a criterion's
// CAMPO before looking it up here. An entry must therefore be upper case and carry the EMP prefix,
// or it would never match.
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

// The column names must stay equal to the literals that get_criterion and put_criterion use to
// move each field.
db::Table make_criterion_table() {
  db::Table t;
  t.code = "QCL";
  t.description = "Criterios de clasificacion";
  t.columns = {{"CNS", db::Type::Long, 0},     {"CLASIFICA", db::Type::Text, 60},
               {"DESDE", db::Type::Text, 20},  {"HASTA", db::Type::Text, 20},
               {"CAMPO", db::Type::Text, 40},  {"ORDEN", db::Type::Long, 0},
               {"NOMBRE", db::Type::Text, 20}, {"PORCOMPANIA", db::Type::Byte, 0}};
  return t;
}

// The entry the current entry was taken from, on this thread: its place and its column,
// which tells it apart from every other entry.
struct Taken {
  size_t index = 0;
  std::string column;
};
thread_local std::optional<Taken> t_taken;

}  // namespace

std::span<const ClassificationAttribute> classification_attributes() { return kAttributes; }

// The pointer returned leads into the constant array, so it stays valid for the whole run.
const ClassificationAttribute* classification_attribute_of(std::string_view column) {
  for (const auto& a : kAttributes) {
    if (column == a.column) return &a;
  }
  return nullptr;
}

const db::Table& criterion_table() {
  static const db::Table table = make_criterion_table();
  return table;
}

void fill_criteria() {
  auto& list = suite::glo().QCL;
  if (!list.empty()) return;
  for (const auto& a : kAttributes) {
    suite::QclEntry e;
    e.CLASIFICA = a.name;
    e.CAMPO = a.column;
    e.NOMBRE = a.name;
    // At its sorted place by the order key: after every entry whose key is not greater.
    auto at = std::upper_bound(list.begin(), list.end(), e.ORDEN,
                               [](long key, const suite::QclEntry& x) { return key < x.ORDEN; });
    // New entries all start with the same ORDEN, so upper_bound gives the end each time and the
    // list keeps the order of kAttributes.
    list.insert(at, std::move(e));
  }
}

void sort_criteria() {
  auto& list = suite::glo().QCL;
  std::stable_sort(
      list.begin(), list.end(),
      [](const suite::QclEntry& a, const suite::QclEntry& b) { return a.ORDEN < b.ORDEN; });
}

bool get_criterion(size_t index) {
  db::Record& r = db::buffer(criterion_table());
  r.clear();
  const auto& list = suite::glo().QCL;
  if (index >= list.size()) {
    // Forgetting the earlier entry makes a following put_criterion return false instead of writing
    // the cleared buffer over it.
    t_taken.reset();
    return false;
  }
  const suite::QclEntry& e = list[index];
  r.set("CNS", static_cast<double>(e.CNS));
  r.set("CLASIFICA", std::string_view(e.CLASIFICA));
  r.set("DESDE", std::string_view(e.DESDE));
  r.set("HASTA", std::string_view(e.HASTA));
  r.set("CAMPO", std::string_view(e.CAMPO));
  r.set("ORDEN", static_cast<double>(e.ORDEN));
  r.set("NOMBRE", std::string_view(e.NOMBRE));
  r.set("PORCOMPANIA", static_cast<double>(e.PORCOMPANIA));
  t_taken = Taken{index, e.CAMPO};
  return true;
}

// Finds its target by place first and by column second. If EMP.DPTO was taken at place 3 and a
// sort moved it to 0, the CAMPO at 3 differs and the search gives 0.
bool put_criterion() {
  auto& list = suite::glo().QCL;
  if (!t_taken) return false;
  size_t index = t_taken->index;
  // The list may have been sorted since: the entry is the one of the same column.
  if (index >= list.size() || list[index].CAMPO != t_taken->column) {
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const suite::QclEntry& e) { return e.CAMPO == t_taken->column; });
    if (it == list.end()) return false;
    index = static_cast<size_t>(it - list.begin());
  }
  const db::Record& r = db::buffer(criterion_table());
  suite::QclEntry& e = list[index];
  e.CNS = r.integer("CNS");
  e.CLASIFICA = std::string(platform::text::clip(r.text("CLASIFICA")));
  e.DESDE = std::string(platform::text::clip(r.text("DESDE")));
  e.HASTA = std::string(platform::text::clip(r.text("HASTA")));
  e.CAMPO = std::string(platform::text::clip(r.text("CAMPO")));
  e.ORDEN = r.integer("ORDEN");
  e.NOMBRE = std::string(platform::text::clip(r.text("NOMBRE")));
  e.PORCOMPANIA = static_cast<unsigned char>(r.integer("PORCOMPANIA"));
  // Noted again from the stored values, since CAMPO itself may have been changed in the buffer.
  // The sort that follows can make the index stale, but the column still finds the entry for
  // another put.
  t_taken = Taken{index, e.CAMPO};
  sort_criteria();
  return true;
}

}  // namespace qxev
