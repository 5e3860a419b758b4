#pragma once
// The action plans as the plans list and its consultation show them, on a fresh database: an
// open evaluation EV1 valued on table V1 with two employees, a closed evaluation EV2, and
// their plans. Employee 100's plan P1 in EV1 has two aspects, from a competency line L1 and a
// factor line L3; employee 200's plan P2 has one; EV2 has plan P3 of employee 100.
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tests/qxev/catalogues/catalogues_fixture.h"

namespace planstest {

namespace ui = platform::ui;
using V = std::vector<std::string>;
using Row = std::vector<std::pair<std::string, std::string>>;

class PlansTest : public cataloguestest::CatalogueTest {
 protected:
  PlansTest() {
    put("EMP", {{"EMPLEADO", "100"}, {"APELLIDOS", "Gomez Ruiz"}, {"NOMBRES", "Ana"}});
    put("EMP", {{"EMPLEADO", "200"}, {"APELLIDOS", "Perez"}, {"NOMBRES", "Luis"}});
    table("V1", "V");
    level("V1", 0, 49.99, "Bajo", "Requiere plan de mejora");
    level("V1", 50, 100, "Alto", "Sobresaliente");
    put("HEV", {{"CNSHEV", "EV1"}, {"DESCRIPCION", "Evaluacion anual"}, {"CNSHETV", "V1"}});
    put("HEV", {{"CNSHEV", "EV2"}, {"DESCRIPCION", "Evaluacion cerrada"}, {"CNSHETV", "V1"},
                {"ESTADO", "1"}});
    put("HEVE", {{"CNSHEV", "EV1"}, {"EMPLEADO", "100"}, {"EVALUADOR", "900"}, {"OFICIO", "VEND"},
                 {"LIMITE_INF", "0"}, {"PUNTAJETOT", "42.5"}, {"OBSERVACIONESJ", "Antes"},
                 {"OBSERVACIONESE", "Antes"}});
    put("HEVE", {{"CNSHEV", "EV1"}, {"EMPLEADO", "200"}, {"EVALUADOR", "900"}, {"OFICIO", "CAJA"},
                 {"LIMITE_INF", "50"}, {"PUNTAJETOT", "80"}});
    put("HEVE", {{"CNSHEV", "EV2"}, {"EMPLEADO", "100"}, {"EVALUADOR", "900"}, {"ESTADO", "1"}});
    put("HAB", {{"HABILIDAD", "C1"}, {"DESCRIPCION", "Comunicacion"}});
    put("FTE", {{"CNSFTE", "F1"}, {"DESCRIPCION", "Puntualidad"}});
    put("FTEG", {{"CNSFTE", "F1"}, {"CNSFTEG", "G1"}, {"DESCRIPCION", "Llega a tiempo"}});
    line("EV1", "100", {{"CNSHEVM", "L1"}, {"INDEVALUACION", "C"}, {"HABILIDAD", "C1"},
                        {"CODPREGUNTA", "Q1"}, {"PREGUNTA", "Se expresa con claridad"},
                        {"CNSHETV", "T5"}, {"LIMITE_INF", "2"}, {"NIVEL", "Bajo"},
                        {"PUNTAJE", "1.5"}, {"INDAPLANACCION", "1"}, {"CNSHEPA", "P1"},
                        {"CNSHEPD", "D1"}});
    line("EV1", "100", {{"CNSHEVM", "L2"}, {"INDEVALUACION", "C"}, {"HABILIDAD", "C1"},
                        {"CODPREGUNTA", "Q2"}, {"PREGUNTA", "Escucha"}, {"PUNTAJE", "3"}});
    line("EV1", "100", {{"CNSHEVM", "L3"}, {"INDEVALUACION", "f"}, {"CNSFTE", "F1"},
                        {"CNSFTEG", "G1"}, {"COD_VALOR", "B"}, {"VALORASGN", "1.25"},
                        {"PUNTAJE", "0.5"}, {"INDAPLANACCION", "1"}, {"CNSHEPA", "P1"},
                        {"CNSHEPD", "D3"}});
    line("EV1", "200", {{"CNSHEVM", "M1"}, {"INDEVALUACION", "C"}, {"HABILIDAD", "C1"},
                        {"INDAPLANACCION", "1"}, {"CNSHEPA", "P2"}, {"CNSHEPD", "D5"}});
    put("HEPA", {{"CNSHEPA", "P1"}, {"CNSHEV", "EV1"}, {"EMPLEADO", "100"}, {"PUNTAJE", "42.5"},
                 {"OBSERVACIONESJ", "Antes"}, {"OBSERVACIONESE", "Antes"}});
    put("HEPA", {{"CNSHEPA", "P2"}, {"CNSHEV", "EV1"}, {"EMPLEADO", "200"}, {"PUNTAJE", "80"},
                 {"EFICACIA", "N"}});
    put("HEPA", {{"CNSHEPA", "P3"}, {"CNSHEV", "EV2"}, {"EMPLEADO", "100"}, {"EFICACIA", "S"}});
    aspect("P1", "D1", "EV1", "100", "L1", "1.5");
    aspect("P1", "D3", "EV1", "100", "L3", "0.5");
    aspect("P2", "D5", "EV1", "200", "M1", "4");
    aspect("P3", "D7", "EV2", "100", "X1", "2");
  }

