// The customisation readers: the fixed-position texts the windows take apart.
#include <gtest/gtest.h>

#include <vector>

#include "platform/db/table.h"
#include "platform/text/text.h"
#include "suite/dictionary/dictionary.h"
#include "suite/framework/settings.h"
#include "tests/support/testdb.h"

namespace {

using platform::db::Outcome;

// Inserts one row of `code`: column names and values, the rest blank or zero.
void put(const char* code, std::initializer_list<std::pair<const char*, const char*>> values) {
  // insert() takes no values: it writes what the table's buffer holds, so the buffer is cleared
  // first. Without that, the FTE row of SFL, which sets only PORGRUPO, would keep CAMPOS and
  // BLOQUEADA from the HEV row and read 111 instead of 010.
  const auto& t = suite::table(code);
  auto& rec = platform::db::buffer(t);
  rec.clear();
  for (const auto& [column, value] : values) rec.set(column, value);
  // ASSERT returns only from put, not from the test that called it: the test is marked as failed
  // but goes on.
  ASSERT_EQ(platform::db::file(t).insert(), Outcome::Done) << code;
}

// Characters `from` to `to` (1-based, both included) of `s`.
std::string chars(const std::string& s, int from, int to) {
  std::string out;
  int n = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // In UTF-8 the bytes after the first of a character have 10 as their top bits, so only first
    // bytes advance n and all bytes of a character share its number. For \"Código\", 2 to 3 gives
    // \"ód\": both bytes of ó count as 2.
    if ((c & 0xC0) != 0x80) ++n;
    if (n >= from && n <= to) out += s[i];
  }
  // A text shorter than the range gives fewer characters, or none, so a missing flag fails the
  // comparison instead of reading past the end.
  return out;
}

class SettingsTest : public ::testing::Test {
 protected:
  qxtest::TestDatabase tdb;
};

TEST_F(SettingsTest, TableSettingsAreCharacters19To21) {
  // CAMPOS, PORGRUPO and BLOQUEADA become characters 19, 20 and 21 in that order, so this row
  // reads 101. HEVM, which has no row, must give 000 and not pick up the settings of HEV.
  put("SFL", {{"TABLA", "HEV"}, {"CAMPOS", "1"}, {"PORGRUPO", "0"}, {"BLOQUEADA", "1"}});
  put("SFL", {{"TABLA", "FTE"}, {"PORGRUPO", "1"}});
  struct {
    const char* table;
    const char* flags;
  } cases[] = {{"HEV", "101"}, {"hev ", "101"}, {"FTE", "010"}, {"HEVM", "000"}};
  for (const auto& c : cases) {
    std::string s = suite::LEERSFL(c.table);
    EXPECT_EQ(platform::text::length(s), 21) << c.table;
    EXPECT_EQ(chars(s, 19, 21), c.flags) << c.table;
  }
}

TEST_F(SettingsTest, FieldSettingsAreALabelAndFiveFlags) {
  put("SFC", {{"TABLA", "HEV"},
              {"CONTROL", "?HEV:CNSHEV"},
              {"ETIQUETA", "Código Evaluación"},
              {"DESHABILITA", "1"},
              {"OCULTA", "1"}});
  // A group's own row takes the place of the general one whole. RRHH reads 00101 from REQUERIDO
  // and NOCAMBIA; adding in the general row's DESHABILITA and OCULTA would give 10111.
  put("SFC", {{"TABLA", "HEV"},
              {"CONTROL", "?HEV:CNSHEV"},
              {"GRUPO", "RRHH"},
              {"ETIQUETA", "Codigo"},
              {"REQUERIDO", "1"},
              {"NOCAMBIA", "1"}});
  put("SFC",
      {{"TABLA", "HEV"}, {"CONTROL", "?HEV:DESCRIPCION"}, {"GRUPO", "RRHH"}, {"NOREQUERIDO", "1"}});
  struct {
    const char* name;
    const char* control;
    const char* group;
    const char* label;
    const char* flags;  // disabled, not required, required, hidden, disabled on change
  } cases[] = {
      {"every group", "?HEV:CNSHEV", "", "Código Evaluación", "10010"},
      {"group's own row", "?HEV:CNSHEV", "rrhh", "Codigo", "00101"},
      {"group without row of its own", "?HEV:CNSHEV", "VENT", "Código Evaluación", "10010"},
      {"only a group row, asked for every group", "?HEV:DESCRIPCION", "", "", "00000"},
      {"only a group row, asked for the group", "?hev:descripcion", "RRHH", "", "01000"},
      {"nothing stored", "?HEV:FECHA", "RRHH", "", "00000"},
  };
  for (const auto& c : cases) {
    std::string s = suite::LEERSFC("HEV", c.control, c.group);
    // The label fills 20 characters, not bytes, and the flags follow. \"Código Evaluación\" is 17
    // characters but 19 bytes, so padding by bytes would bring the flags two places forward. The
    // length stays 25 even with nothing stored.
    EXPECT_EQ(platform::text::length(s), 25) << c.name;
    EXPECT_EQ(platform::text::clip(chars(s, 1, 20)), c.label) << c.name;
    EXPECT_EQ(chars(s, 21, 25), c.flags) << c.name;
  }
}

