// The assignment's two bulk operations, called as the employee assignment window calls them
// once their dialogs returned completion, with the options in the suite's variables.
#include "qxev/preparation/assign_employees.cpp"
#include "qxev/preparation/classification.cpp"
#include "qxev/preparation/employee_condition.cpp"
#include "qxev/preparation/generate_competencies.cpp"
// The tests.
#include <algorithm>
#include <set>

#include "tests/qxev/preparation/generation_fixture.h"

namespace generationtest {
namespace {

using Assignment = GenerationTest;
using Lines = GenerationTest;

// Each row comes back as "EMPLEADO|EVALUADOR", restricted to EV1 and ordered by employee, so a
// test can compare the whole list and no rows under another evaluation get in.
std::vector<std::string> employees_of(GenerationTest& t) {
  return t.rows("SELECT EMPLEADO, EVALUADOR FROM HEVE WHERE CNSHEV = 'EV1' ORDER BY EMPLEADO");
}

TEST_F(Assignment, WithoutCriteriaItSaysSoAndNeitherDeletesNorAssigns) {
  employee("E1", "VENTAS", "J1");
  // This row and the BORRACLA option below show that the criteria are checked before the deletion:
  // had the deletion run first, E9 would be gone.
  assigned("E9", "V2");
  suite::glo().BORRACLA = 1;
  criterion(0, "EMP.AREA", "VENTAS", "VENTAS");  // priority 0: not a criterion
  run(qxev::assign_employees);
  auto box = d.message_box();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->caption, " Atencion No se Generan Empleados");
  EXPECT_EQ(box->text, "No se Indico Clasificacion ");
  EXPECT_EQ(box->icon, ui::Icon::kQuestion);
  EXPECT_EQ(box->offered(), std::vector<ui::Button>{ui::kOk});
  d.answer(ui::kOk);
  EXPECT_EQ(employees_of(*this), std::vector<std::string>{"E9|V2"});
  EXPECT_EQ(suite::glo().QCL.size(), 1u) << "the criteria stay for the next run";
}

// The criterion asks for COMPRAS while the only employee in the master is in VENTAS, so no row is
// inserted and what remains shows the effect of the deletion alone.
TEST_F(Assignment, DeletingThePreviousSelectionWithNoMatchLeavesTheEvaluationEmpty) {
  exec("INSERT INTO HEV (CNSHEV, DESCRIPCION) VALUES ('EV2', 'Otra')");
  employee("E1", "VENTAS", "J1");
  assigned("E1", "V1");
  assigned("E2", "V2");
  exec("INSERT INTO HEVE (CNSHEV, EMPLEADO, EVALUADOR) VALUES ('EV2', 'E1', 'V1')");
  // A result line of an employee whose assignment is about to be deleted: the assignment's
  // deletion is limited to HEVE and must leave HEVM as it is.
  exec(
      "INSERT INTO HEVM (CNSHEV, EMPLEADO, CNSHEVM, INDEVALUACION) VALUES ('EV1', 'E1', '1', 'C')");
  suite::glo().BORRACLA = 1;
  criterion(1, "EMP.AREA", "COMPRAS", "COMPRAS");
  run(qxev::assign_employees);
  EXPECT_FALSE(box_shown());
  EXPECT_TRUE(employees_of(*this).empty()) << "every evaluator's employees are gone";
  EXPECT_EQ(rows("SELECT EMPLEADO FROM HEVE WHERE CNSHEV = 'EV2'"), std::vector<std::string>{"E1"})
      << "another evaluation is not touched";
  EXPECT_EQ(rows("SELECT EMPLEADO FROM HEVM WHERE CNSHEV = 'EV1'"), std::vector<std::string>{"E1"})
      << "the result lines are not touched";
}

// E1, E2 and E3 match the area and E4 does not. BORRACLA is not set here, so V2's row for E2
// survives, and a match on it must neither change its evaluator nor add a second row.
TEST_F(Assignment, AnEmployeeOfAnotherEvaluatorStaysThereAndTheOthersAreAssignedWithTheirCopy) {
  for (const char* e : {"E1", "E2", "E3"}) employee(e, "VENTAS", "J1");
  employee("E4", "COMPRAS", "J2");
  assigned("E2", "V2", "J1", "S");  // entered by hand: its position starts as "S"
  suite::glo().F_I = 46123;
  criterion(1, "EMP.AREA", "VENTAS", "VENTAS");
  run(qxev::assign_employees);
  EXPECT_FALSE(box_shown());
  EXPECT_EQ(employees_of(*this), (std::vector<std::string>{"E1|V1", "E2|V2", "E3|V1"}));
  EXPECT_EQ(rows("SELECT EMPLEADO, TPPOSICION FROM HEVE WHERE CNSHEV = 'EV1' ORDER BY EMPLEADO"),
            (std::vector<std::string>{"E1|", "E2|S", "E3|"}))
      << "a generated row leaves the position blank";
  // These values come from the employee's row in the master, not from the criteria: the assignment
  // keeps its own copy of job, area, level, cost centre and CDG_CCF.
  EXPECT_EQ(rows("SELECT OFICIO, AREA, NIVEL, CCOSTO, CDG_CCF FROM HEVE WHERE EMPLEADO = 'E3'"),
            std::vector<std::string>{"J1|VENTAS|N1|CC-E3|C1"});
  // The two rows counted are the generated ones, E1 and E3. E2 was inserted by the test without a
  // programmed date, and the next check shows that the operation did not fill it in.
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM HEVE WHERE FPROGRAMADA IS NOT NULL AND EMPLEADO "
                       "IN ('E1', 'E3') AND TIEMPOCONC = 0 AND PUNTAJETOT = 0"),
            2);
  EXPECT_EQ(rows("SELECT EMPLEADO FROM HEVE WHERE FPROGRAMADA IS NULL"),
            std::vector<std::string>{"E2"});
  // The filter is kept with placeholders, one pair for each criterion, so the limits themselves do
  // not appear in its text.
  EXPECT_EQ(suite::glo().FILTRADO, "(EMP.AREA >= ? AND EMP.AREA <= ?)");
}

