// The action-plan generation. The windows come first (the tagging list for a manual
// valuation, the question of deleting the plans made before), then one transaction writes
// all of it or nothing.
//
// The employees are read once, with the number of their marked lines and whether they keep a
// plan that has aspects, so that the work is cut in slices of about kSliceRows plans and
// aspects and the progress counts employees. A slice's employees go into a temporary table
// with the first time-stamp number of each, from a block of the process's generator, which
// never hands out a number twice: the plan takes the first number and the employee's marked
// lines, in line order, the next ones. One INSERT ... SELECT writes the slice's plans; the
// marked lines with their plan and aspect numbers go into a second temporary table, from
// which one statement writes the aspects and one the back-links. A plan number that another
// process wrote meanwhile is the one refusal the generation passes over: that employee's plan
// and aspects are made again with fresh numbers.
#include "qxev/actionplans/plan_generation.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/rejected.h"
#include "platform/db/row_sink.h"
#include "platform/db/stamp.h"
#include "platform/db/statement.h"
#include "platform/db/table.h"
#include "platform/session/request.h"
#include "platform/session/session.h"
#include "platform/text/dates.h"
#include "platform/text/text.h"
#include "platform/ui/channel.h"
#include "platform/ui/message_box.h"
#include "qxev/preparation/generation_support.h"
#include "suite/dictionary/dictionary.h"
#include "suite/globals/globals.h"
#include "suite/modules/registry.h"

namespace qxev {

namespace {

namespace db = platform::db;
using platform::db::Column;
using platform::db::Type;
using platform::text::clip;

constexpr const char* kCancelledCaption = " Atencion No se Generan Plan de Accion";
constexpr const char* kCancelledText = "Proceso Cancelado ";
constexpr const char* kProgress = "Generacion al Plan de Accion";
constexpr long kSliceRows = 20000;

struct Employee {
  std::string code;
  long marked = 0;       // its lines marked for the plan
  bool keeps = false;    // it keeps a plan that has aspects
};

// The plans of a slice: each employee with the day and hundredth of its first number
// (QXPLNE); the slice's marked lines with the numbers of their plan and aspect (QXPLNL).
struct WorkTables {
  Column dia{"DIA", Type::Long}, cent{"CENT", Type::Long};
  db::TempTable employees, lines;

  WorkTables() {
    const auto& hevm = suite::table("HEVM");
    const auto& hepd = suite::table("HEPD");
    employees = {"QXPLNE", {&hevm.column("EMPLEADO"), &dia, &cent}, 1};
    lines = {"QXPLNL",
             {&hevm.column("EMPLEADO"), &hevm.column("CNSHEVM"), &hepd.column("CNSHEPA"),
              &hepd.column("CNSHEPD")},
             2};
  }
};

void create(db::Database& database, const db::TempTable& t) {
  try {
    database.dialect().create_temp_table(database.sql(), t);
  } catch (const soci::soci_error& e) {
    db::halt_rejected(db::refusal_error_text(e), "CREATE TEMPORARY TABLE " + t.name,
                      db::refusal_source_text(database, e));
  }
}

long run(db::Database& database, const std::string& text, const std::vector<std::string>& values = {}) {
  db::Query q(database, text);
  for (const auto& v : values) q.bind(v);
  return db::execute_or_halt(q);
}

// The number `place` after the employee's first, as day and hundredth digits.
std::string number_at(const std::string& place) {
  const std::string per_day = std::to_string(db::kStampsPerDay);
  const std::string h = "(G.CENT + " + place + ")";
  return "CAST(G.DIA + " + h + " / " + per_day + " AS TEXT) || CAST(" + h + " % " + per_day +
         " AS TEXT)";
}

// A plan with aspects: aspects of the same evaluation, plan and employee.
constexpr const char* kHasAspects =
    "EXISTS (SELECT 1 FROM HEPD D WHERE D.CNSHEPA = P.CNSHEPA AND D.CNSHEV = P.CNSHEV AND "
    "D.EMPLEADO = P.EMPLEADO)";

class Generation {
 public:
  Generation(db::Database& database, std::string evaluation, std::string employee)
      : db_(database), evaluation_(std::move(evaluation)), employee_(std::move(employee)) {}

  // The condition on the employee, for a table's EMPLEADO column, and its values.
  std::string only(const char* column) const {
    return employee_.empty() ? std::string() : std::string(" AND ") + column + " = ?";
  }
  std::vector<std::string> values(std::vector<std::string> v) const {
    if (!employee_.empty()) v.push_back(employee_);
    return v;
  }

