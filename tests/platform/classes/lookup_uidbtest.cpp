// A lookup on a form: the factor code typed into a question's form is looked up when it is
// accepted; a code that is not there, or the "..." button, opens a small factor selector of
// the test's own for selection, and the row found or chosen is copied back. A selector
// closed without choosing leaves the code for the user to correct, and the form cannot be
// completed until it is.
#include "platform/classes/builders.h"
#include "tests/platform/classes/classes_fixture.h"

namespace {

namespace ui = platform::ui;
using classestest::Calls;
using classestest::WindowTest;

const platform::db::Table& fte() { return suite::table("FTE"); }
const platform::db::Table& fteg() { return suite::table("FTEG"); }

// The selector: every factor, "?Select" chooses the highlighted one. It logs the request and
// the code its caller left in the factor buffer.
void SlcFactor(Calls& calls) {
  calls.log.add("selector " + std::to_string(platform::GlobalRequest()) + " '" +
                std::string(platform::text::clip(platform::db::buffer(fte()).text("CNSFTE"))) +
                "'");
  ui::Window window;
  window.add(classestest::factor_list_control());
  window.add(platform::button("?Select", "&Seleccionar"));
  window.add(platform::button("?Close", "&Salir"));
  platform::WindowManager w(platform::ProcedureId{"Prueba:SlcFactor", "Factores"},
                            std::move(window));
  w.add_list("?BROWSE:1", fte()).select_button("?Select");
  platform::GlobalResponse() = w.Run();
}

// The question form: its factor is typed and looked up; the factor's description is shown.
void FrmQuestion(Calls& calls) {
  platform::FormManager form(platform::ProcedureId{"Prueba:FrmPregunta", "Pregunta"},
                             platform::FormWindow()
                                 .entry("Factor :", "FTEG:CNSFTE", "@s20")
                                 .lookup_button()
                                 .show("FTE:DESCRIPCION", "@s60")
                                 .entry("Pregunta :", "FTEG:CNSFTEG", "@s20"),
                             fteg());
  form.bind(fte());
  form.add_lookup({.entry = "?FTEG:CNSFTE",
                   .button = "?CallLookup",
                   .table = &fte(),
                   .key = "FTELLAVE",
                   .selector = [&calls] { SlcFactor(calls); },
                   .copy = {{"CNSFTE", "FTEG:CNSFTE"}, {"DESCRIPCION", "FTE:DESCRIPCION"}}});
  platform::GlobalResponse() = form.Run();
}

class LookupTest : public WindowTest {
 protected:
  void SetUp() override {
    factor("F01", "Liderazgo", 10);
    factor("F02", "Actitud", 5);
    d.start(
        [this] {
          platform::GlobalRequest() = platform::kInsertRecord;
          FrmQuestion(calls);
          response = platform::GlobalResponse();
        },
        "FrmPregunta");
  }
  std::vector<std::string> selector_calls() {
    std::vector<std::string> out;
    for (const auto& line : calls.log.lines()) {
      if (line.rfind("selector", 0) == 0) out.push_back(line);
    }
    return out;
  }
  double questions_of(const std::string& factor) {
    return count("SELECT COUNT(*) FROM FTEG WHERE CNSFTE = '" + factor + "'");
  }
};

TEST_F(LookupTest, ACodeThatIsThereIsCopiedBackWithoutTheSelector) {
  d.type("?FTEG:CNSFTE", "F02");
  EXPECT_TRUE(selector_calls().empty());
  EXPECT_EQ(d.window().title, "Pregunta");
  EXPECT_EQ(d.control("?FTE:DESCRIPCION").value, "Actitud");
  d.type("?FTEG:CNSFTEG", "P1");
  d.press("?OK");
  EXPECT_TRUE(d.view().stacks.empty());
  EXPECT_EQ(response, platform::kRequestCompleted);
  EXPECT_EQ(questions_of("F02"), 1);
}

TEST_F(LookupTest, ACodeThatIsNotThereOpensTheSelectorOnItAndTheChosenRowIsCopied) {
  d.type("?FTEG:CNSFTE", "F03");
  EXPECT_EQ(
      selector_calls(),
      (std::vector<std::string>{"selector " + std::to_string(platform::kSelectRecord) + " 'F03'"}))
      << "opened for selection with the typed code in its buffer";
  ASSERT_EQ(d.window().title, "Factores");
  d.select("?BROWSE:1", 0);
  d.press("?Select");
  EXPECT_EQ(d.window().title, "Pregunta");
  EXPECT_EQ(d.control("?FTEG:CNSFTE").value, "F01");
  EXPECT_EQ(d.control("?FTE:DESCRIPCION").value, "Liderazgo");
  d.type("?FTEG:CNSFTEG", "P1");
  d.press("?OK");
  EXPECT_EQ(response, platform::kRequestCompleted);
  EXPECT_EQ(questions_of("F01"), 1);
}

TEST_F(LookupTest, ASelectorClosedLeavesTheCodeAndTheFormWaitsForAGoodOne) {
  d.type("?FTEG:CNSFTEG", "P1");
  d.type("?FTEG:CNSFTE", "X9");
  ASSERT_EQ(d.window().title, "Factores");
  d.close();
  EXPECT_EQ(d.window().title, "Pregunta");
  EXPECT_EQ(d.window().focus, "?FTEG:CNSFTE") << "the focus returns to the entry";
  EXPECT_EQ(d.control("?FTEG:CNSFTE").value, "X9") << "what was typed stays to be corrected";
  d.press("?OK");
  EXPECT_EQ(d.window().title, "Pregunta") << "a code not found keeps the form open";
  EXPECT_EQ(d.window().focus, "?FTEG:CNSFTE");
  EXPECT_EQ(count("SELECT COUNT(*) FROM FTEG"), 0);
  d.type("?FTEG:CNSFTE", "F01");
  d.press("?OK");
  EXPECT_EQ(response, platform::kRequestCompleted);
  EXPECT_EQ(questions_of("F01"), 1);
  EXPECT_EQ(selector_calls().size(), 1u) << "the good code was found without the selector";
}

TEST_F(LookupTest, TheButtonOpensTheSelectorWhateverTheEntryHolds) {
  struct Case {
    const char* typed;   // into the entry first; null: nothing
    const char* buffer;  // what the selector finds in its buffer
  };
  const Case cases[] = {{nullptr, ""}, {"F02", "F02"}};
  for (const auto& c : cases) {
    const size_t before = selector_calls().size();
    if (c.typed) d.type("?FTEG:CNSFTE", c.typed);
    d.press("?CallLookup");
    ASSERT_EQ(selector_calls().size(), before + 1) << (c.typed ? c.typed : "blank");
    EXPECT_EQ(selector_calls().back(),
              "selector " + std::to_string(platform::kSelectRecord) + " '" + c.buffer + "'");
    ASSERT_EQ(d.window().title, "Factores");
    d.select("?BROWSE:1", 1);
    d.press("?Select");
    EXPECT_EQ(d.control("?FTEG:CNSFTE").value, "F02");
    EXPECT_EQ(d.control("?FTE:DESCRIPCION").value, "Actitud");
  }
}

TEST_F(LookupTest, ABlankEntryIsNotLookedUp) {
  d.type("?FTEG:CNSFTE", "X9");
  d.close();  // the selector
  d.type("?FTEG:CNSFTE", "");
  EXPECT_EQ(selector_calls().size(), 1u);
  EXPECT_EQ(d.window().title, "Pregunta");
  d.press("?Cancel");
  EXPECT_EQ(response, platform::kRequestCancelled);
}

}  // namespace