// The area's limits become "VENTAS" and the level's, being the last, stay "n1". E1 fits both; E2
// fails on its lower-case area, E3 on "N1" and E4 on "n2". Were the last limits upper-cased too,
// E3 would be chosen instead of E1.
TEST_F(Assignment, TheLimitsOfEveryCriterionButTheLastAreComparedUpperCased) {
  employee("E1", "VENTAS", "J1", "n1");
  employee("E2", "ventas", "J1", "n1");
  employee("E3", "VENTAS", "J1", "N1");
  employee("E4", "VENTAS ", "J1", "n2");
  criterion(1, "EMP.AREA", "ventas", "ventas   ");
  // The column is written in lower case with a trailing space, and still has to be recognised as
  // the level of the classification.
  criterion(2, "emp.nivel ", "n1", "n1");
  run(qxev::assign_employees);
  EXPECT_EQ(employees_of(*this), std::vector<std::string>{"E1|V1"});
}

TEST_F(Assignment, ACriterionOnAColumnOutsideTheClassificationMatchesNobodyAndIsReported) {
  employee("E1", "VENTAS", "J1");
  criterion(1, "EMP.AREA", "VENTAS", "VENTAS");
  // APELLIDOS is a real column of EMP, but not one that the classification accepts. Its criterion
  // turns into (1 = 0), which is joined with AND, so even E1, who fits the area, is left out.
  criterion(2, "EMP.APELLIDOS", "A", "Z");
  run(qxev::assign_employees);
  auto box = d.message_box();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->caption, " Atencion No se Generan Empleados");
  EXPECT_NE(box->text.find("EMP.APELLIDOS"), std::string::npos) << box->text;
  EXPECT_EQ(box->icon, ui::Icon::kInformation);
  d.answer(ui::kOk);
  EXPECT_FALSE(box_shown());
  EXPECT_TRUE(employees_of(*this).empty());
  EXPECT_EQ(suite::glo().FILTRADO, "(EMP.AREA >= ? AND EMP.AREA <= ?) AND (1 = 0)");
}

TEST_F(Assignment, AMissingEvaluationIsToldAndNothingIsWritten) {
  employee("E1", "VENTAS", "J1");
  suite::glo().EVALUACION = "NOHAY";
  criterion(1, "EMP.AREA", "VENTAS", "VENTAS");
  run(qxev::assign_employees);
  auto box = d.message_box();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "La evaluación NOHAY no existe.");
  d.answer(ui::kOk);
  // The count covers the whole table, so that a row written under any evaluation code would be
  // noticed.
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM HEVE"), 0);
}

