// Every configuration gap of the direct method lands in the log, whatever the detail flag, and
// the line still gets the values the steps reached.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/qxev/scoring/calc_fixture.h"

namespace {

using qxtest::LineRow;
using qxtest::Stored;

struct GapCase {
  const char* name;
  LineRow line;
  Stored expected;
  std::string message;
};

class DirectGaps : public qxtest::CalcTest {
 protected:
  void SetUp() override {
    CalcTest::SetUp();
    standard_catalogue();
    // J2: a weighted competency without questions.
    job_competency("J2", "C3", 7);
    // J3: questions, but the competency weighs nothing; J4: questions and no weight at all.
    question("J3", "C1", "Q1", 1);
    job_competency("J3", "C1", 0);
    question("J4", "C1", "Q1", 1);
    // J5: the line's competency C9 is not in the competency table, so its type is blank; one
    // question of a competency of blank type, but no weighted competency of that type exists.
    competency("CB", "");
    question("J5", "CB", "Q1", 1);
    job_competency("J5", "C9", 10);
    method("DI");
  }
};

const std::vector<GapCase>& gap_cases() {
  static const std::vector<GapCase> cases = {
      {"not answered",
       {.empleado = "E1", .cnshevm = "L1", .pregunta = "Q7", .tabla = "", .answer = 0},
       {0, 0, 0, 0},
       " Pregunta Q7 No evaluada Para el Empleado E1 Atencion Revise "},
      {"rating table without levels",
       {.empleado = "E1", .cnshevm = "L1", .tabla = "TVACIA", .answer = 3},
       {0, 0, 0, 0},
       " antes Numero de Escalas de Calificacion son menores o iguales a Cero Atencion Revise "
       "HETP"},
      {"rating table that does not exist",
       {.empleado = "E1", .cnshevm = "L1", .tabla = "TNOEXISTE", .answer = 3},
       {0, 0, 0, 0},
       " antes Numero de Escalas de Calificacion son menores o iguales a Cero Atencion Revise "
       "HETP"},
      {"no question of the competency's type in the job",
       {.empleado = "E1", .cnshevm = "L1", .oficio = "J2", .habilidad = "C3", .answer = 3},
       {0, 0, 7, 0},
       "Numero de Preguntas son menores o iguales a Cero Atencion Revise OHAV  Para el Oficio J2"},
      {"a weight of zero",
       {.empleado = "E1", .cnshevm = "L1", .oficio = "J3", .answer = 3},
       {0, 0, 0, 0},
       "Ponderador No definido o igual a Cero Atencion Revise OHA  Para el Oficio J3"},
      {"no weight defined",
       {.empleado = "E1", .cnshevm = "L1", .oficio = "J4", .answer = 3},
       {0, 0, 0, 0},
       "Ponderador No definido o igual a Cero Atencion Revise OHA  Para el Oficio J4"},
      {"no competency of the type in the job",
       {.empleado = "E1", .cnshevm = "L1", .oficio = "J5", .habilidad = "C9", .answer = 3},
       {0, 0, 10, 0},
       "Numero de Competencias son menores o iguales a Cero Atencion Revise OHA  Para el Oficio "
       "J5"},
  };
  return cases;
}

TEST_F(DirectGaps, EachGapIsLoggedAndTheLineGetsWhatItsStepsReached) {
  int n = 0;
  for (const auto& c : gap_cases()) {
    SCOPED_TRACE(c.name);
    const std::string ev = "G" + std::to_string(++n);
    evaluation(ev);
    employee(ev, "E1");
    line(ev, c.line);
    shown.clear();
    calculate("P", ev, "E1");
    auto s = stored(ev, "E1", "L1");
    ASSERT_TRUE(s.has_value());
    EXPECT_DOUBLE_EQ(s->puntaje, c.expected.puntaje);
    EXPECT_DOUBLE_EQ(s->factor, c.expected.factor);
    EXPECT_DOUBLE_EQ(s->ponderador, c.expected.ponderador);
    EXPECT_DOUBLE_EQ(s->pesoparcial, c.expected.pesoparcial);
    EXPECT_EQ(log_body(), std::vector<std::string>{c.message});
    EXPECT_EQ(shown, std::vector<std::string>{log_file()});
  }
}

TEST_F(DirectGaps, ModeIStillLogsTheGapsButStoresNothing) {
  evaluation("EV");
  employee("EV", "E1");
  line("EV", {.empleado = "E1", .cnshevm = "L1", .pregunta = "Q7", .tabla = "", .answer = 0});
  line("EV", {.empleado = "E1", .cnshevm = "L2", .oficio = "J4", .answer = 3});
  calculate("I", "EV", "E1");
  for (const char* l : {"L1", "L2"}) {
    auto s = stored("EV", "E1", l);
    ASSERT_TRUE(s.has_value());
    EXPECT_DOUBLE_EQ(s->puntaje, qxtest::kUntouched) << l;
    EXPECT_DOUBLE_EQ(s->ponderador, qxtest::kUntouched) << l;
  }
  // Lines come by job: J1 before J4.
  EXPECT_EQ(log_body(),
            (std::vector<std::string>{
                " Pregunta Q7 No evaluada Para el Empleado E1 Atencion Revise ",
                "Ponderador No definido o igual a Cero Atencion Revise OHA  Para el Oficio J4"}));
  EXPECT_EQ(shown, std::vector<std::string>{log_file()});
}

}  // namespace
