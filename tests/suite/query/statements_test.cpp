// Statement values: bound as they are, without trailing blanks.
#include "suite/query/statements.h"

#include <gtest/gtest.h>

namespace {

TEST(FNSQLFMT, ClipsTrailingBlanksAndChangesNothingElse) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"EV01   ", "EV01"}, {"  EV 01 ", "  EV 01"}, {"", ""},
      {"    ", ""},        {"O'Brien", "O'Brien"},  {"50%_x\\", "50%_x\\"},
      {"Núñez ", "Núñez"},
  };
  for (const auto& c : cases) EXPECT_EQ(suite::FNSQLFMT(c.in), c.out) << "[" << c.in << "]";
}

}  // namespace
