#pragma once
// What the tests of the assignment's two bulk operations share: a fresh database with the
// operations run on a thread of its session through the headless driver (which answers their
// message boxes), and small builders for the rows they read.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/db/rejected.h"
#include "platform/db/stamp.h"
#include "platform/text/dates.h"
#include "platform/db/statement.h"
#include "platform/ui/driver.h"
#include "qxev/preparation/generation.h"
#include "suite/globals/globals.h"
#include "tests/support/testdb.h"

namespace generationtest {

namespace ui = platform::ui;
using platform::db::Query;

class GenerationTest : public ::testing::Test {
 public:
  void SetUp() override {
    auto& g = suite::glo();
    g.EVALUACION = "EV1";
    g.EVALUADOR = "V1";
    g.BORRACLA = 0;
    g.GENFACTORES = 0;
    g.F_I = 46100;
    g.QCL.clear();
    exec("INSERT INTO HEV (CNSHEV, DESCRIPCION) VALUES ('EV1', 'Evaluacion uno')");
  }

  void exec(const std::string& sql, const std::vector<std::string>& values = {}) {
    Query q(tdb.db(), sql);
    for (const auto& v : values) q.bind(v);
    q.execute();
  }
  // An employee of the master: code, area, job, level.
  void employee(const std::string& code, const std::string& area, const std::string& job,
                const std::string& nivel = "N1") {
    exec(
        "INSERT INTO EMP (EMPLEADO, APELLIDOS, NOMBRES, AREA, OFICIO, NIVEL, CCOSTO, CDG_CCF) "
        "VALUES (?, ?, 'Ana', ?, ?, ?, ?, 'C1')",
        {code, "Perez " + code, area, job, nivel, "CC-" + code});
  }
  void assigned(const std::string& code, const std::string& evaluator,
                const std::string& job = "J1", const std::string& position = "") {
    exec(
        "INSERT INTO HEVE (CNSHEV, EMPLEADO, EVALUADOR, OFICIO, TPPOSICION) VALUES ('EV1', ?, "
        "?, ?, ?)",
        {code, evaluator, job, position});
  }
  void question(const std::string& job, const std::string& skill, const std::string& code) {
    exec(
        "INSERT INTO OHAV (OFICIO, HABILIDAD, CODPREGUNTA, FACTOR, PREGUNTA, PESOPARCIAL, "
        "PONDERADOR) VALUES (?, ?, ?, 0.5, ?, 0.25, 2)",
        {job, skill, code, "Pregunta " + code});
  }
  void factor(const std::string& code, double ponderador, const std::vector<std::string>& qs) {
    Query f(tdb.db(), "INSERT INTO FTE (CNSFTE, DESCRIPCION, PONDERADOR) VALUES (?, 'F', ?)");
    f.bind(code).bind(ponderador).execute();
    for (const auto& q : qs) {
      Query g(tdb.db(),
              "INSERT INTO FTEG (CNSFTE, CNSFTEG, DESCRIPCION, PESO) VALUES (?, ?, ?, 3)");
      g.bind(code).bind(q).bind("Pregunta " + q).execute();
    }
  }
  // A criterion of the classification list, as the classification window leaves it.
  static void criterion(long priority, const std::string& column, const std::string& from,
                        const std::string& to) {
    suite::glo().QCL.push_back({priority, "", from, to, column});
  }

  // One text column of the rows a query returns, "|"-joined per row.
  std::vector<std::string> rows(const std::string& sql,
                                const std::vector<std::string>& values = {}) {
    std::vector<std::string> out;
    Query q(tdb.db(), sql);
    for (const auto& v : values) q.bind(v);
    q.each([&](const soci::row& r) {
      std::string s;
      for (size_t i = 0; i < r.size(); ++i) s += (i ? "|" : "") + platform::db::row_text(r, i);
      out.push_back(s);
      return true;
    });
    return out;
  }

  // Whether some thread shows a message box (the driver's own question fails for a thread
  // that has ended).
  bool box_shown() const {
    for (const auto& s : d.view().stacks)
      if (std::holds_alternative<ui::MessageBox>(s.modal)) return true;
    return false;
  }

  // Runs the operation on a session thread; the driver then holds what it shows.
  void run(void (*operation)()) {
    d.start([operation] { operation(); }, "generation");
  }

  qxtest::TestDatabase tdb;
  ui::Driver d{tdb.session()};
};

}  // namespace generationtest
