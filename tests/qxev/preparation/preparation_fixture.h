#pragma once
// The preparation's windows as the host and their callers run them, on a fresh database: a
// few rows of the evaluation tables and their masters, and a caller that opens a procedure
// from its own thread and keeps what it left in the buffers.
#include <mutex>
#include <string>
#include <vector>

#include "tests/qxev/catalogues/catalogues_fixture.h"

namespace preparationtest {

namespace ui = platform::ui;
using V = std::vector<std::string>;

class PreparationTest : public cataloguestest::CatalogueTest {
 protected:
  // Runs one statement with its values bound as texts.
  void exec(const std::string& sql, const V& values) {
    platform::db::Query q(tdb.db(), sql);
    for (const auto& v : values) q.bind(v);
    q.execute();
  }
  void header(const std::string& code, const std::string& description,
              const std::string& table = "", const std::string& valuation = "A") {
    exec("INSERT INTO HEV (CNSHEV, DESCRIPCION, CNSHETV, TPVALORACION) VALUES (?, ?, ?, ?)",
         {code, description, table, valuation});
  }
  void employee(const std::string& code, const std::string& surnames, const std::string& names,
                const std::string& job = "") {
    exec("INSERT INTO EMP (EMPLEADO, APELLIDOS, NOMBRES, OFICIO) VALUES (?, ?, ?, ?)",
         {code, surnames, names, job});
  }
  void evaluator(const std::string& evaluation, const std::string& code,
                 const std::string& kind) {
    exec("INSERT INTO HEVV (CNSHEV, EVALUADOR, TPEVALUADOR) VALUES (?, ?, ?)",
         {evaluation, code, kind});
  }
  void complementary(const std::string& evaluation, const std::string& plantilla,
                     const std::string& description) {
    exec("INSERT INTO HEVP (CNSHEV, POLITICA, DESCRIPCION) VALUES (?, ?, ?)",
         {evaluation, plantilla, description});
  }
  // An employee assigned to the evaluation with `lines` result lines, one additional datum
  // and an action plan with one aspect.
  void assigned(const std::string& evaluation, const std::string& who,
                const std::string& by, int lines) {
    exec("INSERT INTO HEVE (CNSHEV, EMPLEADO, EVALUADOR) VALUES (?, ?, ?)", {evaluation, who, by});
    for (int i = 1; i <= lines; ++i) {
      exec("INSERT INTO HEVM (CNSHEV, EMPLEADO, CNSHEVM, INDEVALUACION, EVALUADOR) "
           "VALUES (?, ?, ?, 'C', ?)",
           {evaluation, who, evaluation + who + std::to_string(i), by});
    }
    exec("INSERT INTO HEVX (CNSHEV, EMPLEADO, POLITICA, CNS_PLX) VALUES (?, ?, 'P1', 1)",
         {evaluation, who});
    exec("INSERT INTO HEPA (CNSHEPA, CNSHEV, EMPLEADO) VALUES (?, ?, ?)",
         {"PA" + evaluation + who, evaluation, who});
    exec("INSERT INTO HEPD (CNSHEV, EMPLEADO, CNSHEVM, CNSHEPA, CNSHEPD) VALUES (?, ?, ?, ?, 'D1')",
         {evaluation, who, evaluation + who + "1", "PA" + evaluation + who});
  }
  // The rows of an evaluation in each table that hangs from its header, "HEV=1 HEVV=2 ...".
  std::string rows_of(const std::string& evaluation) {
    std::string out;
    for (const char* t : {"HEV", "HEVV", "HEVP", "HEVE", "HEVM", "HEVX", "HEPA", "HEPD"}) {
      out += (out.empty() ? "" : " ") + std::string(t) + "=" +
             std::to_string(static_cast<long>(count(std::string("SELECT COUNT(*) FROM ") + t +
                                                    " WHERE CNSHEV = '" + evaluation + "'")));
    }
    return out;
  }

  // What a caller left after the procedure it called returned: the response and the HEV and
  // HEVV buffers, "1 EV2|E2|E".
  struct Left {
    std::mutex mutex;
    std::string text;
  };
  // Opens `procedure` ("QXEV:BRWHEV") from a caller's thread as a lookup would: the request
  // in GlobalRequest and the HEVV buffer primed with the evaluation and the evaluator.
  int call_from_caller(const std::string& procedure, uint8_t request,
                       const std::string& evaluation, const std::string& evaluator) {
    return d.start(
        [this, procedure, request, evaluation, evaluator] {
          platform::db::Record& hevv = platform::db::buffer(suite::table("HEVV"));
          hevv.clear();
          hevv.set("CNSHEV", std::string_view(evaluation));
          hevv.set("EVALUADOR", std::string_view(evaluator));
          platform::GlobalRequest() = request;
          if (!suite::ProcedureRegistry::instance().call(procedure))
            throw std::logic_error("no " + procedure);
          const auto& hev = platform::db::buffer(suite::table("HEV"));
          std::lock_guard lock(left.mutex);
          left.text = std::to_string(platform::GlobalResponse()) + " " +
                      std::string(hev.text("CNSHEV")) + "|" + std::string(hevv.text("CNSHEV")) +
                      "|" + std::string(hevv.text("EVALUADOR")) + "|" +
                      std::string(hevv.text("TPEVALUADOR"));
        },
        "caller");
  }
  std::string left_text() {
    std::lock_guard lock(left.mutex);
    return left.text;
  }
  Left left;
};

}  // namespace preparationtest
