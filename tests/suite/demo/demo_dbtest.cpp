// The demo company: what it fills, that a seed fixes it, and the facts later parts rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/db/record.h"
#include "platform/db/statement.h"
#include "platform/session/session.h"
#include "suite/demo/demo.h"
#include "suite/dictionary/dictionary.h"
#include "suite/framework/rights.h"
#include "suite/framework/users.h"
#include "suite/framework/companies.h"
#include "suite/globals/globals.h"
#include "tests/support/testdb.h"

namespace {

using suite::demo::Options;

// Builds the options the tests share. The evaluation is on unless a test passes false, and
// if_empty is not set here, so the one test that needs it sets it on the result.
Options company(int employees, uint32_t seed, bool evaluation = true) {
  Options o;
  o.employees = employees;
  o.seed = seed;
  o.evaluation = evaluation;
  return o;
}

// Every row of a table as text, sorted, leaving out the named columns.
std::vector<std::string> dump(platform::db::Database& db, const std::string& code,
                              const std::set<std::string>& leave_out = {}) {
  // The column list and the record both come from the dictionary's definition of the table, so a
  // column added there is compared without any change here.
  const auto& t = suite::table(code);
  platform::db::Query q(db, "SELECT " + platform::db::select_list(t) + " FROM " + code);
  platform::db::Record rec(t);
  std::vector<std::string> rows;
  q.each([&](const soci::row& r) {
    platform::db::load_record(rec, r);
    std::string s;
    // Each value is followed by "|", so the neighbours "ab", "c" give "ab|c|" and cannot be
    // mistaken for "a", "bc". A column left out disappears from the text altogether, so two dumps
    // compare only when both leave out the same names.
    for (size_t i = 0; i < t.columns.size(); ++i)
      if (!leave_out.count(t.columns[i].name)) s += rec.as_string(static_cast<int>(i)) + "|";
    rows.push_back(s);
    return true;
  });
  // The query has no ORDER BY, so the database may return rows in any order. Sorting lets two
  // dumps be compared with ==, and duplicate rows are kept and still count.
  std::sort(rows.begin(), rows.end());
  return rows;
}

// The master and catalogue tables the module reads, and the sample evaluation's tables.
const std::vector<std::string> kFilled = {
    "EMP",  "OFI",  "OFX",  "PRO",  "CIU",  "REL",  "RSI",  "CCF",  "NOM", "ARE",  "CCO",
    "DPT",  "SCI",  "TRC",  "DTR",  "DTS",  "DTX",  "PLT",  "PLX",  "FMT", "FMTM", "FMTX",
    "HAB",  "HABT", "OHA",  "OHAV", "OHAC", "CUR",  "WAD",  "RMU",  "CIA", "USR", "DER",  "FTE",
    "FTEG", "FTEV", "HETV", "HETP", "HEV",  "HEVV", "HEVE", "HEVP", "HEVM", "HEVX", "HEPA",
    "HEPD"};

// The summary is checked against the database in both directions: each listed table must have rows
// and the reported number of them, and nothing may be reported for a table that is not listed.
TEST(Demo, FillsEveryTableTheModuleReadsAndCountsWhatItWrote) {
  qxtest::TestDatabase tdb;
  auto summary = suite::demo::fill(tdb.db(), company(50, 1));
  EXPECT_FALSE(summary.skipped);
  long total = 0;
  for (const auto& t : kFilled) {
    // The database's own count is the reference. scalar returns a double, hence the casts to long
    // before it is compared with the summary or added up.
    double rows = tdb.scalar("SELECT COUNT(*) FROM " + t);
    EXPECT_GT(rows, 0) << t;
    EXPECT_EQ(summary.of(t), static_cast<long>(rows)) << t;
    total += static_cast<long>(rows);
  }
  // The sum runs over the listed tables only, so rows reported for another table would make
  // total() larger. The loop over summary.rows further down then names that table.
  EXPECT_EQ(summary.total(), total);
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM EMP"), 50);
  // No table outside the list was written.
  for (const auto& [t, n] : summary.rows)
    EXPECT_NE(std::find(kFilled.begin(), kFilled.end(), t), kFilled.end()) << t;
  // Filling also sets the shared globals to the demo company. The name is only required not to be
  // empty here, and is then compared with the one stored in the database.
  EXPECT_EQ(suite::glo().CIAUSR, "01");
  EXPECT_EQ(suite::glo().COMPANIA, "01");
  EXPECT_FALSE(suite::glo().EMPRESA.empty());
  // The demo's company is the database's, and its users work for it.
  auto company = suite::database_company();
  ASSERT_TRUE(company.has_value());
  EXPECT_EQ(company->code, "01");
  EXPECT_EQ(company->name, suite::glo().EMPRESA);
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM USR WHERE COMPANIA <> '01'"), 0);
}

// The sample plans are as the plan generation leaves them: each aspect's line is marked for
// the plan and points back to its plan and aspect, and each plan is of an evaluated employee.
TEST(Demo, TheSampleActionPlansAreLinkedBackToTheirLines) {
  // Three plans with six aspects in all are expected. The joined count must reach the same six, so
  // an aspect whose line is unmarked, or points to another plan or aspect, lowers it and fails the
  // test.
  qxtest::TestDatabase tdb;
  suite::demo::fill(tdb.db(), company(40, 3));
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM HEPA"), 3);
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM HEPD"), 6);
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM HEPD D JOIN HEVM M ON M.CNSHEV = D.CNSHEV AND "
                       "M.EMPLEADO = D.EMPLEADO AND M.CNSHEVM = D.CNSHEVM WHERE M.CNSHEPA = "
                       "D.CNSHEPA AND M.CNSHEPD = D.CNSHEPD AND M.INDAPLANACCION = '1'"),
            6);
  // The join above starts from the aspects and cannot see a line marked without one. Counting the
  // marked lines by themselves closes that gap: a seventh mark would show here.
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM HEVM WHERE INDAPLANACCION = '1'"), 6);
  // Three is also the number of plans, so each must both belong to an employee of the evaluation
  // and carry EFICACIA 'S'. A plan that misses either condition drops out of the count.
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM HEPA P JOIN HEVE E ON E.CNSHEV = P.CNSHEV AND "
                       "E.EMPLEADO = P.EMPLEADO WHERE P.EFICACIA = 'S'"),
            3);
}