// Job J1 has three questions, J2 one, J3 none; factors FB (questions 2, 10) and FA (5).
void catalogue(GenerationTest& t) {
  t.question("J1", "H2", "P1");
  t.question("J1", "H1", "P2");
  t.question("J1", "H1", "P1");
  t.question("J2", "H1", "Q1");
  // The codes are chosen so that orders differ: as text "10" comes before "2" and "2" before "5",
  // and factor FB comes before FA only because the question code decides.
  t.factor("FB", 4, {"2", "10"});
  t.factor("FA", 7, {"5"});
}

// An employee's lines in the order they were made: their codes, read as time-stamp numbers.
std::vector<std::string> made_in_order(GenerationTest& t, const std::string& employee) {
  std::vector<std::pair<long long, std::string>> lines;
  // A code is the day number followed by the stamp within that day. The day's length is taken from
  // today's number: if today were 12345, the code 1234567 would split into 12345 and 67. A code of
  // the next day splits equally well while the day number keeps its length.
  const long long day_digits =
      static_cast<long long>(std::to_string(platform::text::today()).size());
  for (const auto& r :
       t.rows("SELECT CNSHEVM, INDEVALUACION, HABILIDAD, CODPREGUNTA, CNSFTE, CNSFTEG FROM HEVM "
              "WHERE CNSHEV = 'EV1' AND EMPLEADO = ?",
              {employee})) {
    const std::string code = r.substr(0, r.find('|'));
    // Day and stamp are joined into one number because the codes compared as text would depend on
    // how many digits follow the day. A code that ran into the next day also sorts after all of
    // today's.
    const long long n = std::stoll(code.substr(0, day_digits)) * platform::db::kStampsPerDay +
                        std::stoll(code.substr(day_digits));
    // The code is dropped and the other five columns stay joined, so a competency line reads
    // "C|H1|P1||", with both factor columns empty, and a factor line reads "F|||FB|10".
    lines.emplace_back(n, r.substr(r.find('|') + 1));
  }
  std::sort(lines.begin(), lines.end());
  std::vector<std::string> out;
  for (auto& l : lines) out.push_back(l.second);
  return out;
}

TEST_F(Lines, EveryEmployeeOfTheEvaluationGetsItsJobsQuestionsThenEveryFactorQuestionInOrder) {
  catalogue(*this);
  assigned("E1", "V1", "J1");
  assigned("E2", "V2", "J2");  // another evaluator's employee
  assigned("E3", "V1", "J3");  // a job without questions
  suite::glo().GENFACTORES = 1;
  run(qxev::generate_competencies);
  EXPECT_FALSE(box_shown());
  // Competency questions in no particular order, then the factor questions by question code.
  auto e1 = made_in_order(*this, "E1");
  // Three questions of J1 plus three factor questions. The check has to stop the test on failure,
  // because the partial sort below needs at least three elements.
  ASSERT_EQ(e1.size(), 6u);
  // Only the competency lines are sorted. The factor lines keep the order in which they were made,
  // which is what the comparison is about.
  std::sort(e1.begin(), e1.begin() + 3);
  EXPECT_EQ(e1, (std::vector<std::string>{"C|H1|P1||", "C|H1|P2||", "C|H2|P1||", "F|||FB|10",
                                          "F|||FB|2", "F|||FA|5"}));
  EXPECT_EQ(made_in_order(*this, "E2"),
            (std::vector<std::string>{"C|H1|Q1||", "F|||FB|10", "F|||FB|2", "F|||FA|5"}));
  EXPECT_EQ(made_in_order(*this, "E3"),
            (std::vector<std::string>{"F|||FB|10", "F|||FB|2", "F|||FA|5"}));
  // What each kind copies, and what stays blank.
  EXPECT_EQ(rows("SELECT OFICIO, PREGUNTA, EVALUADOR, CNSHETV, INDAPLANACCION FROM HEVM WHERE "
                 "EMPLEADO = 'E2' AND INDEVALUACION = 'C'"),
            std::vector<std::string>{"J2|Pregunta Q1|||"});
  // Four lines: three for E1 through J1, one for E2 through J2 and none for E3, whose job has no
  // questions.
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM HEVM WHERE INDEVALUACION = 'C' AND FACTOR = 0.5 "
                       "AND PESOPARCIAL = 0.25 AND PONDERADOR = 2"),
            4);
  // E3's line for FA's single question: the weight 7 comes from the factor, the job from the
  // assignment, and the question's text is left empty.
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM HEVM WHERE INDEVALUACION = 'F' AND PESOPARCIAL = 3 "
                       "AND PONDERADOR = 7 AND CNSFTE = 'FA' AND OFICIO = 'J3' AND PREGUNTA = ''"),
            1);
}