  void delete_previous() {
    run(db_, "DELETE FROM HEPA WHERE CNSHEV = ?" + only("EMPLEADO"), values({evaluation_}));
    run(db_, "DELETE FROM HEPD WHERE CNSHEV = ?" + only("EMPLEADO"), values({evaluation_}));
  }

  // Each selected employee's plans without aspects that come, in plan-number order, before
  // its first plan with aspects.
  void delete_empty_plans() {
    run(db_,
        std::string("DELETE FROM HEPA WHERE CNSHEV = ?") + only("EMPLEADO") +
            " AND EMPLEADO IN (SELECT E.EMPLEADO FROM HEVE E WHERE E.CNSHEV = ?) AND NOT EXISTS "
            "(SELECT 1 FROM HEPD D WHERE D.CNSHEPA = HEPA.CNSHEPA AND D.CNSHEV = HEPA.CNSHEV AND "
            "D.EMPLEADO = HEPA.EMPLEADO) AND NOT EXISTS (SELECT 1 FROM HEPA P WHERE P.CNSHEV = "
            "HEPA.CNSHEV AND P.EMPLEADO = HEPA.EMPLEADO AND P.CNSHEPA < HEPA.CNSHEPA AND " +
            kHasAspects + ")",
        values({evaluation_, evaluation_}));
  }

  std::vector<Employee> employees(bool after_deletion) {
    std::vector<Employee> out;
    std::string text =
        "SELECT E.EMPLEADO, COALESCE(K.N, 0), " +
        std::string(after_deletion ? "0"
                                   : std::string("CASE WHEN EXISTS (SELECT 1 FROM HEPA P WHERE "
                                                 "P.CNSHEV = E.CNSHEV AND P.EMPLEADO = "
                                                 "E.EMPLEADO AND ") +
                                         kHasAspects + ") THEN 1 ELSE 0 END") +
        " FROM HEVE E LEFT JOIN (SELECT M.EMPLEADO, COUNT(*) AS N FROM HEVM M WHERE M.CNSHEV = "
        "? AND M.INDAPLANACCION = '1'" +
        only("M.EMPLEADO") +
        " GROUP BY M.EMPLEADO) K ON K.EMPLEADO = E.EMPLEADO WHERE E.CNSHEV = ?" +
        only("E.EMPLEADO") + " ORDER BY E.EMPLEADO";
    db::Query q(db_, text);
    q.bind(evaluation_);
    if (!employee_.empty()) q.bind(employee_);
    q.bind(evaluation_);
    if (!employee_.empty()) q.bind(employee_);
    db::each_or_halt(q, [&](const soci::row& r) {
      out.push_back({db::row_text(r, 0), static_cast<long>(db::row_number(r, 1)),
                     db::row_number(r, 2) != 0});
      return true;
    });
    return out;
  }

  void prepare() {
    create(db_, work_.employees);
    create(db_, work_.lines);
  }

  // The plans and aspects of `slice`, whose employees all have marked lines.
  void write(std::vector<const Employee*> slice) {
    while (!slice.empty()) {
      load(slice);
      const long made =
          run(db_,
              "INSERT INTO HEPA (CNSHEPA, CNSHEV, EMPLEADO, FREAL, FPROGRAMADA, PUNTAJE, "
              "OBSERVACIONESJ, OBSERVACIONESE, EFICACIA) SELECT " +
                  number_at("0") +
                  ", E.CNSHEV, E.EMPLEADO, E.FREAL, E.FPROGRAMADA, E.PUNTAJETOT, "
                  "E.OBSERVACIONESJ, E.OBSERVACIONESE, 'S' FROM QXPLNE G JOIN HEVE E ON "
                  "E.EMPLEADO = G.EMPLEADO WHERE E.CNSHEV = ? ON CONFLICT DO NOTHING",
              {evaluation_});
      std::vector<const Employee*> again;
      if (made < static_cast<long>(slice.size())) again = kept_out(slice);
      write_aspects();
      slice = std::move(again);
    }
  }

  void finish() {
    run(db_, "DROP TABLE QXPLNL");
    run(db_, "DROP TABLE QXPLNE");
  }