// Equality is required of every filled table for the same seed, but a difference only of the six
// tables named at the end. The others are not compared between seeds, so a catalogue may be
// identical for both.
TEST(Demo, TheSameSeedGivesTheSameDataAnotherSeedOtherData) {
  // Time-stamp numbers are handed out by the clock, not drawn.
  const std::set<std::string> stamp = {"CNSHEVM", "CNSHEPA", "CNSHEPD"};
  // Each run gets a database of its own, because fill refuses one that already has employees. The
  // database goes away when the lambda returns, so the rows are carried out as text.
  auto fill_and_dump = [&](uint32_t seed) {
    qxtest::TestDatabase tdb;
    suite::demo::fill(tdb.db(), company(40, seed));
    std::vector<std::vector<std::string>> all;
    // The dumps are stored in the order of kFilled, so the index i means the same table in all
    // three results. The stamp columns are left out just for the three tables that the clock
    // numbers.
    for (const auto& t : kFilled)
      all.push_back(dump(tdb.db(), t,
                         t == "HEVM" || t == "HEPA" || t == "HEPD" ? stamp
                                                                   : std::set<std::string>{}));
    return all;
  };
  auto first = fill_and_dump(7);
  auto again = fill_and_dump(7);
  auto other = fill_and_dump(8);
  for (size_t i = 0; i < kFilled.size(); ++i) EXPECT_EQ(first[i], again[i]) << kFilled[i];
  for (const char* t : {"EMP", "OHA", "OHAV", "HEVE", "HEVM", "PRO"}) {
    // The position in kFilled is the index into the dumps, so a name added to this short list must
    // be in kFilled too; otherwise find gives the end and the index falls outside. HEVM is
    // compared without its stamps, so a difference there comes from the seed and not from the
    // clock.
    size_t i = static_cast<size_t>(std::find(kFilled.begin(), kFilled.end(), t) - kFilled.begin());
    EXPECT_NE(first[i], other[i]) << t;
  }
}

