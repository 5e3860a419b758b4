// Closing a big evaluation shows its progress and may be cancelled from it: cancelled
// halfway, the header and every employee stay as they were, and the user is told so.
#include <chrono>

#include "platform/session/session.h"
#include "platform/ui/driver.h"
#include "suite/modules/registry.h"
#include "tests/qxev/actionplans/closing_fixture.h"

namespace {

using closingtest::ClosingTest;
namespace ui = platform::ui;

TEST_F(ClosingTest, ClosingCancelledFromItsProgressLeavesTheEvaluationOpen) {
  // 40,000 employees: eight slices, so that the user has the time to cancel.
  exec(
      "INSERT INTO HEVE (CNSHEV, EMPLEADO, EVALUADOR) WITH RECURSIVE N(I) AS (SELECT 1 UNION "
      "ALL SELECT I + 1 FROM N WHERE I < 40000) SELECT 'EV1', 'X' || CAST(100000 + I AS TEXT), "
      "'900' FROM N",
      {});
  ASSERT_EQ(count("SELECT COUNT(*) FROM HEVE WHERE CNSHEV = 'EV1' AND ESTADO = ''"), 40003);
  {
    // A clerk's session of its own, so that this thread can watch the progress and press
    // Cancelar while the session's thread works.
    platform::Session session(std::make_shared<platform::db::Database>(tdb.url()), "clerk",
                              platform::Session::Kind::Web);
    ui::Driver clerk(session);
    const int stack = clerk.start(
        [] {
          platform::GlobalRequest() = platform::kNoRequest;
          suite::ProcedureRegistry::instance().call("QXEV:CIERREHEVE");
        },
        "closing");
    clerk.type("?GLO:EVALUACION", "EV1");
    clerk.type("?GLO:EVALUADOR", "900");
    clerk.press("?Button6");
    ASSERT_TRUE(clerk.message_box());
    // Yes, without waiting for the work to end.
    clerk.send(ui::Event::answer(ui::kYes), std::chrono::milliseconds(1));
    const auto deadline = std::chrono::steady_clock::now() + clerk.timeout();
    for (;;) {
      clerk.settle(std::chrono::milliseconds(2));
      const ui::StackView* s = clerk.view().stack(stack);
      ASSERT_TRUE(s && s->working) << "the closing ended before it could be cancelled";
      if (s->progress.cancellable) {
        EXPECT_EQ(s->progress.text.rfind("Cierre de Evaluaciones", 0), 0u) << s->progress.text;
        break;
      }
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no progress offered to cancel";
    }
    clerk.cancel_work();
    const auto box = clerk.message_box();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->caption, "Cierre de Evaluaciones");
    EXPECT_EQ(box->text, "Se canceló el cierre de la evaluación EV1; no se guardó nada.");
    clerk.answer(ui::kOk);
    EXPECT_EQ(clerk.window().title, "Cierre de Evaluaciones");
    clerk.close();
    EXPECT_FALSE(clerk.running(stack));
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM HEVE WHERE CNSHEV = 'EV1' AND ESTADO = ''"), 40003);
  EXPECT_EQ(text_of("SELECT ESTADO FROM HEV WHERE CNSHEV = 'EV1'"), "");
}

}  // namespace
