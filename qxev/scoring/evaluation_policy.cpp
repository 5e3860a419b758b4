/*
 * Decides a policy by turning its items into a single COUNT over the employee's own row, with the
 * criteria joined by AND. Each item is first checked and typed against the dictionary's
 * description of EMP; one bad item makes the whole policy fail before any count is run. Results
 * are remembered per policy and employee for the life of the PolicyTest object, so a change to the
 * policy or the employee is not seen by an object that has already answered. Working out an answer
 * also fills the shared QCL list, and the WDUM counter when a count is run; a remembered answer
 * touches neither.
 */
#include "qxev/scoring/evaluation_policy.h"

#include <algorithm>
#include <variant>

#include "platform/db/rejected.h"
#include "platform/db/statement.h"
#include "platform/db/table.h"
#include "platform/text/dates.h"
#include "platform/text/picture.h"
#include "platform/text/text.h"
#include "suite/dictionary/dictionary.h"
#include "suite/globals/globals.h"
#include "suite/query/variables.h"

namespace qxev {

namespace db = platform::db;
namespace text = platform::text;

namespace {

constexpr const char* kEmployeeTable = "EMP";

struct Item {
  long number = 0;
  std::string table{}, field{}, op{}, value{};
};

// One criterion ready for the statement: the column, the operator and the value to bind.
struct Criterion {
  std::string column{}, op{};
  // The alternative held follows the column's type, not the look of the text, and decides how the
  // value is bound: text for Text and Memo, a day for Date, a double for the rest.
  std::variant<std::string, double, db::DateValue> value{};
};

std::string operator_list() {
  std::string out;
  for (const auto& o : policy_operators()) out += (out.empty() ? "" : ", ") + o;
  return out;
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// A date as the user writes it (dd/mm/yyyy, dd.mm.yyyy or yyyy-mm-dd) or as a day number.
bool read_date(const std::string& value, int& day) {
  // The forms are tried from the most specific to the least, a bare day number last. Zero and
  // negative numbers are refused, as a day number of 0 stands for no date.
  if (auto iso = text::parse_iso_date(value)) {
    day = *iso;
    return true;
  }
  for (const char* picture : {"@d6", "@d6."}) {
    text::ParseResult r = text::parse_value(text::Picture::parse(picture), value);
    if (r.ok() && r.number > 0) {
      day = static_cast<int>(r.number);
      return true;
    }
  }
  double number = 0;
  if (suite::is_number(value, &number) && number > 0) {
    day = static_cast<int>(number);
    return true;
  }
  return false;
}

// The criterion of `item`, or the sentence that tells why it cannot be one.
std::variant<Criterion, std::string> criterion_of(const std::string& policy, const Item& item) {
  // These two pieces open and close the error sentences. The employee is not named in them, so the
  // same mistake gives the same sentence for whoever is tested.
  const std::string who = "La política " + policy + ", en su variable " +
                          std::to_string(item.number) + ", ";
  const std::string none = ": la política no la cumple ningún empleado.";
  const std::string table = text::upper(item.table);
  const std::string field = text::upper(item.field);
  // Keeps the spelling of the policy for the messages, while the upper-cased names serve the
  // comparison.
  const std::string named = item.table + "." + item.field;
  if (table != kEmployeeTable)
    return who + "compara el campo " + quoted(named) + ", que no es de la tabla de empleados" +
           none;
  const db::Table& emp = suite::table(kEmployeeTable);
  const int index = field.empty() ? -1 : emp.column_index(field);
  if (index < 0)
    return who + "compara el campo " + quoted(named) +
           ", que no es una columna de la tabla de empleados" + none;
  const auto& ops = policy_operators();
  // The operator is written into the statement's text, where it cannot be a bound parameter, so it
  // has to equal a listed one exactly.
  if (std::find(ops.begin(), ops.end(), item.op) == ops.end())
    return who + "usa el operador " + quoted(item.op) +
           ", que no es uno de los operadores de comparación (" + operator_list() + ")" + none;
  // The column name is taken from the dictionary and not from the item, so the statement carries
  // the declared name whatever case the policy used.
  Criterion c{.column = emp.columns[static_cast<size_t>(index)].name, .op = item.op, .value = {}};
  switch (emp.columns[static_cast<size_t>(index)].type) {
    case db::Type::Text:
    case db::Type::Memo:
      c.value = item.value;
      break;
    case db::Type::Date: {
      int day = 0;
      if (!read_date(item.value, day))
        return who + "compara la fecha " + quoted(named) + " con " + quoted(item.value) +
               ", que no es una fecha" + none;
      c.value = db::DateValue{day};
      break;
    }
    default: {
      double number = 0;
      if (!suite::is_number(item.value, &number))
        return who + "compara el número " + quoted(named) + " con " + quoted(item.value) +
               ", que no es un número" + none;
      c.value = number;
      break;
    }
  }
  return c;
}

// Runs a reading statement; a refusal stops the session without showing the statement.
void each_or_stop(db::Database& database, db::Query& q,
                  const std::function<bool(const soci::row&)>& on_row) {
  try {
    q.each(on_row);
  } catch (const soci::soci_error& e) {
    db::halt_rejected_without_statement(db::refusal_error_text(e),
                                        std::string(text::clip(db::refusal_source_text(database, e))));
  }
}

}  // namespace

// criterion_of accepts exactly what is listed here and satisfied() copies it into the SQL, so an
// entry must be a comparison that takes one value on its right.
const std::vector<std::string>& policy_operators() {
  static const std::vector<std::string> ops = {"=", "<>", "<", "<=", ">", ">="};
  return ops;
}

// Keeps a reference, so the database must outlive this object.
PolicyTest::PolicyTest(db::Database& database) : database_(database) {}

bool PolicyTest::satisfied(const std::string& policy_code, const std::string& employee_code) {
  const std::string policy(text::clip(policy_code));
  const std::string employee(text::clip(employee_code));
  // Built from the clipped codes, so padding does not create a second entry; policy P1 and
  // employee 1001 give "P1|1001".
  const std::string memo = policy + "|" + employee;
  if (auto it = known_.find(memo); it != known_.end()) return it->second;

  std::vector<Item> items;
  db::Query read(database_,
                 "SELECT CNS_PLX, TABLA, CAMPO, OPERADOR, VALOR FROM PLX WHERE POLITICA = ? "
                 "ORDER BY CNS_PLX");
  read.bind(policy);
  each_or_stop(database_, read, [&](const soci::row& r) {
    items.push_back({.number = static_cast<long>(db::row_number(r, 0)),
                     .table = std::string(text::clip(db::row_text(r, 1))),
                     .field = std::string(text::clip(db::row_text(r, 2))),
                     .op = std::string(text::clip(db::row_text(r, 3))),
                     .value = std::string(text::clip(db::row_text(r, 4)))});
    return true;
  });

  // The criteria go into the shared list as the policy names them.
  auto& qcl = suite::glo().QCL;
  // Filled before the items are checked, so it also lists those that are refused below. The table
  // keeps its spelling and the field is upper-cased: "emp" and "sexo" give "emp.SEXO".
  qcl.clear();
  for (const auto& i : items) {
    qcl.push_back({.CNS = i.number,
                   .CLASIFICA = i.op,
                   .DESDE = i.value,
                   .HASTA = {},
                   .CAMPO = i.table + "." + text::upper(i.field)});
  }
  // Returns before the employee is looked up, so a policy without items is met even by a code that
  // is not in EMP.
  if (items.empty()) return known_[memo] = true;

  std::vector<Criterion> criteria;
  bool broken = false;
  for (const auto& i : items) {
    auto c = criterion_of(policy, i);
    if (auto* error = std::get_if<std::string>(&c)) {
      // The same policy is usually tested for several employees, and each test would add its
      // sentences again.
      if (std::find(errors_.begin(), errors_.end(), *error) == errors_.end())
        errors_.push_back(*error);
      broken = true;
      // The loop goes on after a bad item, so one test reports all the mistakes of the policy.
      continue;
    }
    criteria.push_back(std::get<Criterion>(std::move(c)));
  }
  if (broken) return known_[memo] = false;

  // Only dictionary names and listed operators reach the text; every value is bound.
  std::string sql = "SELECT COUNT(*) FROM EMP WHERE EMPLEADO = ?";
  // Items SEXO = F and HIJOS > 2 give "... WHERE EMPLEADO = ? AND SEXO = ? AND HIJOS > ?".
  for (const auto& c : criteria) sql += " AND " + c.column + " " + c.op + " ?";
  db::Query count(database_, sql);
  // Parameters are bound in the order of their marks: the employee first, then the values in the
  // order the criteria were appended.
  count.bind(employee);
  for (const auto& c : criteria) {
    std::visit([&count](const auto& v) { count.bind(v); }, c.value);
  }
  double n = 0;
  each_or_stop(database_, count, [&n](const soci::row& r) {
    n = db::row_number(r, 0);
    return false;
  });
  db::Record& wdum = db::buffer(suite::table("WDUM"));
  wdum.clear();
  wdum.set("CONTADOR", n);
  // An employee who does not exist counts 0 and fails. So does one whose compared column is null,
  // even with "<>", since SQL does not take a comparison with null as true.
  return known_[memo] = n > 0;
}

}  // namespace qxev