// Facts that later parts of the module rely on, each a count that must be zero.
struct Invariant {
  const char* name;
  // An owned string rather than a literal, because the last query is put together at run time from
  // the dictionary's columns.
  std::string count_sql;
};

// Each query counts the rows that break its rule, so a new one must be written to select
// offenders. An empty table also gives zero, which is why the tests check separately that the
// important tables have rows.
std::vector<Invariant> invariants() {
  std::vector<Invariant> v = {
      {"every employee's job exists",
       "SELECT COUNT(*) FROM EMP WHERE OFICIO NOT IN "
       "(SELECT OFICIO FROM OFI)"},
      {"every superior job exists",
       "SELECT COUNT(*) FROM OFI WHERE OFICIOSUP <> '' AND "
       "OFICIOSUP NOT IN (SELECT OFICIO FROM OFI)"},
      {"every superior job has an employee",
       "SELECT COUNT(*) FROM OFI S WHERE EXISTS (SELECT 1 FROM OFI O WHERE O.OFICIOSUP = "
       "S.OFICIO) AND NOT EXISTS (SELECT 1 FROM EMP WHERE EMP.OFICIO = S.OFICIO)"},
      {"every job competency has questions",
       "SELECT COUNT(*) FROM OHA WHERE NOT EXISTS (SELECT 1 FROM OHAV WHERE OHAV.OFICIO = "
       "OHA.OFICIO AND OHAV.HABILIDAD = OHA.HABILIDAD)"},
      {"every question belongs to a job competency",
       "SELECT COUNT(*) FROM OHAV WHERE NOT EXISTS (SELECT 1 FROM OHA WHERE OHA.OFICIO = "
       "OHAV.OFICIO AND OHA.HABILIDAD = OHAV.HABILIDAD)"},
      {"every job competency is a competency of a type",
       "SELECT COUNT(*) FROM OHA WHERE HABILIDAD NOT IN (SELECT HABILIDAD FROM HAB WHERE "
       "TIPOCOMP IN (SELECT TIPOCOMP FROM HABT))"},
      {"every job competency's job exists",
       "SELECT COUNT(*) FROM OHA WHERE OFICIO NOT IN (SELECT OFICIO FROM OFI)"},
      {"every course of a competency exists",
       "SELECT COUNT(*) FROM OHAC WHERE CURSO NOT IN (SELECT CURSO FROM CUR)"},
      {"every scale table has levels",
       "SELECT COUNT(*) FROM HETV WHERE NOT EXISTS (SELECT 1 FROM HETP WHERE HETP.CNSHETV = "
       "HETV.CNSHETV)"},
      {"every employee's references exist",
       "SELECT COUNT(*) FROM EMP WHERE AREA NOT IN (SELECT AREA FROM ARE) OR DPTO NOT IN "
       "(SELECT DPTO FROM DPT) OR CCOSTO NOT IN (SELECT CCOSTO FROM CCO) OR SUC_CIA NOT IN "
       "(SELECT SUC_CIA FROM SCI) OR REL_LABORAL NOT IN (SELECT REL_LABORAL FROM REL) OR "
       "REL_SINDICAL NOT IN (SELECT REL_SINDICAL FROM RSI) OR CDG_CCF NOT IN (SELECT CDG_CCF "
       "FROM CCF) OR CIUDAD NOT IN (SELECT CIUDAD FROM CIU) OR LUGARNAC NOT IN (SELECT CIUDAD "
       "FROM CIU) OR NOMINA NOT IN (SELECT TIPONOM || CODNOM FROM NOM)"},
      {"every employee's organisation has reference data",
       "SELECT COUNT(*) FROM EMP WHERE GRUPO NOT IN (SELECT CODIGO FROM DTS WHERE TABLA = "
       "'Grupos') OR SECCION NOT IN (SELECT CODIGO FROM DTS WHERE TABLA = 'Secciones') OR "
       "UBICACION NOT IN (SELECT CODIGO FROM DTX WHERE TABLA = 'Ubicaciones' AND COMPANIA = "
       "EMP.COMPANIA) OR NIVEL NOT IN (SELECT CODIGO FROM DTX WHERE TABLA = 'Nivel' AND "
       "COMPANIA = EMP.COMPANIA)"},
      {"per-company references have per-company descriptions",
       "SELECT COUNT(*) FROM DTR WHERE PORCOMPANIA = 1 AND NOT EXISTS (SELECT 1 FROM DTX WHERE "
       "DTX.TABLA = DTR.CODIGO)"},
      {"every company lists the nine structures",
       "SELECT COUNT(*) FROM (SELECT COMPANIA FROM TRC GROUP BY COMPANIA HAVING COUNT(*) <> 9) "
       "X"},
      {"identity documents are unique", "SELECT COUNT(*) - COUNT(DISTINCT DOCTO_IDENT) FROM EMP"},
      {"marital status codes are the system's",
       "SELECT COUNT(*) FROM EMP WHERE ESTADOCIVIL NOT IN ('Ca', 'So', 'Se', 'Vi', 'Un', "
       "'SN') OR SEXO NOT IN ('M', 'F') OR FECHANAC IS NULL OR FECHAINGRESO IS NULL OR "
       "FECHAINGRESO <= FECHANAC"},
      {"every item and section belongs to its document",
       "SELECT COUNT(*) FROM FMTX WHERE NOT EXISTS (SELECT 1 FROM FMTM WHERE FMTM.CNSFMT = "
       "FMTX.CNSFMT AND FMTM.CNSFMTM = FMTX.CNSFMTM) OR CNSFMT NOT IN (SELECT CNSFMT FROM "
       "FMT)"},
      {"every template item belongs to a template",
       "SELECT COUNT(*) FROM PLX WHERE POLITICA NOT IN (SELECT POLITICA FROM PLT)"},
      {"every employee of the evaluation has its evaluator",
       "SELECT COUNT(*) FROM HEVE WHERE NOT EXISTS (SELECT 1 FROM HEVV WHERE HEVV.CNSHEV = "
       "HEVE.CNSHEV AND HEVV.EVALUADOR = HEVE.EVALUADOR)"},
      {"an employee evaluator holds the superior job",
       "SELECT COUNT(*) FROM HEVE JOIN HEVV ON HEVV.CNSHEV = HEVE.CNSHEV AND HEVV.EVALUADOR = "
       "HEVE.EVALUADOR JOIN EMP EV ON EV.EMPLEADO = HEVE.EVALUADOR JOIN OFI ON OFI.OFICIO = "
       "HEVE.OFICIO WHERE HEVV.TPEVALUADOR = 'E' AND EV.OFICIO <> OFI.OFICIOSUP"},
      {"an external evaluator is an external person",
       "SELECT COUNT(*) FROM HEVV WHERE TPEVALUADOR <> 'E' AND EVALUADOR NOT IN (SELECT "
       "CODIGO FROM PRO)"},
      {"every employee with job questions is evaluated on each of them",
       "SELECT COUNT(*) FROM EMP WHERE OFICIO IN (SELECT OFICIO FROM OHAV) AND (SELECT "
       "COUNT(*) FROM HEVM WHERE HEVM.EMPLEADO = EMP.EMPLEADO) <> (SELECT COUNT(*) FROM OHAV "
       "WHERE OHAV.OFICIO = EMP.OFICIO)"},
      {"every answer is a level of its rating table",
       "SELECT COUNT(*) FROM HEVM WHERE CNSHETV <> '' AND NOT EXISTS (SELECT 1 FROM HETP JOIN "
       "HETV ON HETV.CNSHETV = HETP.CNSHETV WHERE HETP.CNSHETV = HEVM.CNSHETV AND "
       "HETP.LIMITE_INF = HEVM.LIMITE_INF AND HETP.NIVEL = HEVM.NIVEL AND HETV.TIPOESCALA = "
       "'C')"},
      {"result lines are competency lines with their question",
       "SELECT COUNT(*) FROM HEVM WHERE INDEVALUACION <> 'C' OR NOT EXISTS (SELECT 1 FROM "
       "OHAV WHERE OHAV.OFICIO = HEVM.OFICIO AND OHAV.HABILIDAD = HEVM.HABILIDAD AND "
       "OHAV.CODPREGUNTA = HEVM.CODPREGUNTA AND OHAV.PREGUNTA = HEVM.PREGUNTA)"},
      {"the evaluation is valued on a valuation table",
       "SELECT COUNT(*) FROM HEV WHERE CNSHETV NOT IN (SELECT CNSHETV FROM HETV WHERE "
       "TIPOESCALA = 'V')"},
  };
  // The employee rows of the evaluation carry the employee's classification as it is.
  std::string snapshot =
      "SELECT COUNT(*) FROM HEVE JOIN EMP ON EMP.EMPLEADO = HEVE.EMPLEADO WHERE 1 = 0";
  const auto& heve = suite::table("HEVE");
  // Depends on the column order in the dictionary: from AREA to the last column, each HEVE column
  // must exist in EMP under the same name, or the query itself fails. The starting condition 1 = 0
  // is false, so every column can be added alike with OR; after the first step it reads "1 = 0 OR
  // HEVE.AREA <> EMP.AREA", and one differing column is enough to count the row.
  for (size_t i = static_cast<size_t>(heve.column_index("AREA")); i < heve.columns.size(); ++i)
    snapshot += " OR HEVE." + heve.columns[i].name + " <> EMP." + heve.columns[i].name;
  v.push_back({"the evaluation keeps the employee's classification", snapshot});
  return v;
}

