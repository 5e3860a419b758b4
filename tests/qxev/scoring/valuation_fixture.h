#pragma once
// The valuation window as the host runs it: a valuation table of three levels, an evaluation
// valued on it with two evaluators, and employees whose totals the tests set.
#include <cstdio>
#include <string>
#include <vector>

#include "suite/globals/globals.h"
#include "tests/qxev/preparation/preparation_fixture.h"

namespace valuationtest {

namespace ui = platform::ui;
using V = std::vector<std::string>;

class ValuationTest : public preparationtest::PreparationTest {
 protected:
  void SetUp() override {
    table("TV", "V");
    level("TV", 0, 59.99, "Insuficiente", "Necesita un plan de mejora");
    level("TV", 60, 79.99, "Bueno", "Cumple lo esperado");
    level("TV", 80, 100, "Excelente", "Supera lo esperado");
    header("EV1", "Evaluacion anual", "TV", "A");
    evaluator("EV1", "900", "E");
    evaluator("EV1", "T77", "T");
    employee("900", "Jefe Mayor", "Marta");
    exec("INSERT INTO PRO (CODIGO, NOMBRE) VALUES ('T77', 'Consultores Asociados')", {});
  }

  // An employee of `evaluation` under `by` with its total and the valuation it holds.
  void scored(const std::string& who, double total, const std::string& by = "900",
              const std::string& evaluation = "EV1", double valued = 0) {
    platform::db::Query q(tdb.db(),
                          "INSERT INTO HEVE (CNSHEV, EMPLEADO, EVALUADOR, PUNTAJETOT, LIMITE_INF) "
                          "VALUES (?, ?, ?, ?, ?)");
    q.bind(evaluation).bind(who).bind(by).bind(total).bind(valued);
    q.execute();
  }
  double valued(const std::string& who, const std::string& evaluation = "EV1") {
    return count("SELECT LIMITE_INF FROM HEVE WHERE CNSHEV = '" + evaluation +
                 "' AND EMPLEADO = '" + who + "'");
  }

  // The window opened from the menu; `administrator` sets GLO:ESADMIN.
  void start_window(bool administrator = false) {
    before = [administrator] { suite::glo().ESADMIN = administrator ? "S" : ""; };
    start("ValorizaHEVE");
  }
  // The evaluation and its evaluator chosen as the user types them.
  void choose(const std::string& evaluation, const std::string& evaluator) {
    d.type("?GLO:EVALUADOR", evaluator);
    d.type("?GLO:EVALUACION", evaluation);
  }

  // The chart's bars, "label=value" with "*" after a bar set apart.
  V bars() {
    V out;
    for (const auto& b : d.control("?CHART").bars) {
      char n[32];
      std::snprintf(n, sizeof n, "%g", b.value);
      out.push_back(b.label + "=" + n + (b.apart ? "*" : ""));
    }
    return out;
  }
  std::string shown(const std::string& control) {
    return std::string(platform::text::clip(d.control(control).value));
  }
};

}  // namespace valuationtest
