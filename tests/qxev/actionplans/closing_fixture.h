#pragma once
// The closing and the consultation of evaluated employees as the host runs them: one open
// evaluation with two evaluators (an employee and an external person), one closed evaluation
// and one without a valuation table, with result lines that make one employee complete, one
// without lines and one incomplete, on a fresh database.
#include <string>
#include <vector>

#include "suite/globals/globals.h"
#include "tests/qxev/preparation/preparation_fixture.h"

namespace closingtest {

using preparationtest::V;
namespace ui = platform::ui;

class ClosingTest : public preparationtest::PreparationTest {
 protected:
  void SetUp() override {
    table("TV1", "V");
    level("TV1", 0, 49.99, "Bajo", "Requiere plan de mejora");
    level("TV1", 50, 100, "Alto", "Mantener");
    header("EV1", "Evaluacion anual", "TV1");
    header("EV2", "Evaluacion cerrada", "TV1");
    header("EV3", "Evaluacion sin tabla");
    exec("UPDATE HEV SET ESTADO = ? WHERE CNSHEV = ?", {"1", "EV2"});
    employee("100", "Gomez Ruiz", "Ana", "VEND");
    employee("101", "Perez", "Luis");
    employee("900", "Jefe Mayor", "Marta");
    exec("INSERT INTO PRO (CODIGO, NOMBRE) VALUES (?, ?)", {"T77", "Consultores Asociados"});
    evaluator("EV1", "900", "e");
    evaluator("EV1", "T77", "T");
    evaluator("EV2", "900", "E");
    evaluator("EV3", "900", "E");
    row_of("EV1", "100", "900", "75.5", "50", "VEND");
    row_of("EV1", "101", "900", "0", "0", "");
    row_of("EV1", "555", "T77", "30", "7", "");
    row_of("EV2", "200", "900", "12", "0", "");
    exec("UPDATE HEVE SET ESTADO = ? WHERE CNSHEV = ?", {"1", "EV2"});
    exec("INSERT INTO HEVE (CNSHEV, EMPLEADO, EVALUADOR) VALUES (?, ?, ?)", {"EV3", "300", "900"});
    // 100: a rated competency line and a factor line valued above 0, one sent to the plan.
    line("EV1", "100", "1", "C", "R1", "0", "1");
    line("EV1", "100", "2", "f", "", "2", "");
    // 555: a competency line without rating code and a factor line valued 0.
    line("EV1", "555", "1", "C", "", "0", "");
    line("EV1", "555", "2", "F", "", "0", "");
  }

  void row_of(const std::string& evaluation, const std::string& who, const std::string& by,
              const std::string& total, const std::string& limit, const std::string& job) {
    platform::db::Query q(tdb.db(),
                          "INSERT INTO HEVE (CNSHEV, EMPLEADO, EVALUADOR, PUNTAJETOT, LIMITE_INF, "
                          "OFICIO) VALUES (?, ?, ?, ?, ?, ?)");
    q.bind(evaluation).bind(who).bind(by).bind(std::stod(total)).bind(std::stod(limit)).bind(job);
    q.execute();
  }
  void line(const std::string& evaluation, const std::string& who, const std::string& n,
            const std::string& kind, const std::string& rating, const std::string& value,
            const std::string& to_plan) {
    platform::db::Query q(tdb.db(),
                          "INSERT INTO HEVM (CNSHEV, EMPLEADO, CNSHEVM, INDEVALUACION, CNSHETV, "
                          "FTEVALOR, INDAPLANACCION) VALUES (?, ?, ?, ?, ?, ?, ?)");
    q.bind(evaluation).bind(who).bind(n).bind(kind).bind(rating).bind(std::stod(value)).bind(to_plan);
    q.execute();
  }
  // The closing type the window reads when it opens; "-" leaves the variable unset.
  void closing_type(const std::string& value) {
    exec("DELETE FROM VSV WHERE IDVARIABLE = ?", {"HEV:TPCierre"});
    if (value != "-") {
      exec("INSERT INTO VSV (IDVARIABLE, VALOR, TIPO, DEFECTO) VALUES (?, ?, ?, ?)",
           {"HEV:TPCierre", value, "Alfanumerica", "A"});
    }
  }
  // The window opened by a user who administers evaluations or not.
  void start_as(const std::string& procedure, bool administrator) {
    before = [administrator] { suite::glo().ESADMIN = administrator ? "1" : ""; };
    start(procedure);
  }
  // "EMPLEADO=ESTADO ..." of an evaluation's employees, and its header's state.
  std::string states(const std::string& evaluation) {
    return text_of("SELECT EMPLEADO || '=' || ESTADO FROM HEVE WHERE CNSHEV = '" + evaluation +
                   "' ORDER BY EMPLEADO") +
           " HEV=" + text_of("SELECT ESTADO FROM HEV WHERE CNSHEV = '" + evaluation + "'");
  }
  std::string variable() { return text_of("SELECT VALOR FROM VSV WHERE IDVARIABLE = 'HEV:TPCierre'"); }
  std::string shown(const std::string& control) {
    return std::string(platform::text::clip(d.control(control).value));
  }
  // The message box shown: "caption|text|icon", answered with `answer`.
  std::string answer_box(ui::Button answer) {
    const auto box = d.message_box();
    if (!box) return "no message";
    const std::string out = box->caption + "|" + box->text + "|" +
                            std::string(ui::icon_name(box->icon));
    d.answer(answer);
    return out;
  }
  // The icons of a list column.
  std::vector<std::string> icons(const std::string& list, size_t column) {
    std::vector<std::string> out;
    for (const auto& r : d.control(list).list.rows) out.push_back(r.cells.at(column).icon);
    return out;
  }
};

}  // namespace closingtest
