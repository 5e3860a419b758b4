#pragma once
// The result lines of one employee as the evaluation entry opens them: the current evaluation
// and employee read into their buffers, a job with one competency and two questions, two
// rating tables (one without a level at zero), a factor with two allowed values, and three
// lines of employee 100: a competency line taken to an action plan, a factor line and an
// objective line.
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tests/qxev/catalogues/catalogues_fixture.h"

namespace resultstest {

namespace ui = platform::ui;
using V = std::vector<std::string>;
using Row = std::vector<std::pair<std::string, std::string>>;

class ResultsTest : public cataloguestest::CatalogueTest {
 protected:
  ResultsTest() {
    put("EMP", {{"EMPLEADO", "100"}, {"APELLIDOS", "Gomez Ruiz"}, {"NOMBRES", "Ana"},
                {"OFICIO", "VEND"}});
    put("OFI", {{"OFICIO", "VEND"}, {"DESCRIPCION", "Vendedor"}});
    put("HEV", {{"CNSHEV", "EV1"}, {"DESCRIPCION", "Evaluacion anual"}});
    put("HEVE", {{"CNSHEV", "EV1"}, {"EMPLEADO", "100"}, {"EVALUADOR", "900"},
                 {"OFICIO", "VEND"}});
    put("HAB", {{"HABILIDAD", "C1"}, {"DESCRIPCION", "Comunicacion"}, {"TIPOCOMP", "TEC"}});
    put("HAB", {{"HABILIDAD", "C2"}, {"DESCRIPCION", "Liderazgo"}, {"TIPOCOMP", "TEC"}});
    put("HABT", {{"TIPOCOMP", "TEC"}});
    put("OHA", {{"OFICIO", "VEND"}, {"HABILIDAD", "C1"}, {"PESO", "10"}, {"PONDERADOR", "1"}});
    put("OHAV", {{"OFICIO", "VEND"}, {"HABILIDAD", "C1"}, {"CODPREGUNTA", "Q1"},
                 {"FACTOR", "0.4"}, {"PREGUNTA", "Se expresa con claridad"},
                 {"PESOPARCIAL", "0.5"}, {"PONDERADOR", "2"}});
    put("OHAV", {{"OFICIO", "VEND"}, {"HABILIDAD", "C1"}, {"CODPREGUNTA", "Q2"},
                 {"FACTOR", "0.6"}, {"PREGUNTA", "Escucha a los clientes"},
                 {"PESOPARCIAL", "0.25"}, {"PONDERADOR", "3"}});
    table("T5", "C");
    level("T5", 0, 2.49, "Bajo", "");
    level("T5", 2.5, 5, "Alto", "");
    table("T9", "C");
    level("T9", 1, 9, "Unico", "");
    put("FTE", {{"CNSFTE", "F1"}, {"DESCRIPCION", "Puntualidad"}, {"PONDERADOR", "3"}});
    put("FTEG", {{"CNSFTE", "F1"}, {"CNSFTEG", "G1"}, {"DESCRIPCION", "Llega a tiempo"},
                 {"PESO", "0.25"}});
    put("FTEV", {{"CNSFTE", "F1"}, {"CNSFTEG", "G1"}, {"COD_VALOR", "A"},
                 {"DESCRIPCION", "Siempre"}, {"FTEVALOR", "4"}});
    put("FTEV", {{"CNSFTE", "F1"}, {"CNSFTEG", "G1"}, {"COD_VALOR", "B"},
                 {"DESCRIPCION", "Nunca"}, {"FTEVALOR", "1"}});
    line({{"CNSHEVM", "L1"}, {"INDEVALUACION", "C"}, {"HABILIDAD", "C1"}, {"CODPREGUNTA", "Q1"},
          {"PREGUNTA", "Se expresa con claridad"}, {"CNSHETV", "T5"}, {"LIMITE_INF", "0"},
          {"NIVEL", "Bajo"}, {"PUNTAJE", "99"}, {"FACTOR", "0.4"}, {"INDAPLANACCION", "1"},
          {"CNSHEPA", "PA1"}, {"CNSHEPD", "D1"}});
    line({{"CNSHEVM", "L2"}, {"INDEVALUACION", "f"}, {"CNSFTE", "F1"}, {"CNSFTEG", "G1"},
          {"COD_VALOR", "A"}, {"FTEVALOR", "4"}, {"VALORASGN", "1.5"}, {"INDAPLANACCION", "0"},
          {"CNSHEPA", "PA2"}, {"CNSHEPD", "D2"}});
    line({{"CNSHEVM", "L3"}, {"INDEVALUACION", "O"}, {"HABILIDAD", "ZZ"},
          {"INDAPLANACCION", "1"}, {"CNSHEPA", "PA3"}, {"CNSHEPD", "D3"}});
    for (const char* plan : {"PA1", "PA2", "PA3"}) {
      put("HEPA", {{"CNSHEPA", plan}, {"CNSHEV", "EV1"}, {"EMPLEADO", "100"}});
      put("HEPD", {{"CNSHEPA", plan}, {"CNSHEPD", std::string("D") + plan[2]}, {"CNSHEV", "EV1"},
                   {"EMPLEADO", "100"}});
    }
    // The evaluation entry positions the evaluation and the employee.
    before = [] {
      read("HEV", {{"CNSHEV", "EV1"}});
      read("HEVE", {{"CNSHEV", "EV1"}, {"EMPLEADO", "100"}});
    };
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
  // A result line of employee 100 in EV1, job VEND, evaluator 900.
  void line(Row columns) {
    columns.insert(columns.end(),
                   {{"CNSHEV", "EV1"}, {"EMPLEADO", "100"}, {"OFICIO", "VEND"}, {"EVALUADOR", "900"}});
    put("HEVM", columns);
  }
  // Opens `procedure` as the evaluation entry would, and keeps the line it left in the HEVM
  // buffer once it returned.
  int start_keeping_line(const std::string& procedure, uint8_t request) {
    return d.start(
        [this, procedure, request] {
          before();
          platform::GlobalRequest() = request;
          if (!suite::ProcedureRegistry::instance().call("QXEV:" + platform::text::upper(procedure)))
            throw std::logic_error("no " + procedure);
          std::lock_guard lock(left_mutex_);
          left_ = std::to_string(platform::GlobalResponse()) + " " +
                  std::string(platform::db::buffer(suite::table("HEVM")).text("CNSHEVM"));
        },
        procedure);
  }
  std::string left() {
    std::lock_guard lock(left_mutex_);
    return left_;
  }
  void exec_sql(const std::string& sql) {
    platform::db::Query q(tdb.db(), sql);
    q.execute();
  }
  // A column of one line, as stored.
  std::string stored(const std::string& line, const std::string& column) {
    return text_of("SELECT " + column + " FROM HEVM WHERE CNSHEVM = '" + line + "'");
  }
  double stored_number(const std::string& line, const std::string& column) {
    return tdb.scalar("SELECT " + column + " FROM HEVM WHERE CNSHEVM = '" + line + "'");
  }
  // The action-plan rows left, "PA2/D2 ...", plans then details.
  std::string plans() {
    return text_of("SELECT CNSHEPA FROM HEPA ORDER BY CNSHEPA") + " " +
           text_of("SELECT CNSHEPD FROM HEPD ORDER BY CNSHEPD");
  }
  std::string shown(const std::string& control) {
    return std::string(platform::text::clip(d.control(control).value));
  }
  // The cells of row `row` of the list, without the blanks around them.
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

 private:
  std::mutex left_mutex_;
  std::string left_;
};

}  // namespace resultstest
