// What the declared relations do to rows, and what the undeclared ones leave alone, on the back
// end of the test run.
#include <gtest/gtest.h>

#include <utility>

#include "platform/db/statement.h"
#include "platform/db/table.h"
#include "platform/session/errors.h"
#include "suite/dictionary/dictionary.h"
#include "tests/support/testdb.h"

namespace {

using platform::ErrorCode;
using platform::db::Outcome;

using Values = std::vector<std::pair<std::string, std::string>>;

class CollectingReporter : public platform::ErrorClass {
 public:
  std::vector<ErrorCode> codes;

 protected:
  void show(const platform::ErrorStatusClass& s) override { codes.push_back(s.code); }
};

class Relations : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& t : suite::dictionary().tables()) t->attach_reporter(&reporter);
  }
  void TearDown() override {
    for (const auto& t : suite::dictionary().tables()) t->attach_reporter(nullptr);
  }

  platform::db::FileManager& file(const std::string& code) {
    return platform::db::file(suite::table(code));
  }

  // Clears the table's buffer and sets the given columns (numbers given as text).
  platform::db::FileManager& prime(const std::string& code, const Values& values) {
    auto& f = file(code);
    f.record().clear();
    for (const auto& [column, value] : values) f.record().set(column, std::string_view(value));
    return f;
  }

  Outcome insert(const std::string& code, const Values& values) {
    return prime(code, values).insert();
  }
  void put(const std::string& code, const Values& values) {
    ASSERT_EQ(insert(code, values), Outcome::Done) << code;
  }
  Outcome remove(const std::string& code, const Values& key) { return prime(code, key).remove(); }

  long count(const std::string& table, const std::string& column, const std::string& value) {
    long n = -1;
    // Table and column names are the test's own constants.
    platform::db::Query(tdb.db(), "SELECT COUNT(*) FROM " + table + " WHERE " + column + " = ?")
        .bind(value)
        .each([&](const soci::row& r) {
          n = static_cast<long>(platform::db::row_number(r, 0));
          return false;
        });
    return n;
  }

  void execute(const std::string& sql, const std::string& value) {
    platform::db::Query(tdb.db(), sql).bind(value).execute();
  }

  // An evaluation with one evaluator, two employees, a template link, two result lines of the
  // first employee, its additional data, and a plan with one aspect per line.
  void evaluation(const std::string& ev) {
    put("HEV", {{"CNSHEV", ev}, {"DESCRIPCION", "Evaluación " + ev}});
    put("HEVV", {{"CNSHEV", ev}, {"EVALUADOR", "900"}, {"TPEVALUADOR", "E"}});
    for (const char* emp : {"101", "102"})
      put("HEVE", {{"CNSHEV", ev}, {"EMPLEADO", emp}, {"EVALUADOR", "900"}});
    put("HEVP", {{"CNSHEV", ev}, {"POLITICA", "PLT01"}});
    for (const char* line : {"1", "2"})
      put("HEVM", {{"CNSHEV", ev},
                   {"EMPLEADO", "101"},
                   {"CNSHEVM", ev + line},
                   {"INDEVALUACION", "C"},
                   {"INDAPLANACCION", "1"},
                   {"CNSHEPA", "P" + ev},
                   {"CNSHEPD", "D" + ev + line}});
    put("HEVX", {{"CNSHEV", ev}, {"EMPLEADO", "101"}, {"POLITICA", "PLT01"}, {"CNS_PLX", "1"}});
    put("HEPA", {{"CNSHEPA", "P" + ev}, {"CNSHEV", ev}, {"EMPLEADO", "101"}});
    for (const char* line : {"1", "2"})
      put("HEPD", {{"CNSHEV", ev},
                   {"EMPLEADO", "101"},
                   {"CNSHEVM", ev + line},
                   {"CNSHEPA", "P" + ev},
                   {"CNSHEPD", "D" + ev + line}});
  }

  qxtest::TestDatabase tdb;
  CollectingReporter reporter;
};

const char* const kEvaluationTables[] = {"HEVV", "HEVE", "HEVP", "HEVM", "HEVX", "HEPA", "HEPD"};

