#pragma once
// The employee assignment as the host runs it: a small company of employees and external
// persons, one evaluation with an employee and an external evaluator, on a fresh database.
#include <string>
#include <utility>
#include <vector>

#include "platform/classes/form.h"
#include "suite/globals/globals.h"
#include "tests/qxev/catalogues/catalogues_fixture.h"

namespace assignmenttest {

namespace ui = platform::ui;
using V = std::vector<std::string>;
using Row = std::vector<std::pair<std::string, std::string>>;

class AssignmentTest : public cataloguestest::CatalogueTest {
 protected:
  void SetUp() override {
    put("EMP", {{"EMPLEADO", "100"}, {"APELLIDOS", "Gomez Ruiz"}, {"NOMBRES", "Ana"},
                {"AREA", "VENTAS"}, {"OFICIO", "VEND"}, {"CCOSTO", "CC1"},
                {"REL_LABORAL", "FIJO"}, {"NOMINA", "MEN"}, {"CDG_CCF", "C1"},
                {"TURNO", "T1"}, {"REGION", "NORTE"}});
    put("EMP", {{"EMPLEADO", "101"}, {"APELLIDOS", "Perez"}, {"NOMBRES", "Luis"},
                {"AREA", "VENTAS"}, {"OFICIO", "VEND"}});
    put("EMP", {{"EMPLEADO", "900"}, {"APELLIDOS", "Jefe Mayor"}, {"NOMBRES", "Marta"}});
    put("PRO", {{"CODIGO", "T77"}, {"NOMBRE", "Consultores Asociados"}});
    put("HEV", {{"CNSHEV", "EV1"}, {"DESCRIPCION", "Evaluacion anual"}});
    put("HEV", {{"CNSHEV", "EV2"}, {"DESCRIPCION", "Evaluacion sin evaluadores"}});
    put("HEVV", {{"CNSHEV", "EV1"}, {"EVALUADOR", "900"}, {"TPEVALUADOR", "e"}});
    put("HEVV", {{"CNSHEV", "EV1"}, {"EVALUADOR", "T77"}, {"TPEVALUADOR", "T"}});
  }

  // A row of `table` with the columns given, the others as the database defaults them.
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

  // FrmHEVE opened as the list opens it for a new row of the evaluator's.
  void start_new_assignment(const std::string& evaluation, const std::string& evaluator) {
    before = [evaluation, evaluator] {
      const platform::db::Table& heve = suite::table("HEVE");
      platform::InsertPriming::hand(heve, {{heve.column_index("CNSHEV"), evaluation},
                                           {heve.column_index("EVALUADOR"), evaluator}});
    };
    start("FrmHEVE", platform::kInsertRecord);
  }
  // FrmHEVE opened on the assignment of `employee` in `evaluation`.
  void start_assignment(uint8_t request, const std::string& evaluation,
                        const std::string& employee) {
    before = [evaluation, employee] {
      read("HEVE", {{"CNSHEV", evaluation}, {"EMPLEADO", employee}});
    };
    start("FrmHEVE", request);
  }

  std::string shown(const std::string& control) {
    return std::string(platform::text::clip(d.control(control).value));
  }
};

}  // namespace assignmenttest
