// The employee condition composed from the classification criteria, and the blocks of
// time-stamp numbers a generation takes.
#include <gtest/gtest.h>

#include "platform/db/stamp.h"
#include "qxev/preparation/classification.cpp"
#include "qxev/preparation/employee_condition.cpp"

namespace {

// One table row: the criteria given, then the exact SQL text, bound values and rejected columns
// expected. Values follow the order of the question marks, lower limit before upper, so an
// accepted criterion adds two and a rejected one none.
struct ConditionCase {
  const char* name;
  std::vector<suite::QclEntry> criteria;  // CNS, CLASIFICA, DESDE, HASTA, CAMPO
  std::string sql;
  std::vector<std::string> values;
  std::vector<std::string> unknown;
};

class Condition : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(Condition, IsComposedFromTheCriteriaWithAPriority) {
  const auto& c = GetParam();
  // The limits reach the condition only as bound values; comparing the three results separately
  // shows which part went wrong.
  const qxev::EmployeeCondition got = qxev::employee_condition(c.criteria);
  EXPECT_EQ(got.sql, c.sql);
  EXPECT_EQ(got.values, c.values);
  EXPECT_EQ(got.unknown_columns, c.unknown);
}

const char* kArea = "(EMP.AREA >= ? AND EMP.AREA <= ?)";

// Priorities 0 and -1 drop a criterion. With priorities 1, 0, 2 and 3, the second is skipped,
// "ventas" and "cc-ñ" are bound as "VENTAS" and "CC-Ñ", and the last keeps "g1" and "g2". A column
// outside the list becomes (1 = 0), so the whole condition matches nobody, and its text goes to
// unknown rather than into the SQL.
INSTANTIATE_TEST_SUITE_P(
    Criteria, Condition,
    ::testing::Values(
        ConditionCase{"None",
                      {{0, "Area", "a", "b", "EMP.AREA"}, {-1, "", "a", "b", "EMP.DPTO"}},
                      "",
                      {},
                      {}},
        ConditionCase{"OneKeepsItsLimitsAsEntered",
                      {{1, "Area", "ventas  ", "zona ñ ", "EMP.AREA"}},
                      kArea,
                      {"ventas", "zona ñ"},
                      {}},
        ConditionCase{"BlankLimits", {{1, "Area", "", "   ", "EMP.AREA"}}, kArea, {"", ""}, {}},
        ConditionCase{"AllButTheLastUpperCased",
                      {{1, "Area", "ventas", "ventas", "EMP.AREA"},
                       {0, "Nivel", "x", "y", "EMP.NIVEL"},
                       {2, "Centro", "cc-ñ", "cc-z", "emp.ccosto  "},
                       {3, "Grupo", "g1", "g2", "EMP.GRUPO"}},
                      std::string(kArea) +
                          " AND (EMP.CCOSTO >= ? AND EMP.CCOSTO <= ?) AND (EMP.GRUPO >= ? AND "
                          "EMP.GRUPO <= ?)",
                      {"VENTAS", "VENTAS", "CC-Ñ", "CC-Z", "g1", "g2"},
                      {}},
        ConditionCase{"AColumnOutsideTheListMatchesNobody",
                      {{1, "Area", "a", "b", "EMP.AREA"},
                       {2, "Nombre", "a", "z", "EMP.APELLIDOS"},
                       {3, "Otra", "1", "2", "1=1) OR (1"}},
                      std::string(kArea) + " AND (1 = 0) AND (1 = 0)",
                      {"A", "B"},
                      {"EMP.APELLIDOS", "1=1) OR (1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StampBlocks, ABlockIsConsecutiveAndTheNextNumberFollowsIt) {
  // The clock is frozen two hundredths of a second before midnight, so any advance comes from the
  // generator itself.
  platform::db::StampGenerator g([] { return platform::db::Stamp{46000, 8639998}; });
  const long long first = g.reserve(3);
  EXPECT_EQ(platform::db::stamp_text(first), "460008639998");
  // The number is linear across days: 8639998 + 2 is a full day of 8640000 hundredths, giving day
  // 46001 and time 0, written unpadded as "460010".
  EXPECT_EQ(platform::db::stamp_text(first + 2), "460010");
  EXPECT_EQ(g.next(), "460011");
  EXPECT_EQ(platform::db::stamp_text(g.reserve(1)), "460012");
}

}  // namespace