TEST_F(Lines, WithoutFactorsOnlyTheCompetencyQuestions) {
  catalogue(*this);
  assigned("E1", "V1", "J1");
  run(qxev::generate_competencies);
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM HEVM WHERE EMPLEADO = 'E1' AND INDEVALUACION = 'C'"),
            3);
  // The count over all lines shows that no factor line was made, although the catalogue does hold
  // factor questions.
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM HEVM"), 3);
}

TEST_F(Lines, AnEmployeeWithLinesIsLeftAloneUnlessThePreviousLinesAreDeleted) {
  catalogue(*this);
  assigned("E1", "V1", "J1");
  assigned("E2", "V1", "J2");
  assigned("E3", "V1", "J2");
  // One line is enough for the generation to skip E2 altogether: its code 7 must remain and Q1
  // must not be added beside it.
  exec(
      "INSERT INTO HEVM (CNSHEV, EMPLEADO, CNSHEVM, INDEVALUACION, CNSHETV) VALUES ('EV1', 'E2', "
      "'7', 'C', 'T5')");
  run(qxev::generate_competencies);
  EXPECT_EQ(rows("SELECT EMPLEADO, CNSHEVM FROM HEVM WHERE EMPLEADO = 'E2'"),
            std::vector<std::string>{"E2|7"});
  // Three lines for E1 and one for E3.
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM HEVM WHERE EMPLEADO IN ('E1', 'E3')"), 4);

  // The same evaluation again, now with the deletion: E2 loses its rated line and gets a new one,
  // which makes 3 + 1 + 1 = 5 lines in all.
  suite::glo().BORRACLA = 1;
  run(qxev::generate_competencies);
  EXPECT_EQ(rows("SELECT EMPLEADO, HABILIDAD, CODPREGUNTA, CNSHETV FROM HEVM WHERE EMPLEADO = "
                 "'E2'"),
            std::vector<std::string>{"E2|H1|Q1|"})
      << "the rated line is replaced";
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM HEVM"), 5);
}

// 30 employees with 40 questions each make 1200 lines, far more than one hundredth of a second has
// codes for, so the generation has to number them beyond the clock.
TEST_F(Lines, LinesMadeInTheSameHundredthGetDifferentCodesOfTodaysDay) {
  for (int i = 0; i < 40; ++i) question("J1", "H1", "P" + std::to_string(i));
  for (int e = 0; e < 30; ++e) assigned("E" + std::to_string(100 + e), "V1", "J1");
  run(qxev::generate_competencies);
  run(qxev::generate_competencies);  // nothing more: every employee has lines
  const auto codes = rows("SELECT CNSHEVM FROM HEVM");
  ASSERT_EQ(codes.size(), 1200u);
  EXPECT_EQ(std::set<std::string>(codes.begin(), codes.end()).size(), codes.size());
  const std::string today = std::to_string(platform::text::today());
  for (const auto& c : codes) {
    // The same hundredth cannot serve 1200 lines: the generator ran ahead of the clock,
    // into the next day at worst.
    EXPECT_TRUE(c.rfind(today, 0) == 0 ||
                c.rfind(std::to_string(platform::text::today() + 1), 0) == 0)
        << c;
    EXPECT_EQ(c.find_first_not_of("0123456789"), std::string::npos) << c;
  }
  // The generation and this call draw from the same process-wide numbering. If the block used were
  // not recorded there, a line made later could repeat a code.
  const std::string next = platform::db::next_stamp();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), next), 0)
      << "the process's next number comes after the block the generation took";
}

// A refusal other than an employee or line that is already there.
struct Refusal {
  const char* name;
  // The table whose insertions the trigger refuses; it must be the one the operation below inserts
  // into, or no refusal would happen.
  const char* table;
  void (*operation)();
};