TEST_F(Relations, DeletingAHeaderDeletesEveryRowOfItsEvaluationOnly) {
  evaluation("E1");
  evaluation("E2");
  std::map<std::string, long> before;
  for (const char* t : kEvaluationTables) before[t] = count(t, "CNSHEV", "E2");

  ASSERT_EQ(remove("HEV", {{"CNSHEV", "E1"}}), Outcome::Done);

  EXPECT_EQ(count("HEV", "CNSHEV", "E1"), 0);
  for (const char* t : kEvaluationTables) {
    EXPECT_EQ(count(t, "CNSHEV", "E1"), 0) << t << " kept rows of the deleted evaluation";
    EXPECT_GT(before[t], 0) << t;
    EXPECT_EQ(count(t, "CNSHEV", "E2"), before[t]) << t << " lost rows of another evaluation";
  }
  EXPECT_TRUE(reporter.codes.empty());
}

TEST_F(Relations, DeletingAPlanDeletesItsAspectsOnly) {
  evaluation("E1");
  put("HEPA", {{"CNSHEPA", "P2"}, {"CNSHEV", "E1"}, {"EMPLEADO", "102"}});
  put("HEPD", {{"CNSHEV", "E1"}, {"EMPLEADO", "102"}, {"CNSHEPA", "P2"}, {"CNSHEPD", "D9"}});

  ASSERT_EQ(remove("HEPA", {{"CNSHEPA", "PE1"}}), Outcome::Done);

  EXPECT_EQ(count("HEPD", "CNSHEPA", "PE1"), 0);
  EXPECT_EQ(count("HEPD", "CNSHEPA", "P2"), 1);
  EXPECT_EQ(count("HEVM", "CNSHEV", "E1"), 2) << "the result lines belong to the evaluation";
}

// The module deletes plans before their aspects (plan generation, result lines whose mark is
// cleared); neither order may be refused.
TEST_F(Relations, PlansAndAspectsAreDeletedInTheModulesOrder) {
  evaluation("E1");
  execute("DELETE FROM HEPA WHERE CNSHEV = ?", "E1");
  execute("DELETE FROM HEPD WHERE CNSHEV = ?", "E1");
  EXPECT_EQ(count("HEPA", "CNSHEV", "E1"), 0);
  EXPECT_EQ(count("HEPD", "CNSHEV", "E1"), 0);

  evaluation("E2");
  ASSERT_EQ(remove("HEVM", {{"CNSHEV", "E2"}, {"EMPLEADO", "101"}, {"CNSHEVM", "E21"}}),
            Outcome::Done);
  execute("DELETE FROM HEPD WHERE CNSHEPD = ?", "DE21");
  execute("DELETE FROM HEPA WHERE CNSHEPA = ?", "PE2");
  EXPECT_EQ(count("HEPD", "CNSHEV", "E2"), 0);
}

TEST_F(Relations, CataloguesRefuseToDeleteAParentThatHasChildren) {
  put("FTE", {{"CNSFTE", "LID"}, {"DESCRIPCION", "Liderazgo"}});
  put("FTEG", {{"CNSFTE", "LID"}, {"CNSFTEG", "P1"}});
  put("FTEV", {{"CNSFTE", "LID"}, {"CNSFTEG", "P1"}, {"COD_VALOR", "A"}, {"FTEVALOR", "1.5"}});
  put("HETV", {{"CNSHETV", "CAL5"}, {"TIPOESCALA", "C"}});
  put("HETP", {{"CNSHETV", "CAL5"}, {"LIMITE_INF", "59.99"}, {"LIMITE_SUP", "79.99"}});
  const std::pair<const char*, Values> parents[] = {
      {"FTE", {{"CNSFTE", "LID"}}},
      {"FTEG", {{"CNSFTE", "LID"}, {"CNSFTEG", "P1"}}},
      {"HETV", {{"CNSHETV", "CAL5"}}},
  };
  for (const auto& [table, key] : parents) {
    SCOPED_TRACE(table);
    reporter.codes.clear();
    EXPECT_EQ(remove(table, key), Outcome::Refused);
    EXPECT_EQ(reporter.codes, std::vector<ErrorCode>{ErrorCode::DatabaseRefused});
    EXPECT_TRUE(prime(table, key).fetched(suite::table(table).primary().name))
        << "the parent is gone";
  }
  // Children first, and every delete goes through.
  EXPECT_EQ(remove("FTEV", {{"CNSFTE", "LID"}, {"CNSFTEG", "P1"}, {"COD_VALOR", "A"}}),
            Outcome::Done);
  EXPECT_EQ(remove("FTEG", {{"CNSFTE", "LID"}, {"CNSFTEG", "P1"}}), Outcome::Done);
  EXPECT_EQ(remove("FTE", {{"CNSFTE", "LID"}}), Outcome::Done);
  EXPECT_EQ(remove("HETP", {{"CNSHETV", "CAL5"}, {"LIMITE_INF", "59.99"}}), Outcome::Done);
  EXPECT_EQ(remove("HETV", {{"CNSHETV", "CAL5"}}), Outcome::Done);
}