// The sizes start at a single employee because rules such as "every superior job has an employee"
// are hardest to keep in a tiny company. The evaluation is always included, since many of the
// queries read its tables.
TEST(Demo, InvariantsHoldForEverySize) {
  for (int employees : {1, 3, 23, 120}) {
    qxtest::TestDatabase tdb;
    suite::demo::fill(tdb.db(), company(employees, 11));
    EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM EMP"), employees);
    // The failures do not stop the loop, so one run reports every broken rule for every size, with
    // the size and the rule's name in the message.
    for (const auto& inv : invariants())
      EXPECT_EQ(tdb.scalar(inv.count_sql), 0) << employees << " employees: " << inv.name;
    // What the catalogues must offer to the windows and the calculation.
    EXPECT_GT(tdb.scalar("SELECT COUNT(*) FROM HETV WHERE TIPOESCALA = 'C'"), 0) << employees;
    EXPECT_GT(tdb.scalar("SELECT COUNT(*) FROM HETV WHERE TIPOESCALA = 'V'"), 0) << employees;
    EXPECT_GT(tdb.scalar("SELECT COUNT(*) FROM OHA WHERE PONDERADOR = 0"), 0) << employees;
    // Rows with a PONDERADOR above 0 must be more than five times those with 0. With 2 rows at 0,
    // for example, 10 others are not enough and 11 are. The check before this one ensures there is
    // at least one row at 0, so the comparison is never against zero.
    EXPECT_GT(tdb.scalar("SELECT COUNT(*) FROM OHA WHERE PONDERADOR > 0"),
              tdb.scalar("SELECT COUNT(*) FROM OHA WHERE PONDERADOR = 0") * 5)
        << employees;
    // The rule that every answer is a level of its table looks only at lines with a CNSHETV.
    // Without this check it would also hold if no line had been answered.
    EXPECT_GT(tdb.scalar("SELECT COUNT(*) FROM HEVM WHERE CNSHETV <> ''"), 0) << employees;
  }
}

