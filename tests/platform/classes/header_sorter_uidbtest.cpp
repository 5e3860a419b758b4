// Sortable list headers through the driver: plain, Ctrl and Shift clicks, the marks they leave
// on the headers, case-blind text columns, computed columns, the click that leaves and comes
// back into its header, ties broken by the list's key and the reset when the order changes.
#include "tests/platform/classes/classes_fixture.h"

namespace {

namespace ui = platform::ui;
using classestest::WindowTest;

// The rows are chosen so that a wrong comparison gives a different order. As text the weights
// would run 10, 100, 9, and a case-sensitive sort would put Delta before beta. P1 and P4 share the
// weight 10, and each company has two factors, so ties occur in both lists.
class HeaderSortTest : public WindowTest {
 protected:
  void SetUp() override {
    factor("F01", "Liderazgo", 10, "02");
    factor("F02", "Comunicacion", 20, "01");
    factor("F03", "Adaptabilidad", 30, "02");
    factor("F04", "Iniciativa", 40, "01");
    question("F01", "P1", "beta", 10);
    question("F01", "P2", "Alfa", 9);
    question("F01", "P3", "gamma", 100);
    question("F01", "P4", "Delta", 10);
    // The list is opened last, so that it finds all the rows when it first reads.
    start_list();
  }