TEST_F(Relations, AChildWithoutItsParentIsRefused) {
  const std::pair<const char*, Values> cases[] = {
      {"HEVV", {{"CNSHEV", "NADA"}, {"EVALUADOR", "900"}}},
      {"HEVE", {{"CNSHEV", "NADA"}, {"EMPLEADO", "101"}}},
      {"HEVP", {{"CNSHEV", "NADA"}, {"POLITICA", "PLT01"}}},
      {"HEVM", {{"CNSHEV", "NADA"}, {"EMPLEADO", "101"}, {"CNSHEVM", "1"}}},
      {"HEVX", {{"CNSHEV", "NADA"}, {"EMPLEADO", "101"}, {"POLITICA", "PLT01"}}},
      {"HEPA", {{"CNSHEPA", "P1"}, {"CNSHEV", "NADA"}}},
      {"HEPD", {{"CNSHEPA", "NADA"}, {"CNSHEPD", "D1"}}},
      {"FTEG", {{"CNSFTE", "NADA"}, {"CNSFTEG", "P1"}}},
      {"FTEV", {{"CNSFTE", "NADA"}, {"CNSFTEG", "P1"}, {"COD_VALOR", "A"}}},
      {"HETP", {{"CNSHETV", "NADA"}, {"LIMITE_INF", "1"}}},
  };
  for (const auto& [table, values] : cases) {
    reporter.codes.clear();
    EXPECT_EQ(insert(table, values), Outcome::Refused) << table;
    EXPECT_EQ(reporter.codes, std::vector<ErrorCode>{ErrorCode::DatabaseRefused}) << table;
    const std::string& first = suite::table(table).primary().columns[0];
    for (const auto& [column, value] : values) {
      if (column == first) {
        EXPECT_EQ(count(table, column, value), 0) << table;
      }
    }
  }
}

// Renaming a parent would leave its children behind: it is refused while it has children.
TEST_F(Relations, RenamingAParentThatHasChildrenIsRefused) {
  evaluation("E1");
  put("HEV", {{"CNSHEV", "E3"}, {"DESCRIPCION", "Sin evaluadores"}});
  put("FTE", {{"CNSFTE", "LID"}});
  put("FTEG", {{"CNSFTE", "LID"}, {"CNSFTEG", "P1"}});
  struct Case {
    std::string table, column, from, to;
    Outcome expected;
  };
  const Case cases[] = {
      {"HEV", "CNSHEV", "E1", "E9", Outcome::Refused},
      {"FTE", "CNSFTE", "LID", "LIDER", Outcome::Refused},
      {"HEV", "CNSHEV", "E3", "E4", Outcome::Done},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table + " " + c.from);
    auto& f = prime(c.table, {{c.column, c.from}});
    ASSERT_TRUE(f.fetched(suite::table(c.table).primary().name));
    f.record().set(c.column, c.to);
    EXPECT_EQ(f.update(), c.expected);
    bool refused = c.expected == Outcome::Refused;
    EXPECT_EQ(count(c.table, c.column, c.from), refused ? 1 : 0);
    EXPECT_EQ(count(c.table, c.column, c.to), refused ? 0 : 1);
  }
}