  // The module's code must outlive its procedures' threads: close what a test left open.
  ~PlansTest() override {
    for (int stack : opened_) {
      for (int i = 0; i < 20 && d.running(stack); ++i) {
        try {
          d.use(stack);
          if (d.message_box()) {
            d.answer(ui::kCancel);
          } else {
            d.close();
          }
        } catch (const ui::DriverError&) {
        }
      }
    }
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
  void line(const std::string& evaluation, const std::string& employee, Row columns) {
    columns.insert(columns.end(),
                   {{"CNSHEV", evaluation}, {"EMPLEADO", employee}, {"EVALUADOR", "900"}});
    put("HEVM", columns);
  }
  void aspect(const std::string& plan, const std::string& number, const std::string& evaluation,
              const std::string& employee, const std::string& line, const std::string& score) {
    put("HEPD", {{"CNSHEPA", plan}, {"CNSHEPD", number}, {"CNSHEV", evaluation},
                 {"EMPLEADO", employee}, {"CNSHEVM", line}, {"CUANTOTIENE", score},
                 {"METODOLOGIA", "Curso"}});
  }
  void exec_sql(const std::string& sql) { platform::db::Query(tdb.db(), sql).execute(); }

  // Opens `procedure` with its texts as a caller that chose evaluation `evaluation` would,
  // and keeps the response and the plan it left in the HEPA buffer once it returned.
  int open(const std::string& procedure, const V& texts, const std::string& evaluation = "",
           uint8_t request = platform::kNoRequest) {
    const int stack = d.start(
        [this, procedure, texts, evaluation, request] {
          suite::glo().EVALUACION = evaluation;
          platform::GlobalRequest() = request;
          if (!suite::ProcedureRegistry::instance().call("QXEV:" + platform::text::upper(procedure),
                                                         texts))
            throw std::logic_error("no " + procedure);
          std::lock_guard lock(left_mutex_);
          left_ = std::to_string(platform::GlobalResponse()) + " " +
                  std::string(platform::db::buffer(suite::table("HEPA")).text("CNSHEPA"));
        },
        procedure);
    opened_.push_back(stack);
    return stack;
  }
  std::string left() {
    std::lock_guard lock(left_mutex_);
    return left_;
  }

  std::string shown(const std::string& control) {
    return std::string(platform::text::clip(d.control(control).value));
  }
  // The cells of row `row` of a list, without the blanks around them.
  V cells(int row, const std::string& list = "?BROWSE:1") {
    V out;
    for (const auto& c : d.control(list).list.rows.at(static_cast<size_t>(row)).cells) {
      const size_t start = c.text.find_first_not_of(' ');
      out.push_back(start == std::string::npos
                        ? std::string()
                        : std::string(platform::text::clip(c.text.substr(start))));
    }
    return out;
  }
  // One column of every row a list shows, "P1|P2".
  std::string listed(const std::string& list, size_t column) {
    std::string out;
    for (const auto& r : d.control(list).list.rows) {
      std::string cell = r.cells.at(column).text;
      const size_t start = cell.find_first_not_of(' ');
      cell = start == std::string::npos ? "" : std::string(platform::text::clip(cell.substr(start)));
      out += (out.empty() ? "" : "|") + cell;
    }
    return out;
  }
  // The plans and aspects stored, "P1|P2 P1/D1|P1/D3".
  std::string stored_plans() {
    return text_of("SELECT CNSHEPA FROM HEPA ORDER BY CNSHEPA") + " " +
           text_of("SELECT CNSHEPA || '/' || CNSHEPD FROM HEPD ORDER BY CNSHEPA, CNSHEPD");
  }

 private:
  std::mutex left_mutex_;
  std::string left_;
  std::vector<int> opened_;
};

}  // namespace planstest