TEST_F(SettingsTest, LongLabelIsCutTo20Characters) {
  put("SFC", {{"TABLA", "HEV"},
              {"CONTROL", "?HEV:OBS"},
              {"ETIQUETA", "Observación del evaluador"},
              {"OCULTA", "1"}});
  std::string s = suite::LEERSFC("HEV", "?HEV:OBS", "");
  // The label has 25 characters and the twentieth is the l of \"eval\". Cutting at 20 bytes would
  // lose that l, as ó takes two, and the flags would no longer start at 21.
  EXPECT_EQ(chars(s, 1, 20), "Observación del eval");
  EXPECT_EQ(chars(s, 21, 25), "00010");
}

TEST_F(SettingsTest, ProcedureSettingsTellWhetherControlsHaveSettings) {
  put("SPR", {{"APLICACION", "QXEV"}, {"PROCESO", "QXEV:BRWHEV"}, {"CONTROLES", "1"}});
  put("SPR", {{"APLICACION", "QXEV"}, {"PROCESO", "QXEV:FRMHEV"}, {"CONTROLES", "0"}});
  // Rows hold the procedure upper-cased while callers pass it in mixed case, so the reader has to
  // fold the key before looking it up.
  EXPECT_EQ(suite::LEERSPR("QXEV", "Qxev:BrwHEV"), "1");
  EXPECT_EQ(suite::LEERSPR("QXEV", "Qxev:FrmHEV"), "0");
  // No row reads the same as a stored 0, so a caller cannot tell the two apart.
  EXPECT_EQ(suite::LEERSPR("QXEV", "Qxev:BrwFTE"), "0");
  EXPECT_EQ(suite::LEERSPR("OTRA", "Qxev:BrwHEV"), "0");
}

TEST_F(SettingsTest, ControlSettingsAreKindAndLetterAsStored) {
  put("SCC", {{"APLICACION", "QXEV"},
              {"PROCESO", "QXEV:BRWHEV"},
              {"CONTROL", "?INSERT:2"},
              {"TIPO", "1"},
              {"LETRA", "d"}});
  put("SCC", {{"APLICACION", "QXEV"},
              {"PROCESO", "QXEV:BRWHEV"},
              {"CONTROL", "?INSERT:2"},
              {"GRUPO", "RRHH"},
              {"TIPO", "2"},
              {"LETRA", "X"}});
  put("SCC", {{"APLICACION", "QXEV"},
              {"PROCESO", "QXEV:BRWHEV"},
              {"CONTROL", "?DELETE:2"},
              {"TIPO", "1"}});
  struct {
    const char* control;
    const char* group;
    const char* expected;
  } cases[] = {
      {"?Insert:2", "VENT", "1d"},  // lower-case letter kept: the window tells d from D
      {"?Insert:2", "rrhh", "2X"},
      {"?Delete:2", "RRHH", "1 "},
      {"?Change:2", "RRHH", "  "},
  };
  // The group's row is tried first and then the general one, which is how VENT gets 1d. The answer
  // keeps two characters: a missing letter is a blank, and with no row both are blank, not 0.
  for (const auto& c : cases)
    EXPECT_EQ(suite::LEERSCC("QXEV", "Qxev:BrwHEV", c.control, c.group), c.expected)
        << c.control << "/" << c.group;
}

TEST_F(SettingsTest, ProcedureDocumentGoesToThePresenter) {
  put("SPR", {{"APLICACION", "QXEV"},
              {"PROCESO", "QXEV:FRMFTE"},
              {"DOCUMENTO", "docs/procedimientos/Qxev_FrmFTE.pdf"}});
  std::vector<std::pair<std::string, std::string>> shown;
  // The presenter holds shown by reference, so it must be taken out before shown goes out of
  // scope.
  suite::set_document_presenter([&](const std::string& name, const std::string& address) {
    shown.emplace_back(name, address);
  });
  EXPECT_EQ(suite::O_TRAERTF("Qxev_FrmFTE", "QXEV", "Qxev", "Qxev:FrmFTE"),
            "docs/procedimientos/Qxev_FrmFTE.pdf");
  // This procedure has no document: the answer is empty and the presenter is not called, which the
  // count of one below confirms.
  EXPECT_EQ(suite::O_TRAERTF("Qxev_FrmHEV", "QXEV", "Qxev", "Qxev:FrmHEV"), "");
  // Reset before the ASSERT, which returns from the test when it fails and would leave the
  // presenter pointing at a destroyed vector.
  suite::set_document_presenter({});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].first, "Qxev_FrmFTE");
  EXPECT_EQ(shown[0].second, "docs/procedimientos/Qxev_FrmFTE.pdf");
}

}  // namespace