 private:
  void load(const std::vector<const Employee*>& slice) {
    run(db_, "DELETE FROM QXPLNE");
    long long numbers = 0;
    for (const Employee* e : slice) numbers += 1 + e->marked;
    long long t = db::reserve_stamps(numbers);
    try {
      auto sink = db_.dialect().row_loader(db_.sql(), work_.employees);
      for (const Employee* e : slice) {
        sink->text(e->code);
        // As digits: a number sink may write a round hundredth (100000) in exponent form,
        // which an integer column refuses.
        sink->text(std::to_string(t / db::kStampsPerDay));
        sink->text(std::to_string(t % db::kStampsPerDay));
        sink->end_row();
        t += 1 + e->marked;
      }
      sink->finish();
    } catch (const soci::soci_error& e) {
      db::halt_rejected(db::refusal_error_text(e), "COPY QXPLNE",
                        db::refusal_source_text(db_, e));
    }
  }

  // The employees whose plan number was taken by a row of another process: out of the work
  // table, to be made again.
  std::vector<const Employee*> kept_out(const std::vector<const Employee*>& slice) {
    std::vector<std::string> codes;
    db::Query q(db_, "SELECT G.EMPLEADO FROM QXPLNE G WHERE NOT EXISTS (SELECT 1 FROM HEPA P "
                     "WHERE P.CNSHEPA = " +
                         number_at("0") + " AND P.CNSHEV = ? AND P.EMPLEADO = G.EMPLEADO)");
    q.bind(evaluation_);
    db::each_or_halt(q, [&](const soci::row& r) {
      codes.push_back(db::row_text(r, 0));
      return true;
    });
    std::vector<const Employee*> out;
    for (const std::string& code : codes) {
      run(db_, "DELETE FROM QXPLNE WHERE EMPLEADO = ?", {code});
      for (const Employee* e : slice)
        if (e->code == code) out.push_back(e);
    }
    return out;
  }

  // The aspects of the plans just made (those of QXPLNE), and the links from their lines.
  void write_aspects() {
    run(db_, "DELETE FROM QXPLNL");
    run(db_,
        "INSERT INTO QXPLNL (EMPLEADO, CNSHEVM, CNSHEPA, CNSHEPD) SELECT G.EMPLEADO, M.CNSHEVM, " +
            number_at("0") + ", " + number_at("M.R") +
            " FROM QXPLNE G JOIN (SELECT H.EMPLEADO, H.CNSHEVM, ROW_NUMBER() OVER (PARTITION BY "
            "H.EMPLEADO ORDER BY H.CNSHEVM) AS R FROM HEVM H WHERE H.CNSHEV = ? AND "
            "H.INDAPLANACCION = '1' AND H.EMPLEADO IN (SELECT EMPLEADO FROM QXPLNE)) M ON "
            "M.EMPLEADO = G.EMPLEADO",
        {evaluation_});
    db::Query aspects(
        db_,
        "INSERT INTO HEPD (CNSHEV, EMPLEADO, CNSHEVM, CNSHEPA, CNSHEPD, HABILIDAD, OFICIO, CODAUX, "
        "CNSFTE, CNSFTEG, COD_VALOR, FECHA, CUANTOTIENE) SELECT M.CNSHEV, M.EMPLEADO, "
        "SUBSTR(M.CNSHEVM, 1, 30), L.CNSHEPA, L.CNSHEPD, M.HABILIDAD, M.OFICIO, M.CODAUX, "
        "M.CNSFTE, M.CNSFTEG, M.COD_VALOR, ?, M.PUNTAJE FROM QXPLNL L JOIN HEVM M ON M.CNSHEV = "
        "? AND M.EMPLEADO = L.EMPLEADO AND M.CNSHEVM = L.CNSHEVM");
    aspects.bind(db::DateValue{platform::text::today()}).bind(evaluation_);
    db::execute_or_halt(aspects);
    // Every marked line of the slice's employees has its row in QXPLNL.
    run(db_,
        db_.dialect().update_from(
            "HEVM", {"CNSHEPA", "CNSHEPD"}, "QXPLNL",
            "c.EMPLEADO = HEVM.EMPLEADO AND c.CNSHEVM = HEVM.CNSHEVM",
            "HEVM.CNSHEV = ? AND HEVM.INDAPLANACCION = '1' AND HEVM.EMPLEADO IN (SELECT EMPLEADO "
            "FROM QXPLNE)"),
        {evaluation_});
  }

