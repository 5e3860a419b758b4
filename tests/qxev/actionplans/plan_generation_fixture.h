#pragma once
// The action-plan generation as the valuation window starts it, on a fresh database with the
// module loaded (its tagging list and its dialog are the module's): evaluation EV1 with three
// employees, their result lines, and the generation run on a session thread of the driver.
#include <string>
#include <utility>
#include <vector>

#include "platform/db/statement.h"
#include "platform/text/dates.h"
#include "qxev/actionplans/plan_generation.h"
#include "suite/globals/globals.h"
#include "tests/qxev/catalogues/catalogues_fixture.h"

namespace plangenerationtest {

namespace ui = platform::ui;
using V = std::vector<std::string>;
using Row = std::vector<std::pair<std::string, std::string>>;

constexpr int kReal = 46100;       // HEVE:FREAL of employee 100
constexpr int kScheduled = 46090;  // its HEVE:FPROGRAMADA

class PlanGenerationTest : public cataloguestest::CatalogueTest {
 protected:
  PlanGenerationTest() {
    suite::glo().EVALUACION = "EV1";
    suite::glo().BORRACLA = 0;
    put("HEV", {{"CNSHEV", "EV1"}, {"DESCRIPCION", "Evaluacion anual"}});
    put("HEV", {{"CNSHEV", "EV2"}, {"DESCRIPCION", "Otra evaluacion"}});
    put("EMP", {{"EMPLEADO", "100"}, {"APELLIDOS", "Gomez Ruiz"}, {"NOMBRES", "Ana"}});
    put("EMP", {{"EMPLEADO", "101"}, {"APELLIDOS", "Lopez"}, {"NOMBRES", "Luis"}});
    put("HAB", {{"HABILIDAD", "C1"}, {"DESCRIPCION", "Comunicacion"}, {"TIPOCOMP", "TEC"}});
    put("FTE", {{"CNSFTE", "F1"}, {"DESCRIPCION", "Puntualidad"}, {"PONDERADOR", "3"}});
    put("FTEG", {{"CNSFTE", "F1"}, {"CNSFTEG", "G1"}, {"DESCRIPCION", "Llega a tiempo"},
                 {"PESO", "1"}});
    platform::db::Query e(tdb.db(),
                          "INSERT INTO HEVE (CNSHEV, EMPLEADO, EVALUADOR, OFICIO, FREAL, "
                          "FPROGRAMADA, PUNTAJETOT, OBSERVACIONESJ, OBSERVACIONESE) VALUES ('EV1', "
                          "'100', '900', 'VEND', ?, ?, 71.25, 'Mejorar la puntualidad', 'De "
                          "acuerdo')");
    e.bind(platform::db::DateValue{kReal}).bind(platform::db::DateValue{kScheduled}).execute();
    put("HEVE", {{"CNSHEV", "EV1"}, {"EMPLEADO", "101"}, {"EVALUADOR", "900"}});
    put("HEVE", {{"CNSHEV", "EV1"}, {"EMPLEADO", "102"}, {"EVALUADOR", "901"}});
    // Employee 100: a marked competency line, a marked factor line, an unmarked line.
    line("100", {{"CNSHEVM", "L1"}, {"INDEVALUACION", "C"}, {"HABILIDAD", "C1"},
                 {"CODPREGUNTA", "Q1"}, {"PREGUNTA", "Se expresa con claridad"},
                 {"CODAUX", "AX"}, {"PUNTAJE", "3.5"}, {"INDAPLANACCION", "1"}});
    line("100", {{"CNSHEVM", "L2"}, {"INDEVALUACION", "f"}, {"CNSFTE", "F1"}, {"CNSFTEG", "G1"},
                 {"COD_VALOR", "A"}, {"FTEVALOR", "4"}, {"PUNTAJE", "2"},
                 {"INDAPLANACCION", "1"}});
    line("100", {{"CNSHEVM", "L3"}, {"INDEVALUACION", "C"}, {"HABILIDAD", "C1"},
                 {"PUNTAJE", "1"}, {"INDAPLANACCION", "0"}});
    // Employee 101: one marked line; 102: none.
    line("101", {{"CNSHEVM", "M1"}, {"INDEVALUACION", "C"}, {"INDAPLANACCION", "1"}});
    line("102", {{"CNSHEVM", "N1"}, {"INDEVALUACION", "C"}});
  }

