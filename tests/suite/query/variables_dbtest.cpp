// User variables: stored with their default on first read, changed by an administrator later.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/db/statement.h"
#include "platform/db/table.h"
#include "suite/dictionary/dictionary.h"
#include "suite/query/variables.h"
#include "tests/support/testdb.h"

namespace {

// GoogleTest builds a new fixture for each test, so the row counts below start from that test's
// own database.
class VariablesTest : public ::testing::Test {
 protected:
  qxtest::TestDatabase tdb;
};

TEST_F(VariablesTest, FirstReadStoresTheDefaultWithDescriptionAndKind) {
  // Nothing is stored yet, so this read returns the default and also writes the row that
  // find_variable then sees.
  EXPECT_EQ(suite::LEERVSV_TEXTO("HEV:TPCierre", "Tipo de Cierre A-Activo,R-Reversar", "A"), "A");
  auto v = suite::find_variable("HEV:TPCierre");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->value, "A");
  EXPECT_EQ(v->description, "Tipo de Cierre A-Activo,R-Reversar");
  EXPECT_EQ(v->kind, "Alfanumerica");
  EXPECT_EQ(v->default_value, "A");
  // The row stays in the buffer, for a caller that writes it back.
  EXPECT_EQ(platform::db::buffer(suite::table("VSV")).text("IDVARIABLE"), "HEV:TPCierre");

  // The number is kept as text, "365" without decimals, and its kind is recorded as Numerica.
  EXPECT_EQ(suite::LEERVSV_NUMERO("VSY:DiasANO", "Dias de Año", 365), 365);
  v = suite::find_variable("VSY:DiasANO");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->value, "365");
  EXPECT_EQ(v->description, "Dias de Año");
  EXPECT_EQ(v->kind, "Numerica");
  // One row for each of the two variables read.
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM VSV"), 2);
}

TEST_F(VariablesTest, StoredValueWinsOverTheDefault) {
  suite::LEERVSV_TEXTO("HEVem:TPcalifica", "Forma de Calificacion", "GR");
  // Changed, not Created, because the read above has already stored the variable with GR.
  ASSERT_EQ(suite::set_variable("HEVem:TPcalifica", "DI"), suite::SetOutcome::Changed);
  EXPECT_EQ(suite::LEERVSV_TEXTO("HEVem:TPcalifica", "Forma de Calificacion", "GR"), "DI");
  // Changing the value leaves the default as it was first stored.
  EXPECT_EQ(suite::find_variable("HEVem:TPcalifica")->default_value, "GR");
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM VSV"), 1);
}

TEST_F(VariablesTest, NamesAreCaseSensitive) {
  suite::set_variable("HEV:TPCierre", "R");
  // Differs from the stored name in case only, so it is another variable and gets its own default
  // A instead of R.
  EXPECT_EQ(suite::LEERVSV_TEXTO("HEV:TPCIERRE", "otra", "A"), "A");
  EXPECT_EQ(suite::LEERVSV_TEXTO("HEV:TPCierre", "Tipo de Cierre A-Activo,R-Reversar", "A"), "R");
}

TEST_F(VariablesTest, SetBeforeFirstReadCreatesTheVariable) {
  // No default is involved here: the value M is stored first, and the later read returns it rather
  // than its default A.
  EXPECT_EQ(suite::set_variable("HEV:TPValoracion", "M"), suite::SetOutcome::Created);
  EXPECT_EQ(suite::LEERVSV_TEXTO("HEV:TPValoracion", "Tipo de Valoracion Manual-Automatica", "A"),
            "M");
}

TEST_F(VariablesTest, NumericVariableTakesOnlyNumbers) {
  EXPECT_EQ(suite::LEERVSV_NUMERO("HEVem:ClcCalifDebug", "Forma de Calificacion", 1), 1);
  EXPECT_EQ(suite::set_variable("HEVem:ClcCalifDebug", "0"), suite::SetOutcome::Changed);
  EXPECT_EQ(suite::LEERVSV_NUMERO("HEVem:ClcCalifDebug", "Forma de Calificacion", 1), 0);
  // A word, a decimal comma, an empty value and digits followed by a letter are all refused.
  for (const char* bad : {"uno", "1,5", "", "2x"})
    EXPECT_EQ(suite::set_variable("HEVem:ClcCalifDebug", bad), suite::SetOutcome::NotANumber)
        << bad;
  // The refused values left the 0 stored before them untouched.
  EXPECT_EQ(suite::find_variable("HEVem:ClcCalifDebug")->value, "0");
  // A sign and a decimal point are accepted, unlike the comma in "1,5".
  EXPECT_EQ(suite::set_variable("HEVem:ClcCalifDebug", "-2.5"), suite::SetOutcome::Changed);
  EXPECT_EQ(suite::LEERVSV_NUMERO("HEVem:ClcCalifDebug", "Forma de Calificacion", 1), -2.5);
}

TEST_F(VariablesTest, NumberPutThereByHandThatIsNoNumberGivesTheDefault) {
  suite::LEERVSV_NUMERO("VSY:DiasANO", "Dias de Año", 365);
  // Written straight to the table, because set_variable would answer NotANumber and keep the old
  // value.
  platform::db::Query(tdb.db(), "UPDATE VSV SET VALOR = 'trescientos' WHERE IDVARIABLE = ?")
      .bind("VSY:DiasANO")
      .execute();
  // The text cannot be read as a number, so the caller's default comes back instead of an error.
  EXPECT_EQ(suite::LEERVSV_NUMERO("VSY:DiasANO", "Dias de Año", 365), 365);
}

TEST_F(VariablesTest, BlankOrTooLongNamesAreRefused) {
  EXPECT_THROW(suite::LEERVSV_TEXTO("  ", "x", "A"), std::invalid_argument);
  // A name of 51 characters is too long, and so is a value of 255 on the next line; both throw
  // instead of being cut short.
  EXPECT_THROW(suite::set_variable(std::string(51, 'V'), "A"), std::invalid_argument);
  EXPECT_THROW(suite::set_variable("HEV:TPCierre", std::string(255, 'A')), std::invalid_argument);
}

}  // namespace
