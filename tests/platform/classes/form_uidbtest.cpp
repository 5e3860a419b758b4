// Update forms: priming, the request's action text, view mode, cancel, "Aceptar" writing
// through the table's access object (and staying open when the write fails), the record gone
// before the form opens, and the ditto key's history per thread.
#include <optional>

#include "tests/platform/classes/classes_fixture.h"

namespace {

namespace ui = platform::ui;
using classestest::WindowTest;
using platform::db::buffer;

const platform::db::Table& fte() { return suite::table("FTE"); }

// SetUp leaves one factor, F01, with one question, P1. Row counts in the tests include them: a
// total of 2 after an insert means F01 plus the new row.
class FormTest : public WindowTest {
 protected:
  void SetUp() override {
    factor("F01", "Liderazgo", 10);
    question("F01", "P1", "Escucha a su equipo", 60);
  }

  // Runs `form` on a new thread with `request`, the factor `code` read into the buffer (none
  // when blank), and logs the response and the buffer's description when it ends.
  void run(uint8_t request, const std::string& code, std::function<void()> form) {
    // A form blocks its thread until it closes, so it gets a thread of its own and the test drives
    // it from outside. The request, the code and the form are captured by value because run()
    // returns while the form is still open.
    d.start(
        [this, request, code, form] {
          platform::db::Record& b = buffer(fte());
          // The key field is set after the clear and before the fetch, because the fetch takes its
          // key value from the buffer. With a blank code the form starts from an empty buffer.
          b.clear();
          if (!code.empty()) {
            b.set("CNSFTE", code);
            platform::db::file(fte()).fetch("FTELLAVE");
          }
          // The request is set on the form's own thread, right before the call, as the form takes
          // its mode from there.
          platform::GlobalRequest() = request;
          form();
          // This line and the log entry are reached only once the form has returned. A test must
          // close the form before it looks at response or at the last log line, or it sees what an
          // earlier run left.
          response = platform::GlobalResponse();
          calls.log.add("after " + std::string(buffer(fte()).text("DESCRIPCION")));
        },
        "form");
  }
  // The lambda captures the fixture, so the form has to be closed before the test ends.
  void factor_form(uint8_t request, const std::string& code) {
    run(request, code, [this] { classestest::FrmFactor(calls); });
  }
};

TEST_F(FormTest, AViewFormShowsTheRowAcceptsNoChangeAndReturnsCancelled) {
  run(platform::kViewRecord, "F01", [this] {
    platform::db::Record& g = buffer(suite::table("FTEG"));
    // The question's key has two parts, the factor and the question code, and both must be set
    // before the fetch. The factor's own row was already read by run(), which is how the window
    // can show a field of FTE beside those of FTEG.
    g.set("CNSFTE", "F01");
    g.set("CNSFTEG", "P1");
    platform::db::file(suite::table("FTEG")).fetch("FTEGLLAVE");
    classestest::FrmPregunta(calls);
  });
  EXPECT_EQ(d.window().status_bar, "View Record");
  EXPECT_EQ(d.control("?FTE:CNSFTE").value, "F01") << "the factor of another table is shown";
  EXPECT_EQ(d.control("?FTEG:PESO").value, "60.00");
  EXPECT_EQ(d.control("?FTEG:DESCRIPCION").value, "Escucha a su equipo");
  // The event is sent directly to get at its outcome: the refusal itself is what the test checks,
  // not just an unchanged field.
  ui::Outcome typed = d.send(ui::Event::accept("?FTEG:PESO", "1"));
  EXPECT_EQ(typed.state, ui::Outcome::State::kRefused);
  d.press("?OK");
  EXPECT_TRUE(d.view().stacks.empty()) << "Aceptar closes a view form";
  // Closing with the OK button still answers cancelled in view mode, so a caller can take
  // completed to mean that something was written.
  EXPECT_EQ(response, platform::kRequestCancelled);
}

TEST_F(FormTest, TheStatusBarShowsWhatTheRequestDoes) {
  struct Case {
    uint8_t request;
    const char* action;
  };
  const Case cases[] = {{platform::kInsertRecord, "Adding a MND Record"},
                        {platform::kChangeRecord, "Changing a MND Record"},
                        {platform::kDeleteRecord, "Borrando Registro"}};
  for (const auto& c : cases) {
    run(c.request, "F01", [&] {
      // Only the key is set here, with no fetch, unlike in the view test above. The status bar
      // text depends on the request alone, so the other fields do not matter.
      platform::db::Record& g = buffer(suite::table("FTEG"));
      g.set("CNSFTE", "F01");
      g.set("CNSFTEG", "P1");
      classestest::FrmPregunta(calls);
    });
    EXPECT_EQ(d.window().status_bar, c.action) << int(c.request);
    // Each form is cancelled before the next case starts, so the row stays in place for the cases
    // after it and d.window() shows the form of the current case.
    d.press("?Cancel");
  }
}

TEST_F(FormTest, AReadOnlyFormSaysItsModeEvenWithoutAStatusBarOfItsOwn) {
  struct Case {
    uint8_t request;
    // An empty optional stands for a window with no status bar at all, which is not the same as a
    // bar with empty text.
    std::optional<std::string> status_bar;
  };
  // This window declares no status bar. The two requests that make its entries read-only give it
  // one, while change and insert leave it without.
  const Case cases[] = {{platform::kViewRecord, "View Record"},
                        {platform::kDeleteRecord, "Borrando Registro"},
                        {platform::kChangeRecord, std::nullopt},
                        {platform::kInsertRecord, std::nullopt}};
  for (const auto& c : cases) {
    factor_form(c.request, "F01");
    EXPECT_EQ(d.window().status_bar, c.status_bar) << int(c.request);
    d.press("?Cancel");
  }
}

TEST_F(FormTest, ADeleteFormShowsTheRowReadOnlyAndDeletesThatRow) {
  // A second row makes a delete of the wrong one visible: F02 must go and F01 must stay.
  factor("F02", "Actitud", 5);
  factor_form(platform::kDeleteRecord, "F02");
  for (const char* entry : {"?FTE:CNSFTE", "?FTE:DESCRIPCION", "?FTE:PONDERADOR"}) {
    EXPECT_TRUE(d.control(entry).read_only) << entry;
  }
  // Read-only mode covers the entries but not the button, since the delete is confirmed with it.
  EXPECT_FALSE(d.control("?OK").read_only);
  EXPECT_EQ(d.control("?FTE:CNSFTE").value, "F02");
  // Editing the code would name another row; the entry refuses it.
  ui::Outcome typed = d.send(ui::Event::accept("?FTE:CNSFTE", "F01"));
  EXPECT_EQ(typed.state, ui::Outcome::State::kRefused);
  d.press("?OK");
  EXPECT_TRUE(d.view().stacks.empty());
  EXPECT_EQ(response, platform::kRequestCompleted);
  EXPECT_EQ(count("SELECT COUNT(*) FROM FTE WHERE CNSFTE = 'F02'"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM FTE WHERE CNSFTE = 'F01'"), 1);
}

TEST_F(FormTest, CancelWritesNothingAndLeavesTheCallersBuffer) {
  factor_form(platform::kChangeRecord, "F01");
  d.type("?FTE:DESCRIPCION", "Otra cosa");
  d.press("?Cancel");
  EXPECT_EQ(response, platform::kRequestCancelled);
  // run() logs the description held in the thread's buffer after the form returns. "Liderazgo"
  // there shows that the typed text was taken back out of the buffer, not merely kept from the
  // database.
  EXPECT_EQ(calls.log.lines().back(), "after Liderazgo");
  EXPECT_EQ(count("SELECT COUNT(*) FROM FTE WHERE DESCRIPCION = 'Liderazgo'"), 1);

  // The same edit again, this time left through the window's close box instead of the button.
  factor_form(platform::kChangeRecord, "F01");
  d.type("?FTE:DESCRIPCION", "Otra cosa");
  d.close();
  EXPECT_EQ(response, platform::kRequestCancelled) << "the close box cancels too";
  EXPECT_EQ(calls.log.lines().back(), "after Liderazgo");
}

TEST_F(FormTest, AWriteErrorIsReportedAndTheFormStaysOpen) {
  factor_form(platform::kInsertRecord, "");
  // F01 exists since SetUp, so the insert collides with it when OK is pressed.
  d.type("?FTE:CNSFTE", "F01");
  d.press("?OK");
  auto box = d.message_box();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->caption, "Registro de Factores") << "captioned as the window";
  EXPECT_EQ(box->text, "Ya existe el factor F01.");
  // The message has to be answered before the form takes input again. The same form then accepts
  // another code and completes, with no need to start over.
  d.answer(ui::kOk);
  EXPECT_EQ(d.window().title, "Registro de Factores");
  d.type("?FTE:CNSFTE", "F02");
  d.press("?OK");
  EXPECT_TRUE(d.view().stacks.empty());
  EXPECT_EQ(response, platform::kRequestCompleted);
  EXPECT_EQ(count("SELECT COUNT(*) FROM FTE"), 2);
}

TEST_F(FormTest, ARowChangedByAnotherUserIsNotOverwritten) {
  factor_form(platform::kChangeRecord, "F01");
  // The user edits the weight while the other user changes the description. The two edits touch
  // different fields, yet the write is still refused, because the row no longer matches what the
  // form read.
  d.type("?FTE:PONDERADOR", "99");
  platform::db::Query(tdb.db(), "UPDATE FTE SET DESCRIPCION = 'De otro' WHERE CNSFTE = 'F01'")
      .execute();
  d.press("?OK");
  ASSERT_TRUE(d.message_box().has_value());
  EXPECT_EQ(d.message_box()->text,
            "Otro usuario cambió el factor F01 mientras usted lo tenía abierto.");
  d.answer(ui::kOk);
  EXPECT_EQ(d.window().title, "Registro de Factores");
  d.press("?Cancel");
  // The row must hold the other user's description together with the old weight of 10. Had the
  // form written, the weight would be 99.
  EXPECT_EQ(count("SELECT COUNT(*) FROM FTE WHERE DESCRIPCION = 'De otro' AND PONDERADOR = 10"), 1);
}

// What the database refuses reaches the user as a sentence that names the row and why; the
// data source's own text never does.
TEST_F(FormTest, ARefusedWriteNamesTheRowAndTheReason) {
  // Each case opens a form, lets something happen behind it, presses OK and expects one message,
  // after which the form is still open.
  struct Case {
    const char* what;
    uint8_t request;
    const char* code;
    std::function<void()> before;  // done behind the form's back, after it opened
    const char* shown;
  };
  const Case cases[] = {
      {"a factor that has questions", platform::kDeleteRecord, "F01", [] {},
       "No se puede borrar el factor F01: tiene preguntas."},
      {"a factor deleted by another user", platform::kDeleteRecord, "F02",
       [this] { platform::db::Query(tdb.db(), "DELETE FROM FTE WHERE CNSFTE = 'F02'").execute(); },
       "El factor F02 ya no existe."},
      {"a code that is taken", platform::kInsertRecord, "", [] {},
       "Ya existe el factor F01."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // F02 is made afresh for each case and removed at the end of the loop body. Without that
    // removal the next round's insert of F02 would clash.
    factor("F02", "Sin preguntas", 1);
    factor_form(c.request, c.code);
    if (c.request == platform::kInsertRecord) d.type("?FTE:CNSFTE", "F01");
    // This has to come after the form has opened and read its row. A row deleted earlier would be
    // reported before any window shows, which is a different path with its own test below.
    c.before();
    d.press("?OK");
    auto box = d.message_box();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->text, c.shown);
    EXPECT_EQ(box->caption, "Registro de Factores");
    d.answer(ui::kOk);
    EXPECT_EQ(d.window().title, "Registro de Factores") << "the form stays open";
    d.press("?Cancel");
    // In the case where another user deleted F02 this statement matches no row, which does no
    // harm.
    platform::db::Query(tdb.db(), "DELETE FROM FTE WHERE CNSFTE = 'F02'").execute();
  }
  // The refused delete of F01 must not have taken its question along.
  EXPECT_EQ(count("SELECT COUNT(*) FROM FTEG WHERE CNSFTE = 'F01'"), 1);
}

TEST_F(FormTest, ARowGoneBeforeTheFormOpensIsReportedAndNoWindowShows) {
  // The code goes in blank so that run() fetches nothing; the lambda then sets a key that no row
  // has. The form has to find out by itself that F77 is missing.
  run(platform::kChangeRecord, "", [this] {
    buffer(fte()).set("CNSFTE", "F77");
    classestest::FrmFactor(calls);
  });
  ASSERT_TRUE(d.message_box().has_value());
  EXPECT_EQ(d.message_box()->text, "El factor F77 ya no existe.");
  // The message stands alone on the stack, with no form window behind it. Answering it ends the
  // thread.
  EXPECT_TRUE(d.stack().windows.empty());
  d.answer(ui::kOk);
  EXPECT_TRUE(d.view().stacks.empty());
  EXPECT_EQ(response, platform::kRequestCancelled);
}

TEST_F(FormTest, TheDittoKeyOffersWhatThisFormLastSavedOnThisThread) {
  d.start(
      [this] {
        // Both inserts run on one thread because the ditto history belongs to the thread. The
        // buffer is cleared before each, so a value seen in the second form can come only from the
        // ditto key and not from what the first form left behind.
        for (int i = 0; i < 2; ++i) {
          buffer(fte()).clear();
          platform::GlobalRequest() = platform::kInsertRecord;
          classestest::FrmFactor(calls);
        }
      },
      "two inserts");
  d.key(ui::kDittoKey, "?FTE:DESCRIPCION");
  EXPECT_EQ(d.control("?FTE:DESCRIPCION").value, "") << "nothing saved yet on this thread";
  d.type("?FTE:CNSFTE", "F10");
  d.type("?FTE:DESCRIPCION", "Creatividad");
  d.type("?FTE:PONDERADOR", "3.5");
  // OK ends the first form and the loop opens the second at once, so the test goes on without
  // another start.
  d.press("?OK");
  // The second form of the same thread.
  EXPECT_EQ(d.control("?FTE:DESCRIPCION").value, "");
  d.key(ui::kDittoKey, "?FTE:DESCRIPCION");
  EXPECT_EQ(d.control("?FTE:DESCRIPCION").value, "Creatividad");
  EXPECT_EQ(d.control("?FTE:PONDERADOR").value, "0.00") << "only the focused entry";
  d.key(ui::kDittoKey, "?FTE:PONDERADOR");
  EXPECT_EQ(d.control("?FTE:PONDERADOR").value, "3.50");
  d.type("?FTE:CNSFTE", "F11");
  d.press("?OK");
  EXPECT_EQ(count("SELECT COUNT(*) FROM FTE WHERE CNSFTE = 'F11' AND DESCRIPCION = 'Creatividad' "
                  "AND PONDERADOR = 3.5"),
            1);

  // Another thread has its own, blank copy.
  factor_form(platform::kInsertRecord, "");
  d.key(ui::kDittoKey, "?FTE:DESCRIPCION");
  EXPECT_EQ(d.control("?FTE:DESCRIPCION").value, "");
}

TEST_F(FormTest, ValuesThePictureCannotReadAndRequiredBlanksAreRefused) {
  run(platform::kInsertRecord, "", [this] {
    // The form is built by hand so that its code entry can be made required. The window must be
    // changed before it is moved into the form manager.
    ui::Window w = classestest::factor_form();
    w.at("?FTE:CNSFTE").required = true;
    platform::FormManager form("Prueba:FrmFactor", std::move(w), fte());
    platform::GlobalResponse() = form.Run();
  });
  d.type("?FTE:PONDERADOR", "doce");
  ASSERT_TRUE(d.message_box().has_value());
  EXPECT_EQ(d.message_box()->text, "Número no válido: doce");
  d.answer(ui::kOk);
  // The unreadable text is dropped and the entry returns to the number it held, shown through its
  // picture as 0.00.
  EXPECT_EQ(d.control("?FTE:PONDERADOR").value, "0.00");
  d.press("?OK");
  ASSERT_TRUE(d.message_box().has_value());
  EXPECT_EQ(d.message_box()->text, "El campo Factor es obligatorio");
  d.answer(ui::kOk);
  // The focus goes to the blank entry, so the user can type the missing value straight away.
  EXPECT_EQ(d.window().focus, "?FTE:CNSFTE");
  // The one row is F01 from SetUp.
  EXPECT_EQ(count("SELECT COUNT(*) FROM FTE"), 1) << "nothing written";
  d.type("?FTE:CNSFTE", "F05");
  d.press("?OK");
  EXPECT_EQ(response, platform::kRequestCompleted);
}

TEST_F(FormTest, ADecimalCommaIsTakenAndTheFieldShowsItsPicture) {
  factor_form(platform::kInsertRecord, "");
  d.type("?FTE:CNSFTE", "F06");
  d.type("?FTE:PONDERADOR", "1234,5");
  // The message text is read only if the check fails, which is exactly when a message box exists,
  // so the empty optional is not dereferenced.
  EXPECT_FALSE(d.message_box().has_value()) << d.message_box()->text;
  // The comma typed was the decimal sign, while the one shown separates thousands: "1234,5" is
  // stored as 1234.5 and displayed as 1,234.50.
  EXPECT_EQ(d.control("?FTE:PONDERADOR").value, "1,234.50");
  d.press("?OK");
  EXPECT_EQ(response, platform::kRequestCompleted);
  EXPECT_EQ(count("SELECT COUNT(*) FROM FTE WHERE CNSFTE = 'F06' AND PONDERADOR = 1234.5"), 1);
}

// A line break has no place in a one-line entry, and no control character in any typed text:
// the user is told at once, and the field keeps what it held.
TEST_F(FormTest, TypedTextWithAControlCharacterIsRefusedAndLineBreaksOnlyFitSeveralLines) {
  // The typed text is a std::string because one case holds a NUL: a C string would end there, so
  // that case gives its length of 3. The C1 case is the two-byte UTF-8 form of code 133: 0xC2 0x85
  // gives 2 * 64 + 5.
  struct Case {
    const char* what;
    ui::ControlKind kind;
    std::string typed;
    std::string refusal;  // the message; empty when the text is taken
  } cases[] = {
      {"line break, one line", ui::ControlKind::kEntry, "dos\nlíneas",
       "Este campo es de una sola línea: no admite un salto de línea (código 10)."},
      {"carriage return, one line", ui::ControlKind::kEntry, "dos\rlíneas",
       "Este campo es de una sola línea: no admite un salto de línea (código 13)."},
      {"line breaks, several lines", ui::ControlKind::kText, "dos\r\nlíneas", ""},
      {"tab", ui::ControlKind::kEntry, "a\tb", ""},
      {"NUL", ui::ControlKind::kText, std::string("a\0b", 3),
       "El texto escrito contiene el carácter nulo (código 0), que no se puede guardar."},
      {"bell", ui::ControlKind::kEntry, "a\ab",
       "El texto escrito contiene un carácter de control (código 7), que no se puede guardar."},
      {"DEL", ui::ControlKind::kText, "a\x7f",
       "El texto escrito contiene un carácter de control (código 127), que no se puede guardar."},
      {"C1 control", ui::ControlKind::kText, "a\xC2\x85",
       "El texto escrito contiene un carácter de control (código 133), que no se puede guardar."},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The cases get the codes F10, F11 and so on, clear of F01 and of each other, so no insert
    // fails on a taken code.
    const std::string code = "F" + std::to_string(10 + n++);
    // The case is captured by reference, which holds because the form is closed within the same
    // round of the loop.
    run(platform::kInsertRecord, "", [&c] {
      ui::Window w = classestest::factor_form();
      w.at("?FTE:DESCRIPCION").kind = c.kind;
      platform::FormManager form("Prueba:FrmFactor", std::move(w), fte());
      platform::GlobalResponse() = form.Run();
    });
    d.type("?FTE:CNSFTE", code);
    // A known text goes in first, so that a refusal has something to fall back to other than a
    // blank.
    d.type("?FTE:DESCRIPCION", "antes");
    d.type("?FTE:DESCRIPCION", c.typed);
    std::string stored = c.typed;
    if (!c.refusal.empty()) {
      ASSERT_TRUE(d.message_box().has_value()) << c.what;
      EXPECT_EQ(d.message_box()->text, c.refusal) << c.what;
      d.answer(ui::kOk);
      EXPECT_EQ(d.control("?FTE:DESCRIPCION").value, "antes") << c.what;
      EXPECT_EQ(d.window().focus, "?FTE:DESCRIPCION") << c.what;
      stored = "antes";
    } else {
      EXPECT_FALSE(d.message_box().has_value()) << c.what << ": " << d.message_box()->text;
    }
    // The form must still be usable after a refusal: it saves, and the row then holds either the
    // new text or "antes".
    d.press("?OK");
    EXPECT_EQ(response, platform::kRequestCompleted) << c.what;
    platform::db::Query q(tdb.db(), "SELECT DESCRIPCION FROM FTE WHERE CNSFTE = ?");
    q.bind(code);
    // The marker makes a missing row fail the comparison with a readable value instead of passing
    // for an empty text.
    std::string got = "(none)";
    q.each([&](const soci::row& r) {
      got = platform::db::row_text(r, 0);
      return false;
    });
    EXPECT_EQ(got, stored) << c.what;
  }
}

}  // namespace
