// Every window the module exports opens once, as the host starts it, so that a declaration
// naming a field, column or control that does not exist fails here rather than in a user's
// click. Each window takes its title from its row of the procedure table.
#include "qxev/frame/procedures.h"
#include "tests/qxev/catalogues/catalogues_fixture.h"

namespace {

using cataloguestest::CatalogueTest;

class EveryWindowTest : public CatalogueTest {};

TEST_F(EveryWindowTest, EachExportedWindowOpensWithItsTitle) {
  int opened = 0;
  for (const qxev::ProcedureInfo& p : qxev::procedures()) {
    const bool exported = suite::ProcedureRegistry::instance().find(p.exported_name()) != nullptr;
    if (p.subsystem == qxev::Subsystem::Catalogues) {
      EXPECT_TRUE(exported) << p.name << " is written and must be exported";
    }
    if (!exported || *p.title == '\0') continue;
    for (const uint8_t request : {platform::kViewRecord, platform::kSelectRecord}) {
      SCOPED_TRACE(std::string(p.name) + " request " + std::to_string(request));
      // A declaration error ends the procedure's thread, which fails the start.
      ASSERT_NO_THROW(start(p.name, request));
      // A window may open another at once (the evaluation entry without a format opens the
      // employee's results): it is found under the ones it opened.
      while (d.window().title != p.title && d.stack().windows.size() > 1) d.close();
      // A report asks for its output device before its own window opens; the device window,
      // cancelled, ends it (its window opens in the report's own tests).
      if (d.window().title == std::string("Destino del Informe")) {
        d.close();
        ++opened;
        continue;
      }
      EXPECT_EQ(d.window().title, p.title);
      d.close();
      ++opened;
    }
  }
  EXPECT_GT(opened, 0);
}

}  // namespace
