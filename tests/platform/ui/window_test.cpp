// The window model: declaring controls, finding them, what their holders make of them, and the
// texts the screen derives from the declarations.
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include "platform/ui/event.h"
#include "platform/ui/message_box.h"

namespace {

namespace ui = platform::ui;
using K = ui::ControlKind;

// The window model is tested on plain values, with no session or thread. Most of the window tests
// begin with a fresh sheet_window(), so that changes made in one do not reach another. Its
// controls form a chain of holders: ?Insert:2 is in ?Group, which is in ?Tab:2, which is on
// ?Sheet, while the entry is in ?Tab:1. Holders are added before what they hold, because add()
// refuses a parent it does not know.
ui::Window sheet_window() {
  ui::Window w{.title = "Registro de Factores"};
  w.add({.name = "?Sheet", .kind = K::kSheet});
  w.add({.name = "?Tab:1", .kind = K::kTab, .text = "&General", .parent = "?Sheet"});
  w.add({.name = "?Tab:2", .kind = K::kTab, .text = "&Preguntas", .parent = "?Sheet"});
  w.add({.name = "?FTE:CNSFTE", .kind = K::kEntry, .parent = "?Tab:1"});
  w.add({.name = "?Group", .kind = K::kGroup, .parent = "?Tab:2"});
  w.add({.name = "?Insert:2", .kind = K::kButton, .parent = "?Group"});
  return w;
}

TEST(Window, DeclarationsThatCannotStandAreRefused) {
  // The message is a part to be found in the exception's text, not the whole of it.
  struct Case {
    const char* name;
    ui::Control control;
    std::string message;
  };
  const Case cases[] = {
      {"twice, in another case", {.name = "?fte:cnsfte"}, "control ?fte:cnsfte declared twice"},
      {"no name", {.kind = K::kButton}, "a control without a name"},
      {"unknown holder", {.name = "?X", .parent = "?Nope"}, "held by ?Nope"},
      {"held by an entry", {.name = "?X", .parent = "?FTE:CNSFTE"}, "held by ?FTE:CNSFTE"},
      {"tab outside a sheet",
       {.name = "?Tab:9", .kind = K::kTab, .parent = "?Group"},
       "a tab belongs to a sheet"},
      {"entry on a sheet", {.name = "?X", .parent = "?Sheet"}, "a sheet holds only tabs"},
  };
  for (const auto& c : cases) {
    // Built anew for each case, so that a control accepted by mistake cannot change the outcome of
    // the next one.
    ui::Window w = sheet_window();
    try {
      w.add(c.control);
      ADD_FAILURE() << c.name;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.name << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find("'Registro de Factores'"), std::string::npos) << c.name;
    }
  }
}

TEST(Window, ControlsAreFoundByNameInEitherCaseAndKeepTheirPlace) {
  ui::Window w = sheet_window();
  ui::Control& entry = w.at("?FTE:CNSFTE");
  // Enough additions to make a growing array move its elements, which would leave the reference
  // taken above dangling.
  for (int i = 0; i < 100; ++i) w.add({.name = "?Extra" + std::to_string(i)});
  EXPECT_EQ(&w.at("?fte:cnsfte"), &entry) << "a reference to a control moved";
  EXPECT_EQ(w.find("?insert:2")->name, "?Insert:2");
  EXPECT_EQ(w.find("?Nope"), nullptr);
  EXPECT_THROW(w.at("?Nope"), std::out_of_range);
  // Nothing here sets this value; adding the first tab does, and adding ?Tab:2 leaves it alone.
  EXPECT_EQ(w.at("?Sheet").value, "?Tab:1") << "the first tab is the chosen one";
  // Only direct children are listed: ?Insert:2 is inside ?Group and does not appear.
  auto held = w.children("?Tab:2");
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0]->name, "?Group");
}