// Unlike the invariants, these checks expect particular numbers. They run without the sample
// evaluation, so they show that the catalogues are complete on their own.
TEST(Demo, CataloguesOfferWhatTheWindowsShow) {
  qxtest::TestDatabase tdb;
  suite::demo::fill(tdb.db(), company(30, 2, false));
  struct Check {
    const char* what;
    const char* count_sql;
    // Where a query counts distinct values within a fixed list, this is the length of the list, so
    // the check holds only if each value occurs at least once. Five rows of the same kind would
    // count as 1, not 5.
    double expected;
  };
  // The array must be built after the fill, because one expected number is read from the database:
  // allowed values minus questions. As each question has exactly one value worth 0, 4 questions
  // with 20 values leave 16 above 0; a negative value would make the count fall short.
  const Check checks[] = {
      {"template item data types",
       "SELECT COUNT(DISTINCT TIPODATO) FROM PLX WHERE TIPODATO IN "
       "('String', 'Long', 'Real', 'Fecha', 'Memo')",
       5},
      {"template entry kinds",
       "SELECT COUNT(DISTINCT CLASE) FROM PLX WHERE CLASE IN ('En una "
       "Lista', 'Requerido', 'Fecha', 'En un Archivo', 'Documento')",
       5},
      {"autonumbered items", "SELECT COUNT(*) FROM PLX WHERE DEFECTO = 'Autonumerado'", 1},
      {"file items have their code group",
       "SELECT COUNT(*) FROM PLX WHERE CLASE = 'En un Archivo' AND GRUPOWAD NOT IN (SELECT "
       "GRUPO FROM WAD)",
       0},
      {"evaluation format item kinds",
       "SELECT COUNT(DISTINCT FMTX.TIPO) FROM FMTX JOIN FMT ON FMT.CNSFMT = FMTX.CNSFMT WHERE "
       "FMT.TP_FMT = 'Ev' AND FMTX.TIPO IN ('Plantilla', 'Tabla', 'Relaciones')",
       3},
      {"the results table item",
       "SELECT COUNT(*) FROM FMTX WHERE TIPO = 'Tabla' AND DESTINO = "
       "'HEVMRelaciones' AND CNSFMT = 'EVDES'",
       1},
      {"relations items name a relation",
       "SELECT COUNT(*) FROM FMTX WHERE TIPO = 'Relaciones' AND DESTINO NOT IN (SELECT "
       "RELACION FROM RMU)",
       0},
      {"template items name a template",
       "SELECT COUNT(*) FROM FMTX WHERE TIPO = 'Plantilla' AND DESTINO NOT IN (SELECT "
       "POLITICA FROM PLT)",
       0},
      {"factor questions without allowed values",
       "SELECT COUNT(*) FROM FTEG WHERE NOT EXISTS (SELECT 1 FROM FTEV WHERE FTEV.CNSFTE = "
       "FTEG.CNSFTE AND FTEV.CNSFTEG = FTEG.CNSFTEG)",
       0},
      {"factor questions with exactly one value worth nothing",
       "SELECT COUNT(*) FROM FTEG WHERE (SELECT COUNT(*) FROM FTEV WHERE FTEV.CNSFTE = "
       "FTEG.CNSFTE AND FTEV.CNSFTEG = FTEG.CNSFTEG AND FTEV.FTEVALOR = 0) <> 1",
       0},
      {"values worth something", "SELECT COUNT(*) FROM FTEV WHERE FTEVALOR > 0",
       tdb.scalar("SELECT COUNT(*) FROM FTEV") - tdb.scalar("SELECT COUNT(*) FROM FTEG")},
      {"rating levels 1 to 5",
       "SELECT COUNT(*) FROM HETP JOIN HETV ON HETV.CNSHETV = HETP.CNSHETV WHERE "
       "HETV.CNSHETV = 'CALIF5' AND HETV.TIPOESCALA = 'C' AND HETP.LIMITE_INF IN (1, 2, 3, 4, "
       "5) AND HETP.LIMITE_SUP >= HETP.LIMITE_INF",
       5},
      {"valuation bands have names and actions",
       "SELECT COUNT(*) FROM HETP JOIN HETV ON HETV.CNSHETV = HETP.CNSHETV WHERE "
       "HETV.TIPOESCALA = 'V' AND (HETP.NIVEL = '' OR HETP.NIV_ACT = '' OR HETP.LIMITE_SUP <= "
       "HETP.LIMITE_INF)",
       0},
      {"factors of the company", "SELECT COUNT(*) FROM FTE WHERE CDGCIA <> '01'", 0},
      {"no sample evaluation when not asked", "SELECT COUNT(*) FROM HEV", 0},
  };
  for (const auto& c : checks) EXPECT_EQ(tdb.scalar(c.count_sql), c.expected) << c.what;
}

