// The demo's additional data: the first employees of the sample evaluation (in code order)
// with answered lines have the items of the evaluation's templates filled, each item in the
// column its type keeps it in, so that the entry's forms and the report show them.
#include <string>
#include <vector>

#include "platform/db/rejected.h"
#include "platform/db/statement.h"
#include "platform/text/dates.h"
#include "suite/demo/parts.h"
#include "suite/demo/rows.h"
#include "suite/dictionary/dictionary.h"

namespace suite::demo::detail {

namespace {

constexpr size_t kEmployeesWithData = 10;

// An item's value: its template, its number there, and what it holds.
struct Item {
  const char* policy;
  int number;
  int day;  // a day number, or 0
  std::string text;
  double value;
  std::string memo;
};

std::vector<Item> items_of(size_t e) {
  using platform::text::day_number;
  static const char* kModes[] = {"Presencial", "Virtual", "Mixta"};
  static const char* kLanguages[] = {"ING", "FRA", "POR", "ALE"};
  static const char* kPriorities[] = {"Alta", "Media", "Baja"};
  const int n = static_cast<int>(e);
  return {
      {"EVDESEMP", 1, day_number(2026, 11, 2 + n), "", 0, ""},
      {"EVDESEMP", 3, 0, kModes[e % 3], 0, ""},
      {"EVDESEMP", 4, 0, "", 24.0 + 8 * (n % 5), ""},
      {"EVDESEMP", 5, 0, "", 72.5 + 2.25 * (n % 10), ""},
      {"EVDESEMP", 6, 0, kLanguages[e % 4], 0, ""},
      {"EVDESEMP", 8, 0, "", 0,
       "Cumplió los compromisos del año con buena disposición. Conviene reforzar la "
       "planeación de las tareas del área y la comunicación con el equipo; se acordó "
       "un acompañamiento mensual con su jefe inmediato durante el próximo semestre."},
      {"COMPROM", 1, 0, "Reducir en un 15 % los reprocesos del área", 0, ""},
      {"COMPROM", 2, day_number(2027, 6, 30), "", 0, ""},
      {"COMPROM", 3, 0, "", 35.0 + 5 * (n % 6), ""},
      {"COMPROM", 4, 0, "", 0,
       "Primer seguimiento: avance según lo previsto; pendiente la capacitación en el "
       "nuevo procedimiento de compañía."},
      {"FORMACIO", 2, 0, kPriorities[e % 3], 0, ""},
      {"FORMACIO", 3, 0, "", 16.0 + 4 * (n % 4), ""},
      {"FORMACIO", 4, day_number(2027, 2, 1 + n), "", 0, ""},
  };
}

}  // namespace

void write_additional_data(platform::db::Database& db, const std::string& evaluation,
                           Summary& summary) {
  std::vector<std::string> employees;
  platform::db::Query q(db,
                        "SELECT DISTINCT EMPLEADO FROM HEVM WHERE CNSHEV = ? AND CNSHETV IS NOT "
                        "NULL AND CNSHETV <> '' ORDER BY EMPLEADO");
  q.bind(evaluation);
  platform::db::each_or_halt(q, [&](const soci::row& r) {
    employees.push_back(platform::db::row_text(r, 0));
    return employees.size() < kEmployeesWithData;
  });
  BulkRows hevx(db, table("HEVX"),
                {"CNSHEV", "EMPLEADO", "POLITICA", "CNS_PLX", "FECHA", "TEXTO", "VALOR", "MEMOS"});
  for (size_t e = 0; e < employees.size(); ++e)
    for (const Item& i : items_of(e))
      hevx.add({evaluation, employees[e], i.policy, i.number, Day{i.day}, i.text, i.value, i.memo});
  summary.add("HEVX", hevx.finish());
}

}  // namespace suite::demo::detail