class Refused : public GenerationTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refused, AnInsertionRefusedHaltsTheSessionAndRollsAllBack) {
  const Refusal& r = GetParam();
  catalogue(*this);
  for (const char* e : {"E1", "E2", "E3"}) employee(e, "VENTAS", "J1");
  assigned("E1", "V1", "J1");
  assigned("E2", "V2", "J2");
  assigned("E3", "V1", "J1");
  exec(
      "INSERT INTO HEVM (CNSHEV, EMPLEADO, CNSHEVM, INDEVALUACION) VALUES ('EV1', 'E1', '7', 'C')");
  const auto heve = rows("SELECT EMPLEADO, EVALUADOR, OFICIO FROM HEVE ORDER BY EMPLEADO");
  const auto hevm = rows("SELECT EMPLEADO, CNSHEVM FROM HEVM ORDER BY EMPLEADO, CNSHEVM");
  const std::string t = r.table;
  // PostgreSQL needs a function for the trigger to call, while the other database takes the body
  // in place. Both refuse only E3 with the same message, so rows of E1 and E2 are accepted and
  // there can be work to roll back.
  if (tdb.postgresql()) {
    exec(
        "CREATE FUNCTION qxrefuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF "
        "NEW.EMPLEADO = 'E3' THEN RAISE EXCEPTION 'fila rechazada'; END IF; RETURN NEW; END $$");
    exec("CREATE TRIGGER QXREFUSE BEFORE INSERT ON " + t +
         " FOR EACH ROW EXECUTE FUNCTION qxrefuse()");
  } else {
    exec("CREATE TRIGGER QXREFUSE BEFORE INSERT ON " + t +
         " WHEN NEW.EMPLEADO = 'E3' BEGIN SELECT RAISE(ABORT, 'fila rechazada'); END");
  }
  suite::glo().BORRACLA = 1;
  // Only the assignment needs the criterion; the generation of lines works from the evaluation's
  // employees.
  criterion(1, "EMP.AREA", "VENTAS", "VENTAS");
  d.launch([op = r.operation] { op(); }, "generation");
  d.settle();
  EXPECT_TRUE(d.halted());
  EXPECT_NE(d.view().halt_message.find("fila rechazada"), std::string::npos)
      << d.view().halt_message;
  // The clipboard carries the failed statement, which shows that it was the insertion into this
  // table that halted the session.
  EXPECT_NE(d.view().clipboard.find("INSERT INTO " + t), std::string::npos) << d.view().clipboard;
  EXPECT_EQ(rows("SELECT EMPLEADO, EVALUADOR, OFICIO FROM HEVE ORDER BY EMPLEADO"), heve);
  EXPECT_EQ(rows("SELECT EMPLEADO, CNSHEVM FROM HEVM ORDER BY EMPLEADO, CNSHEVM"), hevm);
}

INSTANTIATE_TEST_SUITE_P(Generation, Refused,
                         ::testing::Values(Refusal{"Employees", "HEVE", qxev::assign_employees},
                                           Refusal{"Lines", "HEVM", qxev::generate_competencies}),
                         [](const auto& info) { return std::string(info.param.name); });

// The user cancels an operation at its first progress report: it stops at its next slice, rolls
// all back (the assignments or lines it deleted first included) and says so; run again, it
// does the whole work.
struct Cancelled {
  const char* name;
  void (*operation)();
  const char* caption;
  const char* text;
  // It must yield a single row, which is compared with the next field as text, its columns joined
  // by "|".
  const char* done_sql;  // what the whole work leaves
  const char* done;
};

class Cancelling : public GenerationTest, public ::testing::WithParamInterface<Cancelled> {};

