// Lists over data views: orders chosen by tab, locators, paging, child lists that follow their
// parent, computed columns, the update buttons calling their forms, and select mode.
#include "tests/platform/classes/classes_fixture.h"

namespace {

namespace ui = platform::ui;
using classestest::WindowTest;
using platform::ui::ScrollKind;

// Runs the shared list window through the driver d and checks what the user sees, what reaches the
// database and what the procedure leaves behind. A test starts the window with start_list or
// d.start, acts on it by control name, and then compares the shown rows, SQL counts and the lines
// in calls.log. The expected rows follow from the small data set of SetUp, so a change to its
// codes, descriptions or weights moves expectations in many tests.
class BrowseTest : public WindowTest {
 protected:
  // The zero keeps codes at two digits so that text order matches number order: 8 gives "F08" and
  // 12 gives "F12". From 100 on this would break, since "F100" sorts before "F11".
  static std::string code(int i) { return (i < 10 ? "F0" : "F") + std::to_string(i); }
  void SetUp() override {
    // Codes and descriptions sort differently, so that the two orders can be told apart.
    const char* descriptions[] = {"Liderazgo",    "Comunicacion", "Trabajo en equipo",
                                  "Iniciativa",   "Puntualidad",  "Orientacion al logro",
                                  "Adaptabilidad"};
    // Weights run from 10 for F01 to 70 for F07, all in the default company "01". The filter test
    // relies on F01 alone being below 20.
    for (int i = 0; i < 7; ++i) {
      factor("F0" + std::to_string(i + 1), descriptions[i], 10.0 * (i + 1));
    }
    // The weights 60 and 40 fall on either side of the limit of 50 in level_of, so the computed
    // column shows both of its texts.
    question("F01", "P1", "Escucha a su equipo", 60);
    question("F01", "P2", "Delega tareas", 40);
    question("F02", "P1", "Escribe con claridad", 100);
    // F01/P1 gets two values, F01/P2 one and F02/P1 none, so each question gives the value list
    // different contents.
    value("F01", "P1", "A", "Siempre", 1);
    value("F01", "P1", "B", "A veces", 0.5);
    value("F01", "P2", "C", "Nunca", 0);
  }
};

TEST_F(BrowseTest, OpensOnTheFirstPageWithTheChildRowsOfTheSelectedRows) {
  start_list();
  // Seven factors exist and the list shows five at a time, which leaves F06 and F07 below the
  // view.
  EXPECT_EQ(column("?BROWSE:1", 0), (std::vector<std::string>{"F01", "F02", "F03", "F04", "F05"}));
  const auto& factors = d.control("?BROWSE:1").list;
  EXPECT_EQ(factors.selected, 0);
  EXPECT_FALSE(factors.more_above);
  EXPECT_TRUE(factors.more_below);
  EXPECT_EQ(factors.total, -1) << "a list with rows out of view does not count them";
  EXPECT_EQ(d.rows("?BROWSE:1")[0],
            (std::vector<std::string>{"F01", "Liderazgo", "     10.00", "01"}));
  // The questions of F01, with the computed column, and the values of its first question.
  EXPECT_EQ(d.rows("?LIST"), (std::vector<std::vector<std::string>>{
                                 {"P1", "Escucha a su equipo", "     60.00", "Alto"},
                                 {"P2", "Delega tareas", "     40.00", "Bajo"}}));
  // Both questions fit in the page of five, so here the total is known, unlike the -1 of the
  // factor list.
  EXPECT_EQ(d.control("?LIST").list.total, 2);
  EXPECT_EQ(column("?LIST:2", 0), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(d.control("?Select:2").hidden, true) << "not opened to select";
}

// Moves the selection first at the middle level and then at the top, so that a change has to
// travel through one link and then through two.
TEST_F(BrowseTest, ChildListsFollowTheSelectionOfTheirParent) {
  start_list();
  d.select("?LIST", 1);
  EXPECT_EQ(column("?LIST:2", 0), (std::vector<std::string>{"C"}));
  d.select("?BROWSE:1", 1);
  EXPECT_EQ(column("?LIST", 0), (std::vector<std::string>{"P1"}));
  EXPECT_TRUE(d.rows("?LIST:2").empty()) << "F02's question has no values";
  d.select("?BROWSE:1", 2);
  EXPECT_TRUE(d.rows("?LIST").empty());
  EXPECT_TRUE(d.rows("?LIST:2").empty()) << "a list whose parent shows nothing shows nothing";
}

TEST_F(BrowseTest, PagesThroughTheRowsKeepingTheViewFull) {
  // Adds F08 to F23 to the seven of SetUp. With 23 rows and a page of five, the last full page
  // starts at row 19.
  for (int i = 8; i <= 23; ++i) factor(code(i), "Factor " + std::to_string(i), i);
  start_list();
  // One scroll and the view expected after it: the codes of the first and last rows shown, and
  // whether rows remain out of view above and below.
  struct Step {
    const char* name;
    ScrollKind how;
    long amount;
    std::vector<std::string> first_and_last;
    bool above, below;
  };
  // The steps share one window, so each starts where the one before it ended, and their order
  // matters. From F01, 5 lines give F06, 1 more F07 and 8 more F15; 50 more would pass the end, so
  // the view stops at F19. A position counts the rows above the view: 10 puts F11 first.
  const Step steps[] = {
      {"a page down", ScrollKind::kLines, 5, {"F06", "F10"}, true, true},
      {"one row down", ScrollKind::kLines, 1, {"F07", "F11"}, true, true},
      {"past the rows in view", ScrollKind::kLines, 8, {"F15", "F19"}, true, true},
      {"down past the end stops at the last page",
       ScrollKind::kLines,
       50,
       {"F19", "F23"},
       true,
       false},
      {"two rows up", ScrollKind::kLines, -2, {"F17", "F21"}, true, true},
      {"up past the start stops at the first page",
       ScrollKind::kLines,
       -40,
       {"F01", "F05"},
       false,
       true},
      {"to the bottom", ScrollKind::kBottom, 0, {"F19", "F23"}, true, false},
      {"to the top", ScrollKind::kTop, 0, {"F01", "F05"}, false, true},
      {"to a position", ScrollKind::kPosition, 10, {"F11", "F15"}, true, true},
  };
  for (const auto& s : steps) {
    d.scroll("?BROWSE:1", s.how, s.amount);
    auto codes = column("?BROWSE:1", 0);
    // This has to be an assertion that ends the test, because front() and back() below are
    // undefined on an empty vector.
    ASSERT_EQ(codes.size(), 5u) << s.name;
    EXPECT_EQ((std::vector<std::string>{codes.front(), codes.back()}), s.first_and_last) << s.name;
    EXPECT_EQ(d.control("?BROWSE:1").list.more_above, s.above) << s.name;
    EXPECT_EQ(d.control("?BROWSE:1").list.more_below, s.below) << s.name;
  }
}

TEST_F(BrowseTest, ScrollingKeepsTheSelectedRowWhileItStaysInView) {
  start_list();
  d.select("?BROWSE:1", 3);  // F04
  d.scroll("?BROWSE:1", ScrollKind::kLines, 2);
  EXPECT_EQ(column("?BROWSE:1", 0), (std::vector<std::string>{"F03", "F04", "F05", "F06", "F07"}));
  // The selection is an index into the rows in view, so it has to move against the scroll to stay
  // on the same record: 3 minus 2 lines is 1.
  EXPECT_EQ(d.control("?BROWSE:1").list.selected, 1) << "F04 stays selected";
}

TEST_F(BrowseTest, TabsChooseTheOrderAndTheirLocators) {
  start_list();
  d.select("?BROWSE:1", 1);  // F02, Comunicacion
  // Adaptabilidad (F07) sorts before Comunicacion, so a view that simply went back to the top
  // would show it first. Its absence proves that the view was placed by the selected record.
  d.choose_tab("?Tab:2");
  // The view starts at the selected factor in the new order.
  EXPECT_EQ(column("?BROWSE:1", 1),
            (std::vector<std::string>{"Comunicacion", "Iniciativa", "Liderazgo",
                                      "Orientacion al logro", "Puntualidad"}));
  EXPECT_EQ(d.control("?BROWSE:1").list.selected, 0) << "the selected factor stays selected";

  // "O" finds the first description at or after it, Orientacion al logro. Only two rows follow
  // that one, so a view starting there would hold three; it has to start further back, at
  // Iniciativa, to show five.
  d.type("?FTE:DESCRIPCION", "O");
  auto rows = column("?BROWSE:1", 1);
  const auto& list = d.control("?BROWSE:1").list;
  EXPECT_EQ(rows[static_cast<size_t>(list.selected)], "Orientacion al logro");
  EXPECT_EQ(column("?BROWSE:1", 1).back(), "Trabajo en equipo") << "the view stays full";

  // The code locator belongs to the other tab's order: typing there does not locate here.
  d.type("?FTE:CNSFTE", "F05");
  EXPECT_EQ(column("?BROWSE:1", 1)[static_cast<size_t>(d.control("?BROWSE:1").list.selected)],
            "Orientacion al logro");

  d.choose_tab("?Tab:1");
  d.type("?FTE:CNSFTE", "F05");
  EXPECT_EQ(column("?BROWSE:1", 0)[static_cast<size_t>(d.control("?BROWSE:1").list.selected)],
            "F05");
  // Locating moves the selection, so the child list has to be read again just as after a click on
  // the row.
  EXPECT_EQ(column("?LIST", 0), std::vector<std::string>{}) << "F05 has no questions";

  // Typing in the list itself locates by the current order; past the last row, the last.
  d.locate("?BROWSE:1", "F02");
  EXPECT_EQ(column("?BROWSE:1", 0)[static_cast<size_t>(d.control("?BROWSE:1").list.selected)],
            "F02");
  d.locate("?BROWSE:1", "Z");
  EXPECT_EQ(column("?BROWSE:1", 0)[static_cast<size_t>(d.control("?BROWSE:1").list.selected)],
            "F07");
  // No stored code holds a control character: one typed into the list locates by what comes
  // before it, and the session goes on.
  d.locate("?BROWSE:1", "F04\x01" "9");
  // The literal above is in two parts because a hex escape takes every hex digit after it: written
  // together, \x019 would be the single character 0x19.
  EXPECT_FALSE(d.halted());
  EXPECT_EQ(column("?BROWSE:1", 0)[static_cast<size_t>(d.control("?BROWSE:1").list.selected)],
            "F04");
}

// Follows an insertion from the button to the form, into the table and back to the list, which has
// to move its selection to the new record.
TEST_F(BrowseTest, InsertCallsTheFormAndShowsTheNewRow) {
  start_list();
  d.press("?Insert");
  // The steps below address controls by name and would act on the list window, where some of the
  // same names exist, if the form had not opened.
  ASSERT_EQ(d.window().title, "Registro de Factores");
  EXPECT_EQ(d.control("?FTE:CNSFTE").value, "") << "a new row starts blank";
  d.type("?FTE:CNSFTE", "F00");
  d.type("?FTE:DESCRIPCION", "Nuevo factor");
  d.type("?FTE:PONDERADOR", "2.5");
  EXPECT_EQ(d.control("?FTE:PONDERADOR").value, "2.50") << "shown by its picture";
  d.press("?OK");
  EXPECT_EQ(d.window().title, "Factores de Evaluacion");
  EXPECT_EQ(count("SELECT COUNT(*) FROM FTE WHERE CNSFTE = 'F00' AND CDGCIA = '01' AND "
                  "PONDERADOR = 2.5"),
            1)
      << "written, with the user's company";
  // F00 sorts before F01, so the list must place itself on the new record instead of keeping its
  // old selection.
  EXPECT_EQ(column("?BROWSE:1", 0)[static_cast<size_t>(d.control("?BROWSE:1").list.selected)],
            "F00");
  // The number is the request the form found in GlobalRequest: 1 for an insertion, and in the next
  // tests 2 for a change and 3 for a deletion.
  EXPECT_EQ(calls.log.lines(), std::vector<std::string>{"FrmFactor 1"});
}

TEST_F(BrowseTest, ANewChildRowGetsThePrimingOfItsRange) {
  start_list();
  d.select("?LIST", 1);  // F01 / P2
  // The value form primes nothing itself: the keys come from the list's range.
  d.press("?Insert:3");
  ASSERT_EQ(d.window().title, "Valores Permitidos");
  d.type("?FTEV:COD_VALOR", "D");
  d.type("?FTEV:FTEVALOR", "0.25");
  d.press("?OK");
  // The form has no entry for CNSFTE or CNSFTEG, so finding the row under F01 and P2 shows that
  // both levels of the range reached the record.
  EXPECT_EQ(count("SELECT COUNT(*) FROM FTEV WHERE CNSFTE = 'F01' AND CNSFTEG = 'P2' AND "
                  "COD_VALOR = 'D'"),
            1);
  EXPECT_EQ(column("?LIST:2", 0), (std::vector<std::string>{"C", "D"}));

  // The question form primes its factor from the factor list's row.
  d.select("?BROWSE:1", 2);  // F03, no questions
  // This key takes another path: QuestionForm::PrimeFields reads it from the FTE buffer, which
  // must therefore hold F03 although its question list is empty.
  d.press("?Insert:2");
  d.type("?FTEG:CNSFTEG", "P9");
  d.type("?FTEG:DESCRIPCION", "Propone mejoras");
  d.press("?OK");
  EXPECT_EQ(count("SELECT COUNT(*) FROM FTEG WHERE CNSFTE = 'F03' AND CNSFTEG = 'P9'"), 1);
  EXPECT_EQ(column("?LIST", 0), (std::vector<std::string>{"P9"}));
}

TEST_F(BrowseTest, ChangeAndDeleteWorkOnTheSelectedRow) {
  start_list();
  d.select("?BROWSE:1", 1);
  d.press("?Change");
  EXPECT_EQ(d.control("?FTE:CNSFTE").value, "F02");
  d.type("?FTE:DESCRIPCION", "Comunicacion escrita");
  d.press("?OK");
  // The order is by code, so a new description leaves F02 in the second row, and the list shows
  // the text without a restart.
  EXPECT_EQ(d.rows("?BROWSE:1")[1][1], "Comunicacion escrita");
  EXPECT_EQ(count("SELECT COUNT(*) FROM FTE WHERE DESCRIPCION = 'Comunicacion escrita'"), 1);

  d.select("?BROWSE:1", 2);
  d.press("?Delete");
  EXPECT_EQ(d.control("?FTE:CNSFTE").value, "F03");
  d.press("?OK");
  EXPECT_EQ(count("SELECT COUNT(*) FROM FTE WHERE CNSFTE = 'F03'"), 0);
  // F06 comes into view to keep five rows, and F04 moves up to index 2, where F03 was.
  EXPECT_EQ(column("?BROWSE:1", 0), (std::vector<std::string>{"F01", "F02", "F04", "F05", "F06"}));
  EXPECT_EQ(d.control("?BROWSE:1").list.selected, 2)
      << "the next row takes the deleted one's place";

  // A double click changes the row.
  d.activate("?BROWSE:1", 0);
  EXPECT_EQ(d.window().title, "Registro de Factores");
  d.press("?Cancel");
  // The last line comes from the double click. It is logged although the form was cancelled,
  // because FrmFactor logs before it runs the form.
  EXPECT_EQ(calls.log.lines(),
            (std::vector<std::string>{"FrmFactor 2", "FrmFactor 3", "FrmFactor 2"}));
}

TEST_F(BrowseTest, SelectModeLeavesTheChosenRowsInTheBuffers) {
  start_list(platform::kSelectRecord);
  EXPECT_FALSE(d.control("?Select:2").hidden);
  d.select("?BROWSE:1", 0);
  d.select("?LIST", 1);
  d.press("?Select:2");
  EXPECT_TRUE(d.view().stacks.empty());
  EXPECT_EQ(response, platform::kRequestCompleted);
  // The value C was not picked by the test: it is the first row the value list shows once P2 is
  // selected. The line is written after the window has closed, so it shows what a caller would
  // find.
  EXPECT_EQ(calls.log.lines().back(), "buffers F01 P2 C");
}

TEST_F(BrowseTest, SelectModeClosedWithoutChoosingReturnsCancelled) {
  start_list(platform::kSelectRecord);
  d.close();
  EXPECT_EQ(response, platform::kRequestCancelled);
}

TEST_F(BrowseTest, ALookupOpensOnTheRowItsCallerLeftInTheBuffer) {
  for (int i = 8; i <= 20; ++i) factor(code(i), "Factor " + std::to_string(i), i);
  struct Case {
    const char* left;     // the code the caller leaves in the buffer
    const char* opened;   // the row selected when the lookup opens
    const char* buffers;  // what the caller finds after a double click on it
  };
  const Case cases[] = {{"F14", "F14", "buffers F14  "},
                        {"F145", "F15", "buffers F15  "},
                        {"", "F01", "buffers F01 P1 A"}};
  // The buffer is set inside the procedure and not in the test body, because buffers belong to the
  // thread that uses them. "F145" is not stored and sorts between F14 and F15, so the lookup opens
  // on F15. F14 and F15 have no questions, which leaves the last two codes empty and the line
  // ending in two blanks.
  for (const auto& c : cases) {
    std::string left = c.left;
    d.start(
        [this, left] {
          platform::db::buffer(suite::table("FTE")).set("CNSFTE", left);
          platform::GlobalRequest() = platform::kSelectRecord;
          classestest::BrwFactores(calls);
          classestest::log_buffers(calls);
        },
        "lookup");
    // Copied before the double click, since that closes the window and its controls go with it.
    const int selected = d.control("?BROWSE:1").list.selected;
    EXPECT_EQ(column("?BROWSE:1", 0)[static_cast<size_t>(selected)], c.opened) << c.left;
    d.activate("?BROWSE:1", selected);  // a double click chooses in select mode
    EXPECT_EQ(calls.log.lines().back(), c.buffers) << c.left;
  }
}

TEST_F(BrowseTest, AListOpenedToViewCallsNoForm) {
  start_list(platform::kViewRecord);
  // Takes buttons from all three lists; the double click and "?Buscar" below cover the other two
  // ways to reach a procedure.
  for (const char* b : {"?Insert", "?Change", "?Delete", "?Insert:2", "?Change:3"}) d.press(b);
  d.activate("?BROWSE:1", 0);
  d.press("?Buscar");
  EXPECT_EQ(d.window().title, "Factores de Evaluacion");
  // The message is built only when the expectation fails, so front() is not called on an empty
  // log.
  EXPECT_TRUE(calls.log.lines().empty()) << calls.log.lines().front();
  d.close();
  EXPECT_EQ(response, platform::kRequestCancelled);
}

// A list whose rows pass a filter and a range with values bound when the list is read.
struct FilteredList {
  // Both members are read through `this` each time a list is read, so the object must outlive Run
  // and a test can change them while the window is open.
  std::string company = "01";
  std::string factor = "F01";
  void run() {
    ui::Window w{.title = "Filtrados"};
    w.add(classestest::list("?BROWSE:1", "",
                            {{.heading = "Factor", .field = "FTE:CNSFTE", .width = 20}}));
    w.add(classestest::list("?LIST", "", {{.heading = "Pregunta", .field = "FTEG:CNSFTEG"}}));
    w.add(classestest::button("?Refresh", "&Refrescar"));
    struct Window final : platform::WindowManager {
      using WindowManager::WindowManager;
      platform::Level TakeAccepted(ui::Event& e) override {
        if (e.kind == ui::EventKind::kPress && e.control == "?Refresh") {
          // Makes both lists read again, which calls the value functions below once more. Without
          // it the new company and factor would not show.
          for (const auto& l : lists()) l->reset_to_top();
          return platform::Level::kNotify;
        }
        // Everything else goes to the base class, which keeps the normal handling of the window's
        // other events.
        return WindowManager::TakeAccepted(e);
      }
    } window("Prueba:Filtrados", std::move(w));
    // A row has to pass both filters. The weight limit includes 20, so F02 stays and F01 with 10
    // drops out.
    window.add_list("?BROWSE:1", suite::table("FTE"))
        .filter("CDGCIA", platform::Compare::kEqual, [this] { return platform::Value(company); })
        .filter("PONDERADOR", platform::Compare::kGreaterOrEqual,
                [] { return platform::Value(20.0); });
    // The range takes its value from the member and not from a parent list, so the selection in
    // "?BROWSE:1" has no effect on these questions.
    window.add_list("?LIST", suite::table("FTEG")).range("CNSFTE", [this] {
      return platform::Value(factor);
    });
    window.Run();
  }
};

TEST_F(BrowseTest, FiltersAndRangesTakeTheirValuesWhenTheListIsRead) {
  // G01 passes the weight and fails the company until that changes; G02 fails the weight under
  // either company, so it is absent from both reads.
  factor("G01", "Otra compania", 50, "02");
  factor("G02", "Otra compania, poco peso", 5, "02");
  FilteredList list;
  d.start([&] { list.run(); });
  EXPECT_EQ(column("?BROWSE:1", 0), (std::vector<std::string>{"F02", "F03", "F04", "F05", "F06"}));
  EXPECT_EQ(column("?LIST", 0), (std::vector<std::string>{"P1", "P2"}));
  // The test is the procedure's own code here: its thread waits for the user meanwhile.
  list.company = "02";
  list.factor = "F02";
  d.press("?Refresh");
  EXPECT_EQ(column("?BROWSE:1", 0), (std::vector<std::string>{"G01"}));
  EXPECT_EQ(column("?LIST", 0), (std::vector<std::string>{"P1"}));
}

}  // namespace
