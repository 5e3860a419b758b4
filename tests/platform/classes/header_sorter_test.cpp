// The header sorter's order elements and its sortable check.
#include "platform/classes/header_sorter.h"

#include <gtest/gtest.h>

#include "platform/classes/browse.h"
#include "platform/classes/window_manager.h"
#include "suite/dictionary/dictionary.h"

namespace {

// The sign stays in front and the field is wrapped in UPPER only when it is a text column shown as
// text, that is with a string picture or none. CNSFTEG is a text column, yet a date, time or @e
// picture leaves it bare.
TEST(HeaderSorter, OrderElementsUpperCaseTextColumnsOnly) {
  platform::WindowManager window("Prueba:Lista", {});
  platform::BrowseClass list(window, "?LIST", suite::table("FTEG"));
  platform::HeaderSorter sorter(list);
  struct Case {
    char sign;
    const char* field;
    const char* picture;
    const char* element;
  };
  const Case cases[] = {
      {'+', "FTEG:DESCRIPCION", "@s255", "+UPPER(FTEG:DESCRIPCION)"},
      {'-', "FTEG:CNSFTEG", "", "-UPPER(FTEG:CNSFTEG)"},
      {'+', "FTEG:PESO", "@n10.2", "+FTEG:PESO"},
      {'+', "FTEG:CNSFTEG", "@d6", "+FTEG:CNSFTEG"},
      {'+', "FTEG:CNSFTEG", "@t4", "+FTEG:CNSFTEG"},
      {'+', "FTEG:CNSFTEG", "@e12", "+FTEG:CNSFTEG"},
      // A number shown without a picture still sorts by value.
      {'+', "FTEG:PESO", "", "+FTEG:PESO"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sorter.order_element(c.sign, c.field, c.picture), c.element) << c.field << c.picture;
  }
  // With the switch off, the same description that was wrapped above comes back as a plain field.
  sorter.upper_texts = false;
  EXPECT_EQ(sorter.order_element('+', "FTEG:DESCRIPCION", "@s255"), "+FTEG:DESCRIPCION");
}

// A field must belong to the list's view, compared without regard to case.
TEST(HeaderSorter, OnlyFieldsOfTheDataViewAreSortable) {
  platform::WindowManager window("Prueba:Lista", {});
  platform::BrowseClass list(window, "?LIST", suite::table("FTEG"));
  platform::HeaderSorter sorter(list);
  EXPECT_TRUE(sorter.sortable("FTEG:PESO"));
  EXPECT_TRUE(sorter.sortable("fteg:peso")) << "names compare regardless of case";
  EXPECT_FALSE(sorter.sortable("FTE:CNSFTE")) << "a field of another table";
  EXPECT_FALSE(sorter.sortable("FTEG:NADA"));
  EXPECT_FALSE(sorter.sortable("  "));
  // Without the view check a field of another table is accepted, but a blank name is still
  // refused, since there is nothing to sort by.
  sorter.check_view = false;
  EXPECT_TRUE(sorter.sortable("FTE:CNSFTE"));
  EXPECT_FALSE(sorter.sortable(""));
}

}  // namespace