TEST(Demo, UsersHaveGroupsAndRightsButNoPassword) {
  qxtest::TestDatabase tdb;
  suite::demo::fill(tdb.db(), company(10, 1, false));
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM USR"), 3);
  for (const auto& code : suite::demo::demo_users()) {
    auto u = suite::find_user(code);
    // Stops the test here if the user is missing, because the lines below dereference the result.
    ASSERT_TRUE(u.has_value()) << code;
    EXPECT_FALSE(u->admin) << code;
    EXPECT_TRUE(u->active) << code;
    EXPECT_FALSE(u->group.empty()) << code;
  }
  // Counts over the whole table rather than over demo_users(), so a user created outside that list
  // would be caught as well.
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM USR WHERE CLAVE <> ''"), 0);
  // A reference to the shared rights record, which shows what the latest O_VERIFI call left in it.
  // The flags must therefore be read straight after their own call, and ASSERT_TRUE keeps the test
  // from reading them when a right is refused.
  auto& k = suite::ktb();
  ASSERT_TRUE(suite::O_VERIFI("GHUMANA", "QXEV", "Qxev:BrwHEV"));
  EXPECT_EQ(k.A_BOR, 1);
  ASSERT_TRUE(suite::O_VERIFI("EVALUADOR", "QXEV", "Qxev:WinEva"));
  EXPECT_EQ(k.A_BOR, 0);
  // Here the refusal itself is the result, so no flag is read after this call.
  EXPECT_FALSE(suite::O_VERIFI("EVALUADOR", "QXEV", "Qxev:BrwHETV"));
  ASSERT_TRUE(suite::O_VERIFI("CONSULTA", "QXEV", "Qxev:SlcHEVEc"));
  EXPECT_EQ(k.A_VERONLY, 1);
  EXPECT_EQ(k.A_ADI, 0);
}

