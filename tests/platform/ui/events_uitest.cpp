// Every event of the vocabulary reaches the procedure with the window already updated, and an
// event the window cannot take reaches no procedure.
#include <gtest/gtest.h>

#include "platform/ui/driver.h"
#include "platform/ui/keys.h"
#include "tests/platform/ui/ui_windows.h"

namespace {

namespace ui = platform::ui;
using uitest::Log;
using K = ui::ControlKind;

// Builds the one window that the tests share, with controls that take events and others that must
// refuse them because they are hidden, disabled, read-only or inside a blocked parent. Each call
// returns a fresh window, so a test starts from these values and not from what another left
// behind.
ui::Window every_kind() {
  ui::Window w{.title = "Eventos", .status_bar = "View Record"};
  w.add({.name = "?Code",
         .kind = K::kEntry,
         .picture = "@s5",
         .field = "TST:CODIGO",
         .required = true});
  w.add({.name = "?Notes", .kind = K::kText});
  // A choice pairs the text shown with the value stored: the control holds "C", not "Competencia".
  // Accepting takes the stored value too, which is why "F" passes and "Z" is refused.
  w.add({.name = "?Kind",
         .kind = K::kDropList,
         .value = "C",
         .choices = {{"Competencia", "C"}, {"Factor", "F"}}});
  w.add({.name = "?Active", .kind = K::kCheck, .text = "&Activo", .value = "0"});
  w.add({.name = "?Count", .kind = K::kSpin, .value = "1", .low = 0, .high = 10});
  w.add({.name = "?RO", .kind = K::kEntry, .value = "fijo", .read_only = true});
  w.add(uitest::button("?Post"));
  w.add({.name = "?Hidden", .kind = K::kButton, .hidden = true});
  w.add({.name = "?Off", .kind = K::kButton, .disabled = true});
  w.add({.name = "?Group", .kind = K::kGroup, .text = "Grupo", .disabled = true});
  // Carries no flag of its own; it must be refused as disabled purely because its group is.
  w.add({.name = "?InGroup", .kind = K::kButton, .parent = "?Group"});
  w.add({.name = "?Sheet", .kind = K::kSheet});
  w.add({.name = "?Tab:1", .kind = K::kTab, .text = "General", .parent = "?Sheet"});
  w.add({.name = "?Tab:2", .kind = K::kTab, .text = "Detalle", .parent = "?Sheet"});
  w.add({.name = "?InTab2", .kind = K::kEntry, .parent = "?Tab:2"});
  w.add({.name = "?Tab:3", .kind = K::kTab, .text = "Oculta", .parent = "?Sheet", .hidden = true});
  // Likewise hidden only through its tab, ?Tab:3. ?InTab2 is the counterpart on a tab that can be
  // chosen.
  w.add({.name = "?InHidden", .kind = K::kEntry, .parent = "?Tab:3"});
  ui::Control list{.name = "?BROWSE:1", .kind = K::kList};
  list.list.columns = {{.heading = "Factor", .field = "FTE:CNSFTE"},
                       {.heading = "Peso", .picture = "@n6.2", .field = "FTE:PESO"}};
  // Three rows and two columns make 2 the last valid row and 1 the last valid column; the refusal
  // table uses 3 and 2, one past each.
  list.list.rows = {
      {.cells = {{"F1"}, {"1.00"}}}, {.cells = {{"F2"}, {"2.50"}}}, {.cells = {{"F3"}, {"0.75"}}}};
  w.add(list);
  ui::Control tree{.name = "?Tree", .kind = K::kTree};
  tree.list.columns = {{.heading = "Formato"}};
  // Only the first row has children, so it can be expanded or contracted, while the same event on
  // row 1 is refused.
  tree.list.rows = {{.cells = {{"Competencias"}}, .level = 0, .children = true},
                    {.cells = {{"Liderazgo"}}, .level = 1}};
  w.add(tree);
  // Keys reach the procedure only if the window has asked for them: Alt F11 is delivered, Alt F12
  // is refused as not an alert key.
  w.add_alert(ui::kAltF11);
  return w;
}

// Logs every event until the window is closed; "?Post" posts a selection of its own.
void eventos(Log& log) {
  ui::OpenWindow open(every_kind());
  for (;;) {
    // By the time wait returns, the window has taken the event in, so log.add sees the new value
    // and not the old one.
    ui::Event e = open.wait();
    log.add(open.window(), e);
    // Returning ends the procedure and with it the thread that the driver started; no other event
    // leaves the loop.
    if (e.kind == ui::EventKind::kClose) return;
    if (e.kind == ui::EventKind::kPress && e.control == "?Post") {
      // Queues an event from inside the procedure. A later wait returns it like one from the user,
      // with the window updated in the same way.
      open.post(ui::Event::select_row("?BROWSE:1", 0));
    }
  }
}

// One step of the user and its two effects: the exact lines the procedure must log, and a reading
// of the window taken once the step is over.
struct Taken {
  const char* name;
  std::function<void(ui::Driver&)> act;
  std::vector<std::string> logged;
  std::function<std::string(const ui::Window&)> shown;  // what the window shows afterwards
  std::string expected_shown;
};

TEST(Events, EachKindReachesTheProcedureWithTheWindowUpdated) {
  platform::Session session;
  ui::Driver d(session);
  Log log;
  int stack = d.start([&] { eventos(log); }, "eventos");
  // Returns a function that reads the value later, because the table is built before any of its
  // actions has run.
  auto value = [](const char* name) {
    return [name](const ui::Window& w) { return w.at(name).value; };
  };
  auto selected = [](const ui::Window& w) {
    return std::to_string(w.at("?BROWSE:1").list.selected);
  };
  // The rows share one window and run in order, so state carries over. Activating row 1 leaves it
  // selected, and the Shift click and the scroll further down expect "1" to show that they do not
  // move the selection. A header click reaches the procedure as two events, a press and then a
  // release, with the same column and key. In the last row the posted event changes the selection
  // from 1 to 0. Moving or removing a row can therefore break later ones.
  const Taken cases[] = {
      {"accept an entry",
       [](ui::Driver& d) { d.type("?Code", "AB1"); },
       {"Eventos: accept ?Code 'AB1'"},
       value("?Code"),
       "AB1"},
      {"accept several lines",
       [](ui::Driver& d) { d.type("?Notes", "uno\ndos"); },
       {"Eventos: accept ?Notes 'uno\ndos'"},
       value("?Notes"),
       "uno\ndos"},
      {"accept a choice",
       [](ui::Driver& d) { d.type("?Kind", "F"); },
       {"Eventos: accept ?Kind 'F'"},
       value("?Kind"),
       "F"},
      {"press a check box",
       [](ui::Driver& d) { d.press("?Active"); },
       {"Eventos: press ?Active"},
       value("?Active"),
       "1"},
      {"accept a spin box",
       [](ui::Driver& d) { d.type("?Count", "7"); },
       {"Eventos: accept ?Count '7'"},
       value("?Count"),
       "7"},
      {"select a row",
       [](ui::Driver& d) { d.select("?BROWSE:1", 2); },
       {"Eventos: select_row ?BROWSE:1 row=2"},
       selected,
       "2"},
      {"activate a row",
       [](ui::Driver& d) { d.activate("?BROWSE:1", 1); },
       {"Eventos: activate_row ?BROWSE:1 row=1"},
       selected,
       "1"},
      {"Ctrl click on a header",
       [](ui::Driver& d) { d.click_header("?BROWSE:1", 1, ui::kCtrl); },
       {"Eventos: header_press ?BROWSE:1 column=1 key=513",
        "Eventos: header_release ?BROWSE:1 column=1 key=513"},
       [](const ui::Window& w) { return w.focus; },
       "?BROWSE:1"},
      {"Shift click on a header",
       [](ui::Driver& d) { d.click_header("?BROWSE:1", 0, ui::kShift); },
       {"Eventos: header_press ?BROWSE:1 column=0 key=257",
        "Eventos: header_release ?BROWSE:1 column=0 key=257"},
       selected,
       "1"},
      {"alert key with the focus on an entry",
       [](ui::Driver& d) { d.key(ui::kAltF11, "?Code"); },
       {"Eventos: alert_key ?Code key=1146"},
       [](const ui::Window& w) { return w.focus; },
       "?Code"},
      {"locate",
       [](ui::Driver& d) { d.locate("?BROWSE:1", "f2"); },
       {"Eventos: locate ?BROWSE:1 'f2'"},
       [](const ui::Window& w) { return w.at("?BROWSE:1").list.locator; },
       "f2"},
      {"scroll a page down",
       [](ui::Driver& d) { d.scroll("?BROWSE:1", ui::ScrollKind::kLines, 10); },
       {"Eventos: scroll ?BROWSE:1 lines 10"},
       selected,
       "1"},
      {"choose a tab",
       [](ui::Driver& d) { d.choose_tab("?Tab:2"); },
       {"Eventos: choose_tab ?Tab:2"},
       value("?Sheet"),
       "?Tab:2"},
      {"accept on a tab",
       [](ui::Driver& d) { d.type("?InTab2", "x"); },
       {"Eventos: accept ?InTab2 'x'"},
       value("?InTab2"),
       "x"},
      {"expand a tree row",
       [](ui::Driver& d) { d.expand("?Tree", 0); },
       {"Eventos: expand ?Tree row=0"},
       [](const ui::Window& w) { return w.focus; },
       "?Tree"},
      {"contract a tree row",
       [](ui::Driver& d) { d.contract("?Tree", 0); },
       {"Eventos: contract ?Tree row=0"},
       [](const ui::Window& w) { return w.focus; },
       "?Tree"},
      {"a posted event follows without the user",
       [](ui::Driver& d) { d.press("?Post"); },
       {"Eventos: press ?Post", "Eventos: select_row ?BROWSE:1 row=0"},
       selected,
       "0"},
  };
  for (const auto& c : cases) {
    // Remembering the length of the log isolates the lines of this action, so one that is missing
    // or extra is charged to the right case.
    size_t before = log.size();
    c.act(d);
    EXPECT_EQ(log.since(before), c.logged) << c.name;
    EXPECT_EQ(c.shown(d.window()), c.expected_shown) << c.name;
    // The action returns only after the procedure has handled everything, posted events included,
    // and waits again; otherwise the log could be read too early.
    EXPECT_FALSE(d.stack().working) << c.name;
  }
  d.close();
  EXPECT_EQ(log.lines().back(), "Eventos: close");
  // Closing the window ends the procedure, so its thread must be gone from the driver and from the
  // view as well.
  EXPECT_FALSE(d.running(stack));
  EXPECT_TRUE(d.view().stacks.empty());
}

// The reason is matched as a part of the refusal, so the table need not repeat its whole wording.
struct Refused {
  const char* name;
  ui::Event event;
  std::string reason;  // part of the refusal
};

TEST(Events, AnEventTheWindowCannotTakeReachesNoProcedure) {
  platform::Session session;
  ui::Driver d(session);
  Log log;
  d.start([&] { eventos(log); }, "eventos");
  // The events are built directly and go through send, which hands back the refusal as an Outcome;
  // the driver's own actions would throw. The last two rows answer a message box and a calendar
  // that are not open.
  const Refused cases[] = {
      {"hidden button", ui::Event::press("?Hidden"), "control ?Hidden is hidden"},
      {"disabled button", ui::Event::press("?Off"), "control ?Off is disabled"},
      {"button in a disabled group", ui::Event::press("?InGroup"), "control ?InGroup is disabled"},
      {"entry on a hidden tab", ui::Event::accept("?InHidden", "x"), "control ?InHidden is hidden"},
      {"hidden tab", ui::Event::choose_tab("?Tab:3"), "control ?Tab:3 is hidden"},
      {"read-only entry", ui::Event::accept("?RO", "x"), "control ?RO is read-only"},
      {"unknown control", ui::Event::accept("?Nope", "x"), "no control ?Nope in window 'Eventos'"},
      {"press on an entry", ui::Event::press("?Code"), "takes no press event"},
      {"tab that is not a tab", ui::Event::choose_tab("?Code"), "takes no choose_tab event"},
      {"row out of view", ui::Event::select_row("?BROWSE:1", 3), "row 3 is not in view"},
      {"negative row", ui::Event::activate_row("?BROWSE:1", -1), "row -1 is not in view"},
      {"row that does not fold", ui::Event::expand("?Tree", 1), "does not fold"},
      {"expand a plain list", ui::Event::expand("?BROWSE:1", 0), "takes no expand event"},
      {"column out of the list", ui::Event::header_click("?BROWSE:1", 2), "column 2 is not"},
      {"header click with Alt",
       {.kind = ui::EventKind::kHeaderClick,
        .control = "?BROWSE:1",
        .column = 0,
        .key = ui::kAlt + ui::kMouseLeft},
       "is not a header click"},
      {"key that is not an alert key", ui::Event::alert_key(ui::kAltF12),
       "key 1147 is not an alert key"},
      {"value that is not a choice", ui::Event::accept("?Kind", "Z"), "'Z' is not a choice"},
      {"check box value", ui::Event::accept("?Active", "S"), "is either '1' or '0'"},
      {"answer without a message box", ui::Event::answer(ui::kOk), "waits for no answer"},
      {"date without a calendar", ui::Event::date_picked(1000), "waits for no answer"},
  };
  // A copy taken before the refusals, used to show that the rejected "Z" left ?Kind as it was.
  ui::Window before = d.window();
  for (const auto& c : cases) {
    size_t logged = log.size();
    ui::Outcome o = d.send(c.event);
    EXPECT_EQ(o.state, ui::Outcome::State::kRefused) << c.name;
    EXPECT_NE(o.reason.find(c.reason), std::string::npos) << c.name << ": " << o.reason;
    // A refused event must stop before the procedure; a single extra log line means it got
    // through.
    EXPECT_EQ(log.size(), logged) << c.name << ": the procedure saw it";
  }
  EXPECT_EQ(d.window().at("?Kind").value, before.at("?Kind").value);
  // -1 stands for no selected row, so the refused rows 3 and -1 were not taken over or moved to
  // the nearest valid row.
  EXPECT_EQ(d.window().at("?BROWSE:1").list.selected, -1);

  // The driver's own actions fail the test with the refusal.
  try {
    d.press("?Hidden");
    // Reached only if press does not throw, which would otherwise let the test pass without having
    // checked anything.
    ADD_FAILURE() << "a refused press passed";
  } catch (const ui::DriverError& e) {
    EXPECT_STREQ(e.what(), "pressing ?Hidden: refused: control ?Hidden is hidden");
  }
  // Nothing is stuck: the window still takes what it can.
  d.type("?Code", "ok");
  EXPECT_EQ(log.lines().back(), "Eventos: accept ?Code 'ok'");
}

TEST(Events, ThreadsAndWindowsThatDoNotExistAreRefused) {
  platform::Session session;
  ui::Driver d(session);
  Log log;
  int stack = d.start([&] { eventos(log); }, "eventos");
  int window = d.window_id();
  struct Case {
    const char* name;
    ui::Event event;
    std::string reason;
  };
  // An event may name its thread, its window or both. The ids are made wrong by adding to real
  // ones; the last row pairs the real window with another thread, so the window exists but the
  // pair does not match.
  const Case cases[] = {
      {"no thread", {.kind = ui::EventKind::kClose, .stack = stack + 5}, "no thread"},
      {"no window", {.kind = ui::EventKind::kClose, .window = window + 5}, "no window"},
      {"window of another thread",
       {.kind = ui::EventKind::kClose, .stack = stack + 1, .window = window},
       "is not on thread"},
  };
  for (const auto& c : cases) {
    ui::Outcome o = d.send(c.event);
    EXPECT_EQ(o.state, ui::Outcome::State::kRefused) << c.name;
    EXPECT_NE(o.reason.find(c.reason), std::string::npos) << c.name << ": " << o.reason;
  }
  // Had one of the misaddressed closes got through, the procedure would have logged it and ended,
  // and the next send would find no window.
  EXPECT_EQ(log.size(), 0u);
  // Naming the window alone is enough.
  ui::Outcome o = d.send({.kind = ui::EventKind::kClose, .window = window});
  EXPECT_EQ(o.state, ui::Outcome::State::kWaiting);
  // Exactly one line: the close was delivered once, and nothing came from the refused attempts.
  EXPECT_EQ(log.lines(), std::vector<std::string>{"Eventos: close"});
}

}  // namespace
