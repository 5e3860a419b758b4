// A window's declaration is checked when the window opens: a bound field, list column or
// named control that does not exist ends the procedure there, with the name in the error,
// before the user sees anything.
#include <gmock/gmock.h>

#include "platform/classes/builders.h"
#include "tests/platform/classes/classes_fixture.h"

namespace {

namespace ui = platform::ui;
using classestest::WindowTest;
using platform::FormWindow;

const platform::db::Table& fte() { return suite::table("FTE"); }

// A factor form, spoiled by `spoil` before it runs.
void factor_form(const std::function<void(platform::FormManager&)>& spoil) {
  // The builder names its controls after the fields, such as "?FTE:CNSFTE", and lookup_button adds
  // "?CallLookup". The cases below depend on those names.
  platform::FormManager form(platform::ProcedureId{"Prueba:FrmFactor", "Registro de Factores"},
                             FormWindow()
                                 .entry("Factor :", "FTE:CNSFTE", "@s20")
                                 .entry("Descripción :", "FTE:DESCRIPCION", "@s60")
                                 .lookup_button(),
                             fte());
  // Comes after the form is complete and before Run, where the declaration is checked, so a case
  // changes one thing in an otherwise valid form.
  spoil(form);
  platform::GlobalResponse() = form.Run();
}

// A factor list, spoiled by `spoil` before it runs.
void factor_list(
    const std::function<void(platform::WindowManager&, platform::BrowseClass&)>& spoil) {
  ui::Window window;
  window.add(classestest::factor_list_control());
  // This entry becomes "?FTE:CNSFTE", which the order below names as its locator; without it the
  // unspoiled list would fail too.
  platform::add_entry(window, "Factor :", "FTE:CNSFTE", "@s20", "");
  window.add(platform::button("?Close", "&Salir"));
  platform::WindowManager w(platform::ProcedureId{"Prueba:BrwFactor", "Factores"},
                            std::move(window));
  auto& list = w.add_list("?BROWSE:1", fte());
  // The empty tab name means that this order does not depend on a tab, as the window has none.
  list.order({"FTELLAVE", "", "?FTE:CNSFTE"});
  spoil(w, list);
  platform::GlobalResponse() = w.Run();
}

// Each case builds a correct form or list, breaks one name in it and starts it. An exception from
// the procedure comes back out of d.start, so error_of can turn it into text for the test to
// search.
class DeclarationTest : public WindowTest {
 protected:
  void SetUp() override { factor("F01", "Liderazgo", 10); }
  // What starting the procedure threw; empty when its window opened.
  std::string error_of(std::function<void()> procedure) {
    try {
      d.start(std::move(procedure), "prueba");
    } catch (const std::exception& e) {
      return e.what();
    }
    // Reached only when the window opened. It has to be closed here, or the next case would start
    // with it still on the stack.
    d.close();
    return {};
  }
};

TEST_F(DeclarationTest, AnythingNamedThatDoesNotExistFailsWhenTheWindowOpens) {
  using Form = platform::FormManager;
  using List = platform::BrowseClass;
  using Window = platform::WindowManager;
  // The procedure is stored as a function because building and spoiling the window must happen on
  // the procedure's thread, when the driver starts it.
  struct Case {
    const char* mistake;
    std::function<void()> procedure;
    const char* named;  // what the error names; empty: the window opens
  };
  // Makes a lookup that is valid except for the name a case gets wrong. The selector does nothing,
  // since no case gets as far as calling it.
  auto lookup = [](std::string entry, std::string button, std::string key) {
    return platform::Lookup{.entry = std::move(entry),
                            .button = std::move(button),
                            .table = &suite::table("FTE"),
                            .key = std::move(key),
                            .selector = [] {}};
  };
  // The first two cases break nothing. They show that the basic form and list open, so the errors
  // of the others come from their own mistake.
  const Case cases[] = {
      {"none in the form", [] { factor_form([](Form&) {}); }, ""},
      {"none in the list", [] { factor_list([](Window&, List&) {}); }, ""},
      {"a misspelled field",
       [] {
         factor_form([](Form& f) { f.window().at("?FTE:DESCRIPCION").field = "FTE:DESCRIPCIN"; });
       },
       "FTE:DESCRIPCIN"},
      {"a field of a table the form does not bind",
       [] { factor_form([](Form& f) { f.window().at("?FTE:DESCRIPCION").field = "FTEG:PESO"; }); },
       "FTEG:PESO"},
      {"a field list entry", [] { factor_form([](Form& f) { f.fields = {"?FTE:CNSFTX"}; }); },
       "?FTE:CNSFTX"},
      {"a customisable control",
       [] { factor_form([](Form& f) {
              // "?OK" exists and comes first, so this case also shows that the check goes on past
              // a valid name.
              f.customisable = {"?OK", "?Aceptar"};
            }); }, "?Aceptar"},
      {"a pressed hook", [] { factor_form([](Form& f) { f.on_pressed("?Buscar", [] {}); }); },
       "?Buscar"},
      {"an accepted hook", [] { factor_form([](Form& f) { f.on_accepted("?FTE:PESO", [] {}); }); },
       "?FTE:PESO"},
      {"a new row's parent key",
       [] { factor_form([](Form& f) {
              // The column CNSFTE is valid; the mistake is the source field, whose table FTEG this
              // form does not bind.
              f.parent_keys = {{"CNSFTE", "FTEG:CNSFTE"}};
            }); },
       "FTEG:CNSFTE"},
      {"a lookup's entry",
       [&] { factor_form([&](Form& f) { f.add_lookup(lookup("?FTE:CODIGO", "", "FTELLAVE")); }); },
       "?FTE:CODIGO"},
      {"a lookup's button",
       [&] {
         // The entry is right and the form has a "?CallLookup", so only the suffix :2 is wrong.
         factor_form(
             [&](Form& f) { f.add_lookup(lookup("?FTE:CNSFTE", "?CallLookup:2", "FTELLAVE")); });
       },
       "?CallLookup:2"},
      {"a lookup's key",
       [&] {
         // Here both controls exist and the key is the only name the table does not know.
         factor_form(
             [&](Form& f) { f.add_lookup(lookup("?FTE:CNSFTE", "?CallLookup", "FTELLAVE9")); });
       },
       "FTELLAVE9"},
      {"a list column",
       [] {
         factor_list([](Window& w, List&) {
           w.window().at("?BROWSE:1").list.columns[1].field = "FTE:DESCRIPCIN";
         });
       },
       "FTE:DESCRIPCIN"},
      {"a locator's field",
       [] {
         // The control keeps its name, so the order still finds its locator; only the field behind
         // it is wrong.
         factor_list([](Window& w, List&) { w.window().at("?FTE:CNSFTE").field = "FTE:CNSFT"; });
       },
       "FTE:CNSFT"},
      {"a list's button",
       [] { factor_list([](Window&, List& l) { l.buttons("?Insert", "", "", [] {}); }); },
       "?Insert"},
      {"a list's tab",
       [] { factor_list([](Window&, List& l) {
              // FTELLAVE1 is a real key of the table, which leaves the missing tab as the only
              // mistake.
              l.order({"FTELLAVE1", "?Tab:2"});
            }); }, "?Tab:2"},
  };
  for (const auto& c : cases) {
    const std::string error = error_of(c.procedure);
    // Handled apart because every text contains the empty string: HasSubstr("") would pass even if
    // the correct window failed to open.
    if (*c.named == '\0') {
      EXPECT_EQ(error, "") << c.mistake;
    } else {
      EXPECT_THAT(error, ::testing::HasSubstr(c.named)) << c.mistake;
    }
    // Checked for both outcomes: after a failure no half-opened window may remain, and after a
    // success error_of has closed it.
    EXPECT_TRUE(d.view().stacks.empty()) << c.mistake << ": nothing stays open";
  }
}

}  // namespace
