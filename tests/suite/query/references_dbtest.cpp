// Reference-table definitions by attribute name.
#include <gtest/gtest.h>

#include "platform/db/table.h"
#include "suite/dictionary/dictionary.h"
#include "suite/query/references.h"
#include "tests/support/testdb.h"

namespace {

class ReferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The two definitions differ in PORCOMPANIA, and for Grupo the code differs from the
    // attribute, so a mix-up of columns or rows would show.
    put("Area", "Area", 1);
    put("Grupo", "GRUPOS", 0);
  }
  void put(const char* attribute, const char* code, int per_company) {
    auto& t = suite::table("DTR");
    auto& rec = platform::db::buffer(t);
    // Cleared first, so that nothing of the previous definition is carried into this row.
    rec.clear();
    rec.set("ATRIBUTO", attribute);
    rec.set("CODIGO", code);
    rec.set("PORCOMPANIA", per_company);
    // A failed assertion returns from put() only; SetUp would still go on to the next definition.
    ASSERT_EQ(platform::db::file(t).insert(), platform::db::Outcome::Done);
  }
  platform::db::Record& dtr() { return platform::db::buffer(suite::table("DTR")); }

  qxtest::TestDatabase tdb;
};

TEST_F(ReferencesTest, FoundDefinitionStaysInTheBuffer) {
  EXPECT_EQ(suite::VERDTR("Grupo"), "GRUPOS");
  EXPECT_EQ(dtr().text("ATRIBUTO"), "Grupo");
  EXPECT_EQ(dtr().integer("PORCOMPANIA"), 0);
  EXPECT_EQ(suite::VERDTR("Area"), "Area");
  EXPECT_EQ(dtr().text("CODIGO"), "Area");
  EXPECT_EQ(dtr().integer("PORCOMPANIA"), 1);
}

TEST_F(ReferencesTest, NotFoundGivesBlankAndAClearedBuffer) {
  // "area" and "AREA" differ from the stored "Area" in case alone, so the name must match exactly;
  // a blank name finds nothing either.
  for (const char* name : {"Nivel", "area", "AREA", ""}) {
    ASSERT_EQ(suite::VERDTR("Area"), "Area");  // a found row first, to see it cleared
    EXPECT_EQ(suite::VERDTR(name), "") << name;
    EXPECT_EQ(dtr().text("ATRIBUTO"), "") << name;
    EXPECT_EQ(dtr().text("CODIGO"), "") << name;
    EXPECT_EQ(dtr().integer("PORCOMPANIA"), 0) << name;
  }
}

}  // namespace