  // The headings are returned with their sort marks, such as "Peso[+1]", so one comparison covers
  // the column, its direction and its rank.
  std::vector<std::string> headers(const std::string& list) {
    std::vector<std::string> out;
    for (const auto& c : d.control(list).list.columns) out.push_back(c.header());
    return out;
  }
  std::vector<std::string> questions() { return column("?LIST", 0); }
  // Sends one step of a click on its own. Only the press names a column and a key; leave, enter
  // and release refer to the press that came before them.
  ui::Outcome header(ui::EventKind kind, int column = -1, int key = ui::kPlainClick) {
    ui::Event e{.kind = kind, .control = "?LIST"};
    if (kind == ui::EventKind::kHeaderPress) {
      e.column = column;
      e.key = key;
    }
    return d.send(e);
  }
};

TEST_F(HeaderSortTest, APlainClickSortsByTheColumnAndASecondOneReversesIt) {
  EXPECT_EQ(questions(), (std::vector<std::string>{"P1", "P2", "P3", "P4"}));
  d.click_header("?LIST", 1);
  EXPECT_EQ(headers("?LIST"),
            (std::vector<std::string>{"Pregunta", "Descripción[+]", "Peso", "Nivel"}));
  EXPECT_EQ(column("?LIST", 1), (std::vector<std::string>{"Alfa", "beta", "Delta", "gamma"}))
      << "text sorts without regard to case";
  d.click_header("?LIST", 1);
  EXPECT_EQ(headers("?LIST")[1], "Descripción[-]");
  EXPECT_EQ(column("?LIST", 1), (std::vector<std::string>{"gamma", "Delta", "beta", "Alfa"}));
  d.click_header("?LIST", 2);
  EXPECT_EQ(headers("?LIST"),
            (std::vector<std::string>{"Pregunta", "Descripción", "Peso[+]", "Nivel"}))
      << "another header replaces the sort";
  // Numbers by value (9 before 10 before 100); equal weights in the list's key order.
  EXPECT_EQ(questions(), (std::vector<std::string>{"P2", "P1", "P4", "P3"}));
}

TEST_F(HeaderSortTest, ACtrlClickAddsAColumnOrReversesOnlyThatOne) {
  // The first plain click makes the weight the leading column, and the Ctrl click adds the
  // description behind it. The rank numbers appear only once two columns take part.
  d.click_header("?LIST", 2);
  d.click_header("?LIST", 1, ui::kCtrl);
  EXPECT_EQ(headers("?LIST"),
            (std::vector<std::string>{"Pregunta", "Descripción[+2]", "Peso[+1]", "Nivel"}));
  // The 9 of P2 comes first and the 100 of P3 last. Between them the two weights of 10 are ordered
  // by text, beta (P1) before Delta (P4).
  EXPECT_EQ(questions(), (std::vector<std::string>{"P2", "P1", "P4", "P3"}));
  d.click_header("?LIST", 1, ui::kCtrl);
  EXPECT_EQ(headers("?LIST"),
            (std::vector<std::string>{"Pregunta", "Descripción[-2]", "Peso[+1]", "Nivel"}));
  EXPECT_EQ(questions(), (std::vector<std::string>{"P2", "P4", "P1", "P3"}))
      << "Delta before beta within the weight of 10";
}

TEST_F(HeaderSortTest, AShiftClickReturnsToTheListsOwnOrder) {
  d.click_header("?LIST", 2);
  d.click_header("?LIST", 1, ui::kCtrl);
  // The Shift click lands on one header but clears both columns, not just the one under it.
  d.click_header("?LIST", 2, ui::kShift);
  EXPECT_EQ(headers("?LIST"),
            (std::vector<std::string>{"Pregunta", "Descripción", "Peso", "Nivel"}));
  EXPECT_EQ(questions(), (std::vector<std::string>{"P1", "P2", "P3", "P4"}));
  d.click_header("?LIST", 1);
  EXPECT_EQ(headers("?LIST")[1], "Descripción[+]") << "and a new sort starts afresh";
}

TEST_F(HeaderSortTest, AComputedColumnCannotBeSorted) {
  // The window says which headers sort, for the screen to show it: none of a list without a
  // sorter.
  auto sorting = [&](const std::string& list) {
    std::vector<bool> out;
    for (const auto& c : d.control(list).list.columns) out.push_back(c.sorts);
    return out;
  };
  EXPECT_EQ(sorting("?LIST"), (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(sorting("?LIST:2"), (std::vector<bool>(d.control("?LIST:2").list.columns.size(), false)));
  // A sort is set first so that the click on the computed column has something to disturb: it must
  // neither add a mark nor drop the existing one.
  d.click_header("?LIST", 1);
  d.click_header("?LIST", 3);
  EXPECT_EQ(headers("?LIST"),
            (std::vector<std::string>{"Pregunta", "Descripción[+]", "Peso", "Nivel"}));
  EXPECT_EQ(column("?LIST", 1), (std::vector<std::string>{"Alfa", "beta", "Delta", "gamma"}));
}

TEST_F(HeaderSortTest, AClickCountsOnlyWhenReleasedInsideItsHeader) {
  // The press alone leaves the list unsorted and waiting. The sort happens at the release, and
  // only if the pointer is then inside the header.
  ASSERT_EQ(header(ui::EventKind::kHeaderPress, 1).state, ui::Outcome::State::kWaiting);
  header(ui::EventKind::kHeaderLeave);
  header(ui::EventKind::kHeaderRelease);
  EXPECT_EQ(headers("?LIST")[1], "Descripción") << "released outside: no sort";
  EXPECT_EQ(questions(), (std::vector<std::string>{"P1", "P2", "P3", "P4"}));

  header(ui::EventKind::kHeaderPress, 1);
  header(ui::EventKind::kHeaderLeave);
  header(ui::EventKind::kHeaderEnter);
  header(ui::EventKind::kHeaderRelease);
  EXPECT_EQ(headers("?LIST")[1], "Descripción[+]") << "back inside before the release: sorted";
  EXPECT_EQ(column("?LIST", 1), (std::vector<std::string>{"Alfa", "beta", "Delta", "gamma"}));
}

TEST_F(HeaderSortTest, TiesFollowTheKeyOfTheListsOrderAndAnOrderChangeClearsTheSort) {
  // Company 01 holds F02 and F04, company 02 holds F01 and F03, so the order within each pair
  // shows which key breaks the tie.
  d.click_header("?BROWSE:1", 3);  // Compañía
  EXPECT_EQ(column("?BROWSE:1", 0), (std::vector<std::string>{"F02", "F04", "F01", "F03"}))
      << "within a company by code, the key of the first tab";
  d.choose_tab("?Tab:2");
  EXPECT_EQ(headers("?BROWSE:1"),
            (std::vector<std::string>{"Factor", "Descripción", "Ponderador", "Compañía"}));
  EXPECT_EQ(column("?BROWSE:1", 1),
            (std::vector<std::string>{"Adaptabilidad", "Comunicacion", "Iniciativa", "Liderazgo"}));
  // The same header is clicked under the second tab. In company 02 Adaptabilidad (F03) now comes
  // before Liderazgo (F01), the reverse of the order by code.
  d.click_header("?BROWSE:1", 3);
  EXPECT_EQ(headers("?BROWSE:1")[3], "Compañía[+]");
  EXPECT_EQ(column("?BROWSE:1", 0), (std::vector<std::string>{"F02", "F04", "F03", "F01"}))
      << "within a company by description, the key of the second tab";
}

TEST_F(HeaderSortTest, TheSortIsKeptOnlyByTheWindowThatMadeIt) {
  d.click_header("?LIST", 1);
  // Closing and reopening gives a new window over the same rows, so a sort that survived would
  // show both in the mark and in the row order.
  d.close();
  start_list();
  EXPECT_EQ(headers("?LIST")[1], "Descripción");
  EXPECT_EQ(questions(), (std::vector<std::string>{"P1", "P2", "P3", "P4"}));
}

}  // namespace
