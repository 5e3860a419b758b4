// The lookups in the demo company, as its users reach them through the framework's access
// check: every demo user may open every lookup, and each finds rows to pick from.
#include "suite/demo/demo.h"
#include "suite/framework/access_adapter.h"
#include "suite/framework/rights.h"
#include "suite/lookups/selector.h"
#include "tests/suite/lookups/lookups_fixture.h"

namespace {

namespace lk = suite::lookups;

class DemoLookupsTest : public lookupstest::LookupTest {
 protected:
  void SetUp() override {
    suite::demo::Options o;
    o.employees = 12;
    o.evaluation = false;
    suite::demo::fill(tdb.db(), o);
    platform::set_access_services(&suite::framework_access_services());
  }
  // The lookup run as the demo user `user` of the demo company, with the globals its callers set.
  void open_as(const std::string& user, const char* name, const char* table, const char* code,
               const lookupstest::Values& primed, const std::string& indice = "") {
    call(name, table, primed, {code}, [user, indice] {
      suite::ktb().USUARIO = user;
      suite::glo().INDICE = indice;
      suite::glo().TIPOPLT = "Plantilla";
      suite::glo().CIAUSR = suite::demo::kCompany;
    });
  }
};

TEST_F(DemoLookupsTest, EveryDemoUserMayOpenEveryLookupToLookAndPick) {
  const std::vector<std::string> keys = lk::lookup_keys();
  EXPECT_EQ(keys.size(), 14u);
  for (const std::string& user : suite::demo::demo_users()) {
    for (const std::string& key : keys) {
      EXPECT_TRUE(suite::O_VERIFI(user, "QXEV", key)) << user << " " << key;
      EXPECT_EQ(suite::ktb().A_VERONLY, 1) << user << " " << key;
      EXPECT_EQ(suite::ktb().A_BOR, 0) << user << " " << key;
    }
  }
}

// Each lookup, opened by the consultation user with nothing primed, shows rows of the demo
// company; the one chosen comes back.
TEST_F(DemoLookupsTest, EachLookupOffersTheDemoRows) {
  struct Case {
    const char* name;
    const char* table;
    const char* code;  // the column the list shows first
    const char* indice;
  };
  const std::vector<Case> cases = {
      {lk::SlcEMP, "EMP", "EMPLEADO", ""},    {lk::BrwCIU, "CIU", "CIUDAD", ""},
      {lk::BrwOFI, "OFI", "OFICIO", ""},      {lk::BrwOFX, "OFX", "OFICIO", ""},
      {lk::BrwPRO, "PRO", "CODIGO", ""},      {lk::BrwFMT, "FMT", "CNSFMT", ""},
      {lk::BrwREL, "REL", "REL_LABORAL", ""}, {lk::BrwRSI, "RSI", "REL_SINDICAL", ""},
      {lk::BrwCCF, "CCF", "CDG_CCF", ""},     {lk::SlcNOM, "NOM", "TIPONOM", ""},
      {lk::BrwPLT, "PLT", "POLITICA", ""},    {lk::BrwDTS, "DTS", "CODIGO", "Grupo"},
      {lk::BrwDTX, "DTX", "CODIGO", "Nivel"}, {lk::SlcWAD, "WAD", "CODIGO", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The code lookup shows the group its caller primes.
    const lookupstest::Values primed = std::string(c.table) == "WAD"
                                           ? lookupstest::Values{{"GRUPO", "IDIOMAS"}}
                                           : lookupstest::Values{};
    open_as("CONSULTA", c.name, c.table, c.code, primed, c.indice);
    ASSERT_FALSE(d.rows("?BROWSE:1").empty());
    EXPECT_EQ(d.control("?BROWSE:1").list.selected, 0);
    d.select("?BROWSE:1", 1);
    const std::string code(platform::text::clip(d.rows("?BROWSE:1").at(1).at(0)));
    d.press("?Select");
    EXPECT_EQ(response, platform::kRequestCompleted);
    EXPECT_EQ(last_line(), "buffer " + code);
  }
}

}  // namespace