// Relations that the module's own flows break on purpose are not enforced.
TEST_F(Relations, TheModulesOwnFlowsAreNotRefused) {
  evaluation("E1");
  // The employee generation deletes the employees of an evaluation and leaves its results
  // and plans.
  execute("DELETE FROM HEVE WHERE CNSHEV = ?", "E1");
  EXPECT_EQ(count("HEVM", "CNSHEV", "E1"), 2);
  EXPECT_EQ(count("HEPA", "CNSHEV", "E1"), 1);
  // The result-line generation deletes the result lines and leaves the aspects made from them.
  execute("DELETE FROM HEVM WHERE CNSHEV = ?", "E1");
  EXPECT_EQ(count("HEPD", "CNSHEV", "E1"), 2);
  // Deleting an evaluator leaves the employees assigned to it.
  put("HEVE", {{"CNSHEV", "E1"}, {"EMPLEADO", "103"}, {"EVALUADOR", "900"}});
  ASSERT_EQ(remove("HEVV", {{"CNSHEV", "E1"}, {"EVALUADOR", "900"}}), Outcome::Done);
  EXPECT_EQ(count("HEVE", "EMPLEADO", "103"), 1);

  // Rows whose codes name nothing (yet): a generated line has no evaluator and no rating
  // table, an assignment may name an employee or evaluator that the masters lack, additional
  // data may outlive its template link, a plan may lack its assignment.
  put("HEVM", {{"CNSHEV", "E1"},
               {"EMPLEADO", "555"},
               {"CNSHEVM", "9"},
               {"OFICIO", "NADA"},
               {"HABILIDAD", "NADA"},
               {"CNSFTE", "NADA"},
               {"LIMITE_INF", "3"}});
  put("HEVE", {{"CNSHEV", "E1"}, {"EMPLEADO", "NADIE"}, {"EVALUADOR", "NADIE"}});
  put("HEVX", {{"CNSHEV", "E1"}, {"EMPLEADO", "555"}, {"POLITICA", "NINGUNA"}, {"CNS_PLX", "3"}});
  put("HEPA", {{"CNSHEPA", "P7"}, {"CNSHEV", "E1"}, {"EMPLEADO", "NADIE"}});
  put("HEV", {{"CNSHEV", "E5"}, {"CNSHETV", "NADA"}, {"CIUDAD", "NADA"}, {"CNSFMT", "NADA"}});
  EXPECT_TRUE(reporter.codes.empty());
}

// Uniqueness that the module relies on: one assignment per employee and evaluation, one plan
// per plan number, one line per line number of an employee.
TEST_F(Relations, DocumentedUniquenessIsEnforced) {
  evaluation("E1");
  put("HEVV", {{"CNSHEV", "E1"}, {"EVALUADOR", "901"}});
  put("HETV", {{"CNSHETV", "CAL5"}});
  put("HETP", {{"CNSHETV", "CAL5"}, {"LIMITE_INF", "60"}, {"NIVEL", "Bueno"}});
  const std::pair<const char*, Values> duplicates[] = {
      {"HEVE", {{"CNSHEV", "E1"}, {"EMPLEADO", "101"}, {"EVALUADOR", "901"}}},
      {"HEPA", {{"CNSHEPA", "PE1"}, {"CNSHEV", "E1"}, {"EMPLEADO", "102"}}},
      {"HEVM", {{"CNSHEV", "E1"}, {"EMPLEADO", "101"}, {"CNSHEVM", "E11"}}},
      {"HEPD", {{"CNSHEPA", "PE1"}, {"CNSHEPD", "DE11"}, {"CNSHEV", "E1"}}},
      {"HETP", {{"CNSHETV", "CAL5"}, {"LIMITE_INF", "60"}, {"NIVEL", "Otro"}}},
  };
  for (const auto& [table, values] : duplicates) {
    reporter.codes.clear();
    EXPECT_EQ(insert(table, values), Outcome::Duplicate) << table;
    EXPECT_EQ(reporter.codes, std::vector<ErrorCode>{ErrorCode::DuplicateKey}) << table;
  }
  // The same line number for another employee is another line.
  put("HEVM", {{"CNSHEV", "E1"}, {"EMPLEADO", "102"}, {"CNSHEVM", "E11"}});
}

// Byte order on both back ends, also for upper-cased ordering.
TEST_F(Relations, DescriptionsSortInByteOrder) {
  const char* const descriptions[] = {"Ñandú", "álamo", "Zeta", "Ávila", "alamo"};
  int n = 0;
  for (const char* d : descriptions)
    put("HEV", {{"CNSHEV", "E" + std::to_string(n++)}, {"DESCRIPCION", d}});
  auto& f = file("HEV");
  f.record().clear();
  platform::db::Scan scan(f, "HEVLLAVE1", 0);
  std::vector<std::string> order;
  while (scan.next()) order.emplace_back(f.record().text("DESCRIPCION"));
  EXPECT_EQ(order, (std::vector<std::string>{"Zeta", "alamo", "Ávila", "Ñandú", "álamo"}));

  order.clear();
  platform::db::Query(tdb.db(), "SELECT DESCRIPCION FROM HEV ORDER BY " +
                                    tdb.db().dialect().upper("DESCRIPCION") + ", DESCRIPCION")
      .each([&](const soci::row& r) {
        order.push_back(platform::db::row_text(r, 0));
        return true;
      });
  EXPECT_EQ(order, (std::vector<std::string>{"alamo", "Zeta", "álamo", "Ávila", "Ñandú"}));
}

}  // namespace