TEST(Window, AHolderHidesOrDisablesWhatItHolds) {
  ui::Window w = sheet_window();
  const ui::Control& button = w.at("?Insert:2");
  // ?Tab:1 is the chosen tab, yet a button in ?Tab:2 counts as shown: shown() does not look at
  // which tab is chosen.
  EXPECT_TRUE(w.shown(button));
  EXPECT_TRUE(w.enabled(button));
  // The button's own flags stay untouched; the answer comes from its holders, here two levels up.
  // Hiding does not disable, and disabling does not hide.
  w.at("?Tab:2").hidden = true;
  EXPECT_FALSE(w.shown(button));
  EXPECT_TRUE(w.enabled(button));
  w.at("?Tab:2").hidden = false;
  w.at("?Group").disabled = true;
  EXPECT_TRUE(w.shown(button));
  EXPECT_FALSE(w.enabled(button));
  EXPECT_TRUE(w.enabled(w.at("?FTE:CNSFTE")));
}

TEST(Window, AlertKeysAreASet) {
  ui::Window w;
  w.add_alert(1146);
  // The repeated key is not stored again, so a single remove_alert() is enough to take it out.
  w.add_alert(1146);
  w.add_alert(1147);
  EXPECT_EQ(w.alert_keys, (std::vector<int>{1146, 1147}));
  w.remove_alert(1146);
  EXPECT_FALSE(w.alert(1146));
  EXPECT_TRUE(w.alert(1147));
}

TEST(ControlTexts, MnemonicsAndPlainTexts) {
  struct Case {
    const char* text;
    char mnemonic;
    const char* plain;
  };
  // A doubled ampersand stands for a literal one and marks nothing, so "R&&D &Datos" gives 'D'
  // from "Datos" and reads "R&D Datos". The mnemonic is given in upper case, 0 means there is
  // none, and a lone ampersand at the end is dropped.
  const Case cases[] = {
      {"&Aceptar", 'A', "Aceptar"},  {"Ca&ncelar", 'N', "Cancelar"},
      {"Sin marca", 0, "Sin marca"}, {"R&&D &Datos", 'D', "R&D Datos"},
      {"Final&", 0, "Final"},        {"&&", 0, "&"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ui::mnemonic(c.text), c.mnemonic) << c.text;
    EXPECT_EQ(ui::plain_text(c.text), c.plain) << c.text;
  }
}

TEST(ControlTexts, AHeaderShowsItsSortMarkAfterTheClippedHeading) {
  ui::Column c{.heading = "Factor   "};
  EXPECT_EQ(c.header(), "Factor   ") << "without a mark the heading stays as designed";
  // The mark follows the heading with its trailing blanks removed, so "Factor   " and "[+]" make
  // "Factor[+]".
  c.mark = "[+]";
  EXPECT_EQ(c.header(), "Factor[+]");
  c.mark = "[-2]";
  EXPECT_EQ(c.header(), "Factor[-2]");
}

TEST(MessageBoxModel, LinesKeepTheirBlanks) {
  // Each bar ends a line, so two bars make three lines, with the blanks around them kept. By the
  // same rule "|" alone gives two empty lines, and a box without text still gives one.
  ui::MessageBox box{.text = "Define Seguridad en Qxev| para el Procedimiento :| ? "};
  EXPECT_EQ(box.lines(), (std::vector<std::string>{"Define Seguridad en Qxev",
                                                   " para el Procedimiento :", " ? "}));
  EXPECT_EQ(ui::MessageBox{.text = "|"}.lines(), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(ui::MessageBox{}.lines(), std::vector<std::string>{""});
}

TEST(ApplyEvent, AnEventThatNoLongerFitsChangesNothing) {
  ui::Window w;
  ui::Control list{.name = "?List", .kind = K::kList};
  list.list.rows.resize(2);
  w.add(list);
  w.add({.name = "?Check", .kind = K::kCheck, .value = "1"});
  // The list has rows 0 and 1, so row 5 is ignored and the selection stays at -1, meaning none.
  ui::apply(w, ui::Event::select_row("?List", 5));
  EXPECT_EQ(w.at("?List").list.selected, -1);
  // An unknown control raises no error and does not take the focus.
  ui::apply(w, ui::Event::select_row("?Nope", 0));
  EXPECT_EQ(w.focus, "");
  // An event that does fit is applied: each press turns the check over, from "1" to "0" and back.
  ui::apply(w, ui::Event::press("?Check"));
  EXPECT_EQ(w.at("?Check").value, "0");
  ui::apply(w, ui::Event::press("?Check"));
  EXPECT_EQ(w.at("?Check").value, "1");
}

}  // namespace