TEST(Demo, IfEmptyLeavesAFilledDatabaseAlone) {
  qxtest::TestDatabase tdb;
  suite::demo::fill(tdb.db(), company(20, 3));
  auto before = dump(tdb.db(), "EMP");
  double lines = tdb.scalar("SELECT COUNT(*) FROM HEVM");

  // Both the size and the seed differ from the first fill, so anything written by mistake would
  // change the employees compared below.
  Options again = company(35, 4);
  again.if_empty = true;
  auto summary = suite::demo::fill(tdb.db(), again);
  EXPECT_TRUE(summary.skipped);
  EXPECT_EQ(summary.total(), 0);
  // Without it, a database with employees is refused rather than mixed with a second company.
  again.if_empty = false;
  EXPECT_THROW(suite::demo::fill(tdb.db(), again), std::runtime_error);
  // Checked after both calls, so it covers the skipped fill and the refused one. The employees are
  // compared by content and the evaluation lines by number.
  EXPECT_EQ(dump(tdb.db(), "EMP"), before);
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM HEVM"), lines);
}

TEST(Demo, ARefusedRowLeavesNothingBehind) {
  qxtest::TestDatabase tdb;
  // A factor that the demo also writes: its insert is refused after the whole company.
  platform::db::Query(tdb.db(), "INSERT INTO FTE (CNSFTE, DESCRIPCION) VALUES ('ASIST', 'Ya')")
      .execute();
  // The fill is all or nothing: a row refused late must also undo the tables written before it,
  // which the counts below confirm.
  EXPECT_THROW(suite::demo::fill(tdb.db(), company(15, 1)), platform::Halt);
  for (const char* t : {"EMP", "OFI", "OHAV", "CIU", "DTS", "PLX", "FMTX", "HEVM"})
    EXPECT_EQ(tdb.scalar(std::string("SELECT COUNT(*) FROM ") + t), 0) << t;
  // The remaining row is the one inserted above, before the fill began. Undoing the fill must not
  // take it away.
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM FTE"), 1);
}

TEST(Demo, RefusesNoEmployeesAndAForeignDatabase) {
  qxtest::TestDatabase tdb;
  EXPECT_THROW(suite::demo::fill(tdb.db(), company(0, 1)), std::invalid_argument);
  // The demo users go through the session's services, so the database must be the session's.
  platform::db::Database other(tdb.url());
  // The number of employees is valid on purpose. std::invalid_argument derives from
  // std::logic_error, so with 0 employees this line would also accept the refusal tested above.
  EXPECT_THROW(suite::demo::fill(other, company(5, 1)), std::logic_error);
  // This object's connection is separate from the one tdb holds, so it is closed here by hand.
  other.close_thread_connection();
  // One count serves both refusals: neither may have written an employee before it threw.
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM EMP"), 0);
}

}  // namespace
