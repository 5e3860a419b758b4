/*
 * Builds the employee card as a chain of keyed reads: the EMP row is copied first, and the codes
 * in that copy then drive the reads of the cities, the job and the structures' units. The keyed
 * reads go through the calling thread's table buffers, so a value has to be taken out with field()
 * before the same table is read again. The structures come last, in the order the company lists
 * them, because two of them can fill the same place. A failed lookup leaves its text blank and the
 * rest of the card is still built.
 */
#include "qxev/scoring/evaluation_employee.h"

#include <cmath>
#include <cstdio>

#include "platform/db/rejected.h"
#include "platform/db/statement.h"
#include "platform/db/table.h"
#include "platform/text/dates.h"
#include "platform/text/text.h"
#include "suite/dictionary/dictionary.h"
#include "suite/globals/globals.h"
#include "suite/query/references.h"
#include "suite/query/variables.h"

namespace qxev {

namespace db = platform::db;
namespace text = platform::text;

namespace {

// Reads the row of `table` whose first key column is `code` into this thread's buffer; not
// found (or a blank code), the buffer is left cleared.
bool read(const char* table, const char* key, const std::vector<std::string>& codes) {
  const db::Table& t = suite::table(table);
  db::Record& r = db::buffer(t);
  r.clear();
  const db::Key& k = t.key(key);
  // Codes pair with the key's columns by position, so they must be given in key order and be no
  // more than the key has columns. A blank code ends the search without going to the file.
  for (size_t i = 0; i < codes.size(); ++i) {
    if (codes[i].empty()) return false;
    r.set(k.columns[i], std::string_view(codes[i]));
  }
  if (db::file(t).fetched(key)) return true;
  // The buffer still holds the values set for the search, which would otherwise look like a row
  // that was found.
  r.clear();
  return false;
}

// Meaningful right after a read() of the same table that returned true, as it takes whatever the
// buffer holds at that moment.
std::string field(const char* table, const char* column) {
  return std::string(text::clip(db::buffer(suite::table(table)).text(column)));
}

// The structures and the employee column and shown unit of each; a structure whose unit is
// not shown has none.
struct Structure {
  const char* name;
  const char* column;
  // A pointer to member lets the table below choose the field to fill as data; null marks a
  // structure that is read past.
  std::string EmployeeData::*shown;
};
// Ubicaciones and Ccosto both fill subdivision, so where a company has both, the one with the
// higher INDICE is the one seen.
const Structure kStructures[] = {
    {"Ubicaciones", "UBICACION", &EmployeeData::subdivision},
    {"Ccosto", "CCOSTO", &EmployeeData::subdivision},
    {"Areas", "AREA", &EmployeeData::unit},
    {"Deptos", "DPTO", nullptr},
    {"Niveles", "NIVEL", nullptr},
    {"Grupos", "GRUPO", &EmployeeData::group},
    {"SubGrupos", "SUBGRUPO", nullptr},
    {"Secciones", "SECCION", &EmployeeData::area},
    {"Sucursales", "SUC_CIA", &EmployeeData::division},
};

// Both sides are upper-cased, so "CCOSTO" in TRC finds "Ccosto" here. Null means a structure this
// table does not know, and the caller skips it.
const Structure* structure_named(const std::string& name) {
  const std::string wanted = text::upper(name);
  for (const auto& s : kStructures)
    if (text::upper(s.name) == wanted) return &s;
  return nullptr;
}

std::vector<std::string> structures_of(const std::string& company) {
  db::Database& database = db::file(suite::table("TRC")).database();
  db::Query q(database, "SELECT NOMBRE FROM TRC WHERE COMPANIA = ? ORDER BY INDICE");
  q.bind(company);
  std::vector<std::string> names;
  try {
    q.each([&](const soci::row& r) {
      names.emplace_back(text::clip(db::row_text(r, 0)));
      return true;
    });
  } catch (const soci::soci_error& e) {
    db::halt_rejected_without_statement(db::refusal_error_text(e),
                                        std::string(text::clip(db::refusal_source_text(database, e))));
  }
  return names;
}

}  // namespace

std::string sex_text(const std::string& code) {
  const std::string c = text::upper(text::clip(code));
  if (c == "M") return "Masculino";
  if (c == "F") return "Femenino";
  return {};
}

std::string marital_text(const std::string& code) {
  static const std::pair<const char*, const char*> kTexts[] = {
      {"Ca", "Casado"}, {"So", "Soltero"},     {"Se", "Separado"},
      {"Vi", "Viudo"},  {"Un", "Union Libre"}, {"SN", "SND-NoDefinido"}};
  const std::string c(text::clip(code));
  for (const auto& [k, shown] : kTexts)
    if (c == k) return shown;
  return {};
}

long age_in_years(int birth, int today, double days_in_year) {
  if (birth <= 0) return 0;
  // Guards the division below, since the caller passes a number read from a setting.
  if (days_in_year <= 0) days_in_year = 365;
  // The fraction is dropped, not rounded: 14600 days give 40 at 365 days a year, but 39 at 365.25
  // (39.97).
  return static_cast<long>(std::trunc((today - birth) / days_in_year));
}

std::string month_first(int day) {
  if (day <= 0) return {};
  const text::Ymd d = text::civil(day);
  char out[16];
  // The month is written before the day: 5 March 2020 gives "03.05.2020".
  std::snprintf(out, sizeof out, "%02d.%02d.%04d", d.month, d.day, d.year);
  return out;
}

EmployeeData read_employee(const std::string& employee, const std::string& company) {
  EmployeeData e;
  if (read("EMP", "EMPLLAVE", {std::string(text::clip(employee))})) e.code = field("EMP", "EMPLEADO");
  // This is a copy, so the values below do not depend on what later calls do to the EMP buffer.
  // For an employee not found it is a cleared record, and its blank codes make the lookups below
  // fail quietly.
  const db::Record emp = db::buffer(suite::table("EMP"));
  auto of = [&emp](const char* column) { return std::string(text::clip(emp.text(column))); };
  const std::string names = of("NOMBRES"), surnames = of("APELLIDOS");
  // Without this test an unknown employee would show a lone blank instead of nothing.
  e.names = e.code.empty() ? std::string() : names + " " + surnames;
  e.entry_date = emp.date("FECHAINGRESO");
  e.birth_date = emp.date("FECHANAC");
  const double days = suite::LEERVSV_NUMERO("VSY:DiasANO", "Dias de Año", 365);
  e.age = age_in_years(e.birth_date, text::today(), days);
  e.sex = sex_text(of("SEXO"));
  e.marital_status = marital_text(of("ESTADOCIVIL"));
  e.children = static_cast<long>(emp.integer("HIJOS"));
  e.address = of("DIRECCION");
  e.telephone = of("TELEFONO");
  if (read("CIU", "CIULLAVE", {of("CIUDAD")})) e.city = field("CIU", "NOMBRE");
  // Uses the same CIU buffer as the line above, so the city's name must already have been copied
  // out.
  if (read("CIU", "CIULLAVE", {of("LUGARNAC")})) e.birth_place = field("CIU", "NOMBRE");
  if (read("OFI", "OFILLAVE", {of("OFICIO")})) e.job = field("OFI", "DESCRIPCION");

  // The structures in the company's order: a later one overwrites the unit an earlier one
  // showed in the same place.
  auto& glo = suite::glo();
  for (const std::string& name : structures_of(company)) {
    // PORCOMPANIA is taken from the DTR buffer straight after this call, with no other read of DTR
    // in this function, so the two steps must stay together and in this order.
    glo.INDICE = suite::VERDTR(name);
    const bool per_company = db::buffer(suite::table("DTR")).integer("PORCOMPANIA") != 0;
    const Structure* s = structure_named(name);
    if (!s || !s->shown) continue;
    const std::string code = of(s->column);
    std::string description;
    // A structure kept per company has its descriptions in DTX, where the company is the third
    // part of the key; the others are found in DTS by structure and code alone.
    if (per_company) {
      if (read("DTX", "DTXLLAVE", {name, code, company})) description = field("DTX", "DESCRIPCION");
    } else if (read("DTS", "DTSLLAVE", {name, code})) {
      description = field("DTS", "DESCRIPCION");
    }
    // Assigned even when blank: if Ubicaciones gave "Norte" and a later Ccosto has no description,
    // subdivision ends up blank.
    e.*(s->shown) = description;
  }
  return e;
}

}  // namespace qxev
