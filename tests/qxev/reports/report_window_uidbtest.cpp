// The report's options window (WndRptHEV): the ranges and their checks, the date range shown
// only while it is ticked, the information list of the evaluation format with its marks, and
// the messages that stop a report that has nothing to print.
#include "platform/text/dates.h"
#include "suite/globals/globals.h"
#include "tests/qxev/preparation/preparation_fixture.h"

namespace {

using preparationtest::PreparationTest;
using preparationtest::V;
namespace ui = platform::ui;
namespace text = platform::text;

class ReportWindowTest : public PreparationTest {
 protected:
  // The default type "Ev" makes an evaluation format. A format of type "Co" is neither listed nor
  // counted when the window decides whether to show the list at once.
  void format(const std::string& code, const std::string& type = "Ev") {
    exec("INSERT INTO FMT (CNSFMT, DESCRIPCION, TP_FMT) VALUES (?, ?, ?)",
         {code, "Formato " + code, type});
  }
  void item(const std::string& format, const std::string& code, const std::string& description,
            int priority) {
    exec("INSERT INTO FMTM (CNSFMT, CNSFMTM, DESCRIPCION, PRIORIDAD) VALUES (?, ?, ?, ?)",
         {format, code, description, std::to_string(priority)});
  }
  void dated_header(const std::string& code, int start) {
    exec("INSERT INTO HEV (CNSHEV, DESCRIPCION, FIV) VALUES (?, ?, ?)",
         {code, "Evaluacion " + code, text::iso_date(start)});
  }
  void open() { start("WndRptHEV"); }
  // In ?LIST2 column 0 holds the mark ("0" or "1"), 1 the item's description, 2 its format and 3
  // its code.
  std::vector<std::string> column(const std::string& list, size_t c) {
    std::vector<std::string> out;
    for (const auto& row : d.rows(list)) out.push_back(row.at(c));
    return out;
  }
  // The message the last action showed, "caption|text|icon", answered.
  std::string told() {
    if (!d.message_box()) return "(no message)";
    const ui::MessageBox box = *d.message_box();
    d.answer(ui::kOk);
    return box.caption + "|" + box.text + "|" + std::string(ui::icon_name(box.icon));
  }
  bool shown(const std::string& name) { return d.window().shown(d.control(name)); }
};

TEST_F(ReportWindowTest, OneFormatListsItsItemsByPriorityUnmarked) {
  format("EVA");
  format("CON", "Co");  // a document of another type is not an evaluation format
  item("EVA", "B", "Compromisos", 2);
  // Item A is inserted second but has priority 1, so neither the order of insertion nor that of
  // the descriptions would give the expected list.
  item("EVA", "A", "Datos generales", 1);
  item("CON", "X", "Clausulas", 1);
  open();
  EXPECT_EQ(d.window().title, "Informe de Evaluaciones");
  EXPECT_TRUE(shown("?LIST2"));
  EXPECT_EQ(headers("?LIST2"), (V{"Procesar", "Informacion", "Formato", "Cns"}));
  EXPECT_EQ(column("?LIST2", 1), (V{"Datos generales", "Compromisos"}));
  EXPECT_EQ(column("?LIST2", 2), (V{"EVA", "EVA"}));
  EXPECT_EQ(column("?LIST2", 3), (V{"A", "B"}));
  EXPECT_EQ(column("?LIST2", 0), (V{"0", "0"}));
}

TEST_F(ReportWindowTest, MarksToggleOneByOneAndAllTogether) {
  format("EVA");
  for (int i = 1; i <= 3; ++i) item("EVA", std::to_string(i), "Item " + std::to_string(i), i);
  open();
  // Each activation flips one row: from 0,0,0 rows 0 and 2 give 1,0,1, inverting gives 0,1,0, and
  // flipping row 1 brings the list back to 0,0,0.
  d.activate("?LIST2", 0);
  d.activate("?LIST2", 2);
  EXPECT_EQ(column("?LIST2", 0), (V{"1", "0", "1"}));
  d.press("?Button6");  // Invertir
  EXPECT_EQ(column("?LIST2", 0), (V{"0", "1", "0"}));
  d.activate("?LIST2", 1);
  EXPECT_EQ(column("?LIST2", 0), (V{"0", "0", "0"}));
  // Inverting a list without marks sets all three, which leaves ?Button5 something to clear.
  d.press("?Button6");
  d.press("?Button5");  // DesMarcar
  EXPECT_EQ(column("?LIST2", 0), (V{"0", "0", "0"}));
}

TEST_F(ReportWindowTest, SeveralFormatsListTheFirstOnceAnEvaluationIsChosen) {
  // EVB goes in before EVA, so listing EVA's item shows that the first format is taken by code and
  // not by insertion.
  format("EVB");
  format("EVA");
  item("EVA", "A1", "De la primera", 1);
  item("EVB", "B1", "De la segunda", 1);
  dated_header("EV1", text::day_number(2026, 3, 1));
  open();
  // Two evaluation formats keep the list hidden until an evaluation is entered; with one format it
  // is there from the start.
  EXPECT_FALSE(shown("?LIST2"));
  d.type("?GLO:E_D", "EV1");
  EXPECT_TRUE(shown("?LIST2"));
  EXPECT_EQ(column("?LIST2", 1), (V{"De la primera"}));
  // Choosing the first evaluation again lists the items afresh, without their marks.
  d.activate("?LIST2", 0);
  d.type("?GLO:E_D", "EV1");
  EXPECT_EQ(column("?LIST2", 0), (V{"0"}));
}

TEST_F(ReportWindowTest, TheLastCodeFollowsTheFirstAndTheDatesTheEvaluations) {
  format("EVA");
  dated_header("EV1", text::day_number(2026, 3, 1));
  dated_header("EV3", text::day_number(2026, 9, 15));
  open();
  d.type("?GLO:E_D", "EV1");
  EXPECT_EQ(d.control("?GLO:E_H").value, "EV1");
  // Ticking the range fills both ends from the FIV of the chosen evaluations: EV1 to EV1 gives
  // 01.03.2026 twice. With the range ticked, entering EV3 as the last code moves the end to
  // 15.09.2026.
  d.press("?GLO:RANGFECHAS");
  EXPECT_EQ(d.control("?GLO:F_I").value, "01.03.2026");
  EXPECT_EQ(d.control("?GLO:F_F").value, "01.03.2026");
  d.type("?GLO:E_H", "EV3");
  EXPECT_EQ(d.control("?GLO:F_F").value, "15.09.2026");
  // A later first code moves a last code that lies below it.
  d.type("?GLO:E_D", "EV3");
  EXPECT_EQ(d.control("?GLO:E_H").value, "EV3");
}

TEST_F(ReportWindowTest, TheDatesShowOnlyWhileTheRangeIsTicked) {
  format("EVA");
  open();
  const V dates = {"?GLO:F_I", "?GLO:F_F", "?Button9", "?Button10", "?GLO:F_I:Prompt",
                   "?GLO:F_F:Prompt"};
  for (const auto& c : dates) EXPECT_FALSE(shown(c)) << c;
  d.press("?GLO:RANGFECHAS");
  for (const auto& c : dates) EXPECT_TRUE(shown(c)) << c;
  d.press("?GLO:RANGFECHAS");
  for (const auto& c : dates) EXPECT_FALSE(shown(c)) << c;
}

TEST_F(ReportWindowTest, CalendarsFillTheDatesAndKeepThemInOrder) {
  format("EVA");
  open();
  d.press("?GLO:RANGFECHAS");
  // ?Button10 fills the end and ?Button9 the start. Picking the end first, 1 February, lets the
  // later start of 20 May overtake it, which is the case that pulls the end forward.
  d.press("?Button10");
  ASSERT_TRUE(d.calendar());
  d.pick_date(text::day_number(2026, 2, 1));
  d.press("?Button9");
  ASSERT_TRUE(d.calendar());
  d.pick_date(text::day_number(2026, 5, 20));
  // An end before the start moves up to it.
  EXPECT_EQ(d.control("?GLO:F_I").value, "20.05.2026");
  EXPECT_EQ(d.control("?GLO:F_F").value, "20.05.2026");
  d.type("?GLO:F_F", "31.12.2026");
  EXPECT_EQ(d.control("?GLO:F_F").value, "31.12.2026");
  d.type("?GLO:F_F", "31.02.2026");  // no such day: refused, the date kept
  EXPECT_NE(told(), "(no message)");
  EXPECT_EQ(d.control("?GLO:F_F").value, "31.12.2026");
}

struct Stop {
  const char* name;
  const char* from;
  const char* to;  // " " clears the last code the first one filled in
  bool dates;
  const char* button;
  const char* expected;
};

class ReportWindowStops : public ReportWindowTest, public ::testing::WithParamInterface<Stop> {};

TEST_P(ReportWindowStops, NothingIsPrintedAndTheUserIsTold) {
  const Stop& s = GetParam();
  // Format, item and evaluation are all in place, so the message can only come from what the row
  // leaves out.
  format("EVA");
  item("EVA", "A", "Datos generales", 1);
  dated_header("EV1", text::day_number(2026, 3, 1));
  open();
  // The condition looks at the first character: "" skips the entry, while " " counts as text and
  // is typed, which clears the field.
  if (*s.from) d.type("?GLO:E_D", s.from);
  if (*s.to) d.type("?GLO:E_H", s.to);
  if (s.dates) {
    // Ticking must come first, because it fills the start from EV1 (01.03.2026); a start blanked
    // earlier would be filled again.
    d.press("?GLO:RANGFECHAS");
    d.type("?GLO:F_I", "");
  }
  d.press(s.button);
  EXPECT_EQ(told(), s.expected);
}

// ?Button7 is pressed with an incomplete range, ?Button3 with a complete range and no mark. The
// last argument names each test after its row; GoogleTest needs these names unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportWindowStops,
    ::testing::Values(
        Stop{"NoCodes", "", "", false, "?Button7", "Revise|Rangos No Indicados|question"},
        Stop{"NoLastCode", "EV1", " ", false, "?Button7", "Revise|Rangos No Indicados|question"},
        Stop{"DateRangeWithoutStart", "EV1", "EV1", true, "?Button7",
             "Revise|Rangos No Indicados|question"},
        Stop{"NothingMarked", "EV1", "EV1", false, "?Button3",
             "Revise|Informacion No Indicada|question"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReportWindowTest, AllWithNoItemsListedSaysSo) {
  format("EVA");  // a format without items
  dated_header("EV1", text::day_number(2026, 3, 1));
  open();
  d.type("?GLO:E_D", "EV1");
  // The range EV1 to EV1 is complete, so ?Button7 gets past the range check and stops at the empty
  // list.
  d.press("?Button7");
  EXPECT_EQ(told(), "Revise|Informacion No Indicada|question");
}

TEST_F(ReportWindowTest, WithoutAnyEvaluationFormatTheListIsEmpty) {
  format("CON", "Co");
  open();
  // Having no evaluation format is treated like having one, not like having several: the list
  // shows at once, only without rows.
  EXPECT_TRUE(shown("?LIST2"));
  EXPECT_TRUE(d.rows("?LIST2").empty());
  EXPECT_FALSE(d.message_box().has_value());
}

}  // namespace

namespace {

// The window is opened in the constructor, so each test starts on it, with EV1 closed and EV2 the
// one evaluation the selector can offer.
class ReportWindowLookups : public ReportWindowTest {
 protected:
  ReportWindowLookups() {
    format("EVA");
    dated_header("EV1", text::day_number(2026, 3, 1));
    dated_header("EV2", text::day_number(2026, 6, 1));
    exec("UPDATE HEV SET ESTADO = '1' WHERE CNSHEV = 'EV1'", {});  // closed: not offered
    open();
  }
};

TEST_F(ReportWindowLookups, AnUnknownCodeOpensTheOpenEvaluationsAndTakesTheChoice) {
  d.type("?GLO:E_D", "EVX");
  ASSERT_EQ(d.window().title, "Procesos de Evaluaciones Abiertas");
  EXPECT_EQ(column("?BROWSE:1", 0), (V{"EV2"}));
  d.press("?Select:2");
  EXPECT_EQ(d.window().title, "Informe de Evaluaciones");
  EXPECT_EQ(d.control("?GLO:E_D").value, "EV2");
  EXPECT_EQ(d.control("?GLO:E_H").value, "EV2");
}

TEST_F(ReportWindowLookups, ClosingTheSelectorLeavesTheFocusOnTheCode) {
  // EVX matches no evaluation, so the selector opens; closing it without a choice goes back to the
  // field that called it, ready for another code.
  d.type("?GLO:E_H", "EVX");
  ASSERT_EQ(d.window().title, "Procesos de Evaluaciones Abiertas");
  d.close();
  EXPECT_EQ(d.window().title, "Informe de Evaluaciones");
  EXPECT_EQ(d.window().focus, "?GLO:E_H");
}

TEST_F(ReportWindowLookups, TheButtonOpensTheSelectorOnTheLastCode) {
  d.press("?CallLookup:2");
  ASSERT_EQ(d.window().title, "Procesos de Evaluaciones Abiertas");
  d.press("?Select:2");
  EXPECT_EQ(d.control("?GLO:E_H").value, "EV2");
}

}  // namespace