  db::Database& db_;
  std::string evaluation_, employee_;
  WorkTables work_;
};

bool evaluation_found(const std::string& evaluation) {
  const db::Table& hev = suite::table("HEV");
  db::Record& b = db::buffer(hev);
  b.clear();
  b.set("CNSHEV", std::string_view(evaluation));
  if (!db::file(hev).fetched("HEVLLAVE")) b.clear();
  return !clip(b.text("CNSHEV")).empty();
}

// The employee's row into the buffer the tagging list works on; false when it is not there.
bool employee_found(const std::string& evaluation, const std::string& employee) {
  if (employee.empty()) return false;
  const db::Table& heve = suite::table("HEVE");
  db::Record& b = db::buffer(heve);
  b.clear();
  b.set("CNSHEV", std::string_view(evaluation));
  b.set("EMPLEADO", std::string_view(employee));
  if (db::file(heve).fetched("HEVELLAVE")) return true;
  b.clear();
  return false;
}

bool completed(const char* procedure) {
  platform::GlobalRequest() = platform::kNoRequest;
  if (!suite::ProcedureRegistry::instance().call(procedure))
    throw std::logic_error(std::string("no procedure is registered as ") + procedure);
  return platform::GlobalResponse() == platform::kRequestCompleted;
}

void not_found(const std::string& evaluation) {
  generation::notice("Revise la Evaluacion " + evaluation, "Evaluacion No encontrada",
                     platform::ui::Icon::kQuestion);
}

}  // namespace

namespace plans {

Outcome generate(db::Database& database, const std::string& evaluation,
                 const std::string& employee, bool delete_previous) {
  db::Transaction transaction(database);
  if (!generation::evaluation_exists(database, evaluation)) return Outcome::kNoEvaluation;
  platform::ui::progress_or_cancel(0, kProgress);
  Generation g(database, evaluation, employee);
  if (delete_previous)
    g.delete_previous();
  else
    g.delete_empty_plans();
  const std::vector<Employee> employees = g.employees(delete_previous);
  g.prepare();
  const long total = static_cast<long>(employees.size());
  std::vector<const Employee*> slice;
  long rows = 0;
  for (size_t i = 0; i < employees.size(); ++i) {
    const Employee& e = employees[i];
    if (e.marked > 0 && !e.keeps) {
      slice.push_back(&e);
      rows += 1 + e.marked;
    }
    if (rows >= kSliceRows || i + 1 == employees.size()) {
      if (!slice.empty()) g.write(slice);
      slice.clear();
      rows = 0;
      if (!generation::progress(kProgress, static_cast<long>(i + 1), total))
        return Outcome::kCancelled;  // the transaction rolls back
    }
  }
  g.finish();
  transaction.commit();
  return Outcome::kDone;
}

}  // namespace plans

void generate_action_plans(const std::string& valuation_type, const std::string& employee_in_focus) {
  platform::Session* session = platform::Session::current();
  if (!session) throw std::logic_error("generate_action_plans called outside a host session");
  suite::SuiteGlobals& glo = suite::glo();
  const std::string evaluation(clip(glo.EVALUACION));
  const std::string employee(clip(employee_in_focus));
  const bool manual = platform::text::upper(clip(valuation_type)) == "M";

  if (!evaluation_found(evaluation)) {
    not_found(evaluation);
    return;
  }
  if (manual) {
    // The tagging list needs the employee's row; without one there is nothing to mark.
    if (!employee_found(evaluation, employee)) {
      generation::notice(kCancelledCaption,
                         "Elija en la lista el empleado de la evaluación " + evaluation +
                             " al que generar el plan de acción.",
                         platform::ui::Icon::kInformation);
      return;
    }
    if (!completed("QXEV:SLCTAGHEVM")) {
      generation::notice(kCancelledCaption, kCancelledText, platform::ui::Icon::kQuestion);
      return;
    }
  }
  if (!completed("QXEV:WINGENHEPA")) {
    generation::notice(kCancelledCaption, kCancelledText, platform::ui::Icon::kQuestion);
    return;
  }
  // The user is told only after the transaction ended: no message box waits with the write
  // lock held.
  const plans::Outcome outcome = plans::generate(session->database(), evaluation,
                                                 manual ? employee : std::string(),
                                                 glo.BORRACLA == 1);
  if (outcome == plans::Outcome::kNoEvaluation) {
    not_found(evaluation);
    return;
  }
  if (outcome == plans::Outcome::kCancelled) {
    generation::cancelled(kCancelledCaption, "la generación de planes de acción", evaluation);
    return;
  }
  // The plan list, when it is there to open.
  platform::GlobalRequest() = platform::kNoRequest;
  suite::ProcedureRegistry::instance().call("QXEV:BRWHEPA", employee);
}

}  // namespace qxev
