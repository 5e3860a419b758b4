// The JSON a web client reads (windows, lists, message boxes) and the events it writes.
#include "platform/ui/json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/text/dates.h"
#include "platform/ui/keys.h"

namespace {

namespace ui = platform::ui;
using nlohmann::json;
using K = ui::ControlKind;

// One view with two stacks in different states: the first waits at a message box over a window,
// the second is working, with progress and a calendar request. The numbers and texts set here are
// the ones the next test looks for.
ui::SessionView a_session() {
  ui::Window w{.title = "Factores de Evaluacion", .status_bar = "View Record"};
  w.add({.name = "?OK", .kind = K::kButton, .text = "&Aceptar", .default_button = true});
  // This control has no text on purpose of the later check that a mnemonic is left out when there
  // is no letter to take it from.
  w.add({.name = "?Kind", .kind = K::kDropList, .value = "C", .choices = {{"Competencia", "C"}}});
  ui::Control list{.name = "?BROWSE:1", .kind = K::kList, .required = true};
  list.list.columns = {
      {.heading = "Factor", .group = "Datos", .field = "FTE:CNSFTE", .mark = "[+]"},
      {.heading = "Marca", .icon = true}};
  // A cell is a text followed by an optional icon name, so the second column has empty text and
  // shows its state through the icon.
  list.list.rows = {{.cells = {{"F1"}, {"", "~check.ico"}}},
                    {.cells = {{"F2"}, {"", "~uncheck.ico"}}}};
  list.list.selected = 1;
  list.list.total = 2;
  list.list.first = 0;
  w.add(list);
  w.add_alert(ui::kAltF12);
  ui::SessionView v;
  v.version = 7;
  v.clipboard = "SELECT 1";
  ui::StackView s{.id = 1, .name = "BrwFTE"};
  s.windows.push_back({3, w});
  s.modal = ui::MessageBox{.caption = "Aviso",
                           .text = "Uno| dos",
                           .icon = ui::Icon::kQuestion,
                           .buttons = ui::kYes | ui::kCancel,
                           .default_button = ui::kCancel};
  v.stacks.push_back(s);
  ui::StackView busy{.id = 2, .name = "WinGenOHAV", .working = true};
  // The values after the first come out as percent, text, cancellable and cancelling. The first
  // has no member of its own in the JSON; the other stack, which sets no progress, gives null.
  busy.progress = {true, 30, "Generando", true, false};
  busy.modal = ui::CalendarRequest{platform::text::day_number(2024, 3, 15), "Fecha"};
  v.stacks.push_back(busy);
  return v;
}

TEST(Json, TheViewCarriesEveryStackWindowControlAndRequest) {
  json j = ui::json_of(a_session());
  EXPECT_EQ(j["version"], 7);
  // The working flag is set on the second stack only, and the view as a whole then reports busy.
  EXPECT_EQ(j["busy"], true);
  EXPECT_EQ(j["halted"], false);
  EXPECT_EQ(j["clipboard"], "SELECT 1");
  ASSERT_EQ(j["stacks"].size(), 2u);
  const json& s = j["stacks"][0];
  EXPECT_EQ(s["name"], "BrwFTE");
  EXPECT_TRUE(s["progress"].is_null());
  // The text travels twice, raw and split at the bar. The split trims nothing, so "Uno| dos" gives
  // "Uno" and " dos" with its leading space. The button mask becomes a list of names, so a client
  // needs no bit values.
  EXPECT_EQ(s["modal"], (json{{"kind", "message"},
                              {"caption", "Aviso"},
                              {"text", "Uno| dos"},
                              {"lines", {"Uno", " dos"}},
                              {"icon", "question"},
                              {"buttons", {"yes", "cancel"}},
                              {"default", "cancel"}}));
  const json& w = s["windows"][0];
  EXPECT_EQ(w["id"], 3);
  EXPECT_EQ(w["title"], "Factores de Evaluacion");
  EXPECT_EQ(w["status_bar"], "View Record");
  // The parentheses around the braces build an array of one number, the code of the alert key
  // added in a_session.
  EXPECT_EQ(w["alert_keys"], json({1147}));
  const json& ok = w["controls"][0];
  EXPECT_EQ(ok["kind"], "button");
  EXPECT_EQ(ok["text"], "&Aceptar");
  EXPECT_EQ(ok["default"], true);
  // The mnemonic is the letter after the ampersand, so "&Aceptar" gives "A"; the text itself keeps
  // its ampersand.
  EXPECT_EQ(ok["mnemonic"], "A");
  EXPECT_FALSE(w["controls"][1].contains("mnemonic"));
  EXPECT_EQ(ok["hidden"], false);
  // The brace depth matters: a list of pairs that start with a string becomes an object, and the
  // outer braces wrap it in an array of one choice.
  EXPECT_EQ(w["controls"][1]["choices"], (json{{{"text", "Competencia"}, {"value", "C"}}}));
  const json& list = w["controls"][2];
  EXPECT_EQ(list["kind"], "list");
  EXPECT_EQ(list["required"], true);
  // The header joins heading and mark, "Factor" and "[+]", into one string.
  EXPECT_EQ(list["list"]["columns"][0]["header"], "Factor[+]");
  EXPECT_EQ(list["list"]["columns"][0]["group"], "Datos");
  EXPECT_EQ(list["list"]["columns"][1]["icon"], true);
  EXPECT_EQ(list["list"]["rows"][0]["cells"][1]["icon"], "~check.ico");
  EXPECT_EQ(list["list"]["rows"][1]["cells"][1]["icon"], "~uncheck.ico");
  EXPECT_EQ(list["list"]["selected"], 1);
  EXPECT_EQ(list["list"]["total"], 2);
  EXPECT_FALSE(ok.contains("list")) << "only lists carry list data";

  const json& busy = j["stacks"][1];
  EXPECT_EQ(busy["working"], true);
  EXPECT_EQ(busy["progress"], (json{{"percent", 30},
                                    {"text", "Generando"},
                                    {"cancellable", true},
                                    {"cancelling", false}}));
  EXPECT_EQ(busy["modal"]["kind"], "calendar");
  // The request holds a day number, but the client gets day/month/year text: day_number(2024, 3,
  // 15) comes out as "15/03/2024".
  EXPECT_EQ(busy["modal"]["date"], "15/03/2024");
}

// A chart carries its bars as data, in order, and only a chart does.
TEST(Json, AChartCarriesItsBarsAndNothingElseDoes) {
  const ui::Control chart{.name = "?CHART",
                          .kind = K::kChart,
                          .text = "Por nivel",
                          .bars = {{"Bueno", 3}, {"Malo", 0.5}, {"Sin valorar", 2, true}}};
  const json j = ui::json_of(chart);
  EXPECT_EQ(j["kind"], "chart");
  EXPECT_EQ(j["text"], "Por nivel");
  // The library compares integers and floating numbers by value, so 3.0 here does not depend on
  // how the number is stored. The first two bars leave the last member out and read as not apart.
  EXPECT_EQ(j["bars"], (json{{{"label", "Bueno"}, {"value", 3.0}, {"apart", false}},
                             {{"label", "Malo"}, {"value", 0.5}, {"apart", false}},
                             {{"label", "Sin valorar"}, {"value", 2.0}, {"apart", true}}}));
  EXPECT_FALSE(j.contains("list"));
  // json::array() is needed for the comparison, since a default json is null and would not equal
  // an empty array.
  EXPECT_EQ(ui::json_of(ui::Control{.name = "?CHART", .kind = K::kChart})["bars"], json::array())
      << "a chart without bars still says it has none";
  EXPECT_FALSE(ui::json_of(ui::Control{.name = "?E", .kind = K::kEntry}).contains("bars"));
}

TEST(Json, EveryEventReadsBackAsItWasWritten) {
  // The samples include awkward values: accented text, row 0, a control name with a colon and a
  // number, and cancelled dialogs. The header-leave event is built member by member and is the one
  // that sets a stack and a window.
  const ui::Event events[] = {
      ui::Event::accept("?FTE:CNSFTE", "ÑANDÚ 1"),
      ui::Event::press("?Insert:2"),
      ui::Event::select_row("?BROWSE:1", 3),
      ui::Event::activate_row("?BROWSE:1", 0),
      ui::Event::choose_tab("?Tab:2"),
      ui::Event::header_click("?BROWSE:1", 2, ui::kShift),
      ui::Event::alert_key(ui::kDittoKey, "?FTE:DESCRIPCION"),
      ui::Event::locate("?BROWSE:1", "per"),
      ui::Event::scroll_list("?BROWSE:1", ui::ScrollKind::kPosition, 5000),
      ui::Event::expand("?Tree", 4),
      ui::Event::contract("?Tree", 4),
      {.kind = ui::EventKind::kHeaderLeave, .stack = 2, .window = 9, .control = "?BROWSE:1"},
      ui::Event::close(),
      ui::Event::answer(ui::kIgnore),
      ui::Event::date_picked(81000),
      ui::Event::date_cancelled(),
      ui::Event::file_chosen("informes/a.pdf"),
      ui::Event::file_cancelled(),
      ui::Event::cancel(),
  };
  for (const auto& e : events) {
    json j = ui::json_of(e);
    // Going through dump and parse tests the text a client would exchange, including its encoding,
    // and not just the object in memory.
    ui::Event back = ui::event_from_json(json::parse(j.dump()));
    // Comparing the JSON also covers row, stack and window, but it would miss a member that
    // json_of drops, since both sides would lack it. The field checks below catch that for the
    // members they name.
    EXPECT_EQ(ui::json_of(back), j) << j.dump();
    EXPECT_EQ(back.kind, e.kind) << j.dump();
    EXPECT_EQ(back.control, e.control) << j.dump();
    EXPECT_EQ(back.text, e.text) << j.dump();
    EXPECT_EQ(back.button, e.button) << j.dump();
    EXPECT_EQ(back.day, e.day) << j.dump();
    EXPECT_EQ(back.cancelled, e.cancelled) << j.dump();
  }
  ui::Event minimal =
      ui::event_from_json(json::parse(R"({"kind":"press","control":"?OK","stack":1})"));
  // A missing row reads as -1 and not 0, because 0 is a real row, as the activate_row sample above
  // shows.
  EXPECT_EQ(minimal.row, -1);
  EXPECT_EQ(minimal.window, 0);
}

TEST(Json, AMalformedEventIsRefusedNamingWhatIsWrong) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Values are refused, not converted: "2" is not read as a number, 1.5 is not cut to 1, and 1
  // does not pass for true. 99999999999 and its negative do not fit a 32-bit int, so they must be
  // refused before narrowing could turn them into some other row. A missing kind is reported as an
  // empty name.
  const Case cases[] = {
      {R"([1,2])", "an event is a JSON object"},
      {R"({})", "unknown event kind ''"},
      {R"({"kind":"explode"})", "unknown event kind 'explode'"},
      {R"({"kind":7})", "event member 'kind' has the wrong type"},
      {R"({"kind":"select_row","row":"2"})", "event member 'row' has the wrong type"},
      {R"({"kind":"select_row","row":1.5})", "event member 'row' has the wrong type"},
      {R"({"kind":"select_row","row":99999999999})", "event member 'row' has the wrong type"},
      {R"({"kind":"select_row","row":-99999999999})", "event member 'row' has the wrong type"},
      {R"({"kind":"answer","button":"maybe"})", "unknown button 'maybe'"},
      {R"({"kind":"scroll","scroll":"sideways"})", "unknown scroll 'sideways'"},
      {R"({"kind":"file_chosen","cancelled":1})", "event member 'cancelled' has the wrong type"},
  };
  for (const auto& c : cases) {
    try {
      // The texts are all valid JSON, so parsing succeeds and the refusal comes from
      // event_from_json. The library's own exceptions are not std::invalid_argument, so one
      // leaking out would escape the catch and fail the test.
      ui::event_from_json(json::parse(c.text));
      ADD_FAILURE() << c.text;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.message) << c.text;
    }
  }
}

}  // namespace