TEST_P(Cancelling, TheOperationStopsAndLeavesTheEvaluationAsItWas) {
  const Cancelled& c = GetParam();
  // 12,000 employees of the master (three assignment slices), 3,000 of them assigned with
  // 20 questions each (60,000 lines: two generation slices), and old lines of 50 of them.
  exec(
      "INSERT INTO EMP (EMPLEADO, APELLIDOS, NOMBRES, AREA, OFICIO, NIVEL, CCOSTO, CDG_CCF) "
      "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 12000) SELECT "
      "'E' || CAST(10000 + I AS TEXT), 'Perez', 'Ana', 'VENTAS', 'J1', 'N1', 'CC1', 'C1' FROM N");
  // The codes run from E10001 to E22000, all of the same length, so comparing them as text follows
  // their number: up to E13000 there are 3,000, and up to E10050 there are 50.
  exec(
      "INSERT INTO HEVE (CNSHEV, EMPLEADO, EVALUADOR, OFICIO) SELECT 'EV1', EMPLEADO, 'V2', "
      "OFICIO FROM EMP WHERE EMPLEADO <= 'E13000'");
  exec(
      "INSERT INTO OHAV (OFICIO, HABILIDAD, CODPREGUNTA, PREGUNTA) WITH RECURSIVE N(I) AS "
      "(SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 20) SELECT 'J1', 'H1', 'P' || CAST(I "
      "AS TEXT), 'Pregunta' FROM N");
  exec(
      "INSERT INTO HEVM (CNSHEV, EMPLEADO, CNSHEVM, INDEVALUACION, OFICIO, CNSHETV) SELECT "
      "CNSHEV, EMPLEADO, '1', 'C', OFICIO, 'T5' FROM HEVE WHERE EMPLEADO <= 'E10050'");
  const std::string heve_sql = "SELECT EMPLEADO, EVALUADOR, OFICIO FROM HEVE ORDER BY EMPLEADO",
                    hevm_sql = "SELECT EMPLEADO, CNSHEVM, CNSHETV FROM HEVM ORDER BY EMPLEADO";
  const auto heve = rows(heve_sql), hevm = rows(hevm_sql);
  // These two checks guard the seed data: with empty tables, the comparisons after the
  // cancellation would hold without proving anything.
  ASSERT_EQ(heve.size(), 3000u);
  ASSERT_EQ(hevm.size(), 50u);
  suite::glo().BORRACLA = 1;
  criterion(1, "EMP.AREA", "VENTAS", "VENTAS");

  {
    // A clerk's session of its own: this thread stays out of it, to watch the progress and
    // press Cancelar while the session's thread works (a thread bound to the session, as the
    // fixture's, would wait for the work to end).
    platform::Session session(std::make_shared<platform::db::Database>(tdb.url()), "clerk",
                              platform::Session::Kind::Web);
    ui::Driver clerk(session);
    // The options were set in this thread's variables. They are captured by value here and copied
    // into the variables of the new session's thread, where the operation reads them.
    const int stack = clerk.launch(
        [op = c.operation, globals = suite::glo()] {
          suite::glo() = globals;
          op();
        },
        "generation");
    const auto deadline = std::chrono::steady_clock::now() + clerk.timeout();
    for (;;) {
      clerk.settle(std::chrono::milliseconds(2));
      const ui::StackView* s = clerk.view().stack(stack);
      // An operation that finished before offering to cancel would leave nothing to test, so that
      // ends the test at once; the deadline below covers one that works on without ever offering
      // it.
      ASSERT_TRUE(s && s->working) << "the operation ended before it could be cancelled";
      if (s->progress.cancellable) break;
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no progress offered to cancel";
    }
    clerk.cancel_work();
    auto box = clerk.message_box();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->caption, c.caption);
    EXPECT_EQ(box->text, c.text);
    EXPECT_EQ(box->icon, ui::Icon::kInformation);
    clerk.answer(ui::kOk);
    EXPECT_FALSE(clerk.running(stack));
  }
  EXPECT_EQ(rows(heve_sql), heve);
  EXPECT_EQ(rows(hevm_sql), hevm);

  // BORRACLA and the criterion are still set in the fixture's session, so this run starts from the
  // same state and options as the cancelled one.
  run(c.operation);
  EXPECT_FALSE(box_shown());
  EXPECT_EQ(rows(c.done_sql), std::vector<std::string>{c.done});
}

// The expected rows would betray leftovers. A remaining assignment of V2 would add a second group
// to the first query; if the 50 employees with old lines had been skipped, the second would count
// 50 + 2,950 x 20 = 59,050 lines instead of 60,000.
INSTANTIATE_TEST_SUITE_P(
    Generation, Cancelling,
    ::testing::Values(
        Cancelled{"Employees", qxev::assign_employees, " Atencion No se Generan Empleados",
                  "Se canceló la asignación de empleados de la evaluación EV1; no se guardó "
                  "nada.",
                  "SELECT EVALUADOR, COUNT(*) FROM HEVE GROUP BY EVALUADOR", "V1|12000"},
        Cancelled{"Lines", qxev::generate_competencies, " Atencion No se Generan Competencias",
                  "Se canceló la generación de competencias de la evaluación EV1; no se guardó "
                  "nada.",
                  "SELECT COUNT(*), COUNT(DISTINCT EMPLEADO) FROM HEVM", "60000|3000"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace generationtest