  // A row of `table` with the columns given (as texts), the others as the database defaults
  // them.
  void put(const std::string& table, const Row& columns) {
    std::string names, marks;
    for (const auto& [c, v] : columns) {
      names += (names.empty() ? "" : ", ") + c;
      marks += marks.empty() ? "?" : ", ?";
    }
    platform::db::Query q(tdb.db(),
                          "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")");
    for (const auto& [c, v] : columns) q.bind(v);
    q.execute();
  }
  void line(const std::string& employee, Row columns) {
    columns.insert(columns.end(),
                   {{"CNSHEV", "EV1"}, {"EMPLEADO", employee}, {"OFICIO", "VEND"}});
    put("HEVM", columns);
  }
  // A plan of EV1 made before, with aspects for the lines given.
  void plan(const std::string& number, const std::string& employee, const V& lines = {}) {
    put("HEPA", {{"CNSHEPA", number}, {"CNSHEV", "EV1"}, {"EMPLEADO", employee}});
    int n = 0;
    for (const auto& l : lines)
      put("HEPD", {{"CNSHEPA", number}, {"CNSHEPD", number + "-" + std::to_string(++n)},
                   {"CNSHEV", "EV1"}, {"EMPLEADO", employee}, {"CNSHEVM", l}});
  }
  void exec(const std::string& sql) { platform::db::Query(tdb.db(), sql).execute(); }

  // Rows of a query, their columns "|"-joined.
  V rows(const std::string& sql) {
    V out;
    platform::db::Query q(tdb.db(), sql);
    q.each([&](const soci::row& r) {
      std::string s;
      for (size_t i = 0; i < r.size(); ++i)
        s += (i ? "|" : "") + std::string(platform::text::clip(platform::db::row_text(r, i)));
      out.push_back(std::move(s));
      return true;
    });
    return out;
  }
  // The plans of EV1 by employee, "employee:aspects", the aspects' lines in line order.
  V plans_made() {
    return rows(
        "SELECT P.EMPLEADO, (SELECT COUNT(*) FROM HEPD D WHERE D.CNSHEPA = P.CNSHEPA) FROM HEPA P "
        "WHERE P.CNSHEV = 'EV1' ORDER BY P.EMPLEADO, P.CNSHEPA");
  }
  V plan_numbers() {
    return rows("SELECT CNSHEPA FROM HEPA WHERE CNSHEV = 'EV1' ORDER BY EMPLEADO, CNSHEPA");
  }
  // The lines whose back-links lead to an aspect made from them, in a plan of their employee.
  V linked_lines() {
    return rows(
        "SELECT M.EMPLEADO, M.CNSHEVM FROM HEVM M JOIN HEPD D ON D.CNSHEPA = M.CNSHEPA AND "
        "D.CNSHEPD = M.CNSHEPD AND D.CNSHEVM = M.CNSHEVM AND D.EMPLEADO = M.EMPLEADO AND "
        "D.CNSHEV = M.CNSHEV JOIN HEPA P ON P.CNSHEPA = D.CNSHEPA AND P.EMPLEADO = M.EMPLEADO "
        "AND P.CNSHEV = M.CNSHEV ORDER BY M.EMPLEADO, M.CNSHEVM");
  }

  // Starts the generation as "Llevar a Plan de Accion" does, on a session thread.
  int generate(const std::string& type, const std::string& employee) {
    stack_ = d.start(
        [type, employee] {
          qxev::generate_action_plans(type, employee);
        },
        "generation");
    return stack_;
  }
  // Answers WinGenHEPA: ticks the box or not, and continues.
  void answer_dialog(bool delete_previous) {
    ASSERT_EQ(d.window().title, "Generacion al Plan de Accion");
    ASSERT_EQ(d.control("?GLO:BORRACLA").value, "0") << "the box starts unticked";
    if (delete_previous) d.press("?GLO:BORRACLA");
    d.press("?Button3");
  }
  // The plan list opens last, when it is there; it is closed and the generation has ended.
  void plan_list_closes() {
    if (suite::ProcedureRegistry::instance().find("QXEV:BRWHEPA")) {
      ASSERT_TRUE(d.running(stack_)) << "the plan list did not open";
      EXPECT_EQ(d.window().title, "Planes de Accion");
      d.close();
    }
    EXPECT_FALSE(d.running(stack_));
  }
  // A whole automatic run: the dialog answered, the plan list closed.
  void generate_all(bool delete_previous) {
    generate("A", "100");
    answer_dialog(delete_previous);
    plan_list_closes();
  }

  int stack_ = -1;
};

}  // namespace plangenerationtest
