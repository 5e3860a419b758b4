/*
 * Checks the string helpers for UTF-8 text: clipping, counting, cutting, upper-casing, comparing
 * codes, writing plain numbers and finding control characters. The common rule is that widths and
 * positions count characters, while only offsets and sizes count bytes. Spanish letters appear
 * throughout because each takes two bytes, which exposes code that mixes the two measures.
 * Clipping recurs in other helpers: cut clips what it leaves and same_code ignores trailing
 * blanks.
 */
#include "platform/text/text.h"

#include <gtest/gtest.h>

#include <string>

namespace platform::text {
namespace {

TEST(Clip, DropsOnlyTrailingBlanks) {
  // The input is a std::string because one case holds NULs; a const char* would end at the first
  // of them.
  struct Case {
    std::string input, expected;
  };
  const Case cases[] = {
      {"abc  ", "abc"},
      {"  abc", "  abc"},
      {"a b ", "a b"},
      {"   ", ""},
      {"", ""},
      {"Compañía ", "Compañía"},
      {std::string("ab\0 \0", 5), "ab"},  // fixed-width buffers pad with NULs
  };
  for (const auto& c : cases) EXPECT_EQ(clip(c.input), c.expected) << '"' << c.input << '"';
}

TEST(Length, CountsCharactersNotBytes) {
  struct Case {
    const char* text;
    int expected;
  };
  const Case cases[] = {
      {"", 0}, {"abc", 3}, {"Compañía", 8}, {"áéíóúüñ", 7}, {"ÁÉÍÓÚÜÑ", 7}, {"año 2026", 8},
  };
  for (const auto& c : cases) EXPECT_EQ(length(c.text), c.expected) << c.text;
}

TEST(Cut, KeepsWholeMultibyteLetters) {
  struct Case {
    const char* text;
    int width;
    const char* expected;
  };
  // Cutting "Compañía" after six bytes would split the ñ, whose two bytes are the sixth and
  // seventh. A width of 0 or less sets no limit, so the text is clipped but not cut.
  const Case cases[] = {
      {"Compañía Limitada", 8, "Compañía"},
      {"Compañía", 7, "Compañí"},
      {"Compañía", 6, "Compañ"},
      {"Compañía", 5, "Compa"},
      {"Compañía", 20, "Compañía"},
      {"ñ", 1, "ñ"},
      {"ññññ", 2, "ññ"},
      {"abc def", 4, "abc"},  // what is left is clipped too
      {"abc   ", 10, "abc"},
      {"abc ", 0, "abc"},
      {"abc ", -1, "abc"},
      {"", 3, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cut(c.text, c.width), c.expected) << c.text << " to " << c.width;
}

TEST(Upper, UpperCasesSpanishLetters) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // In UTF-8 most of these capitals differ from their small letters by 0x20 in the second byte.
  // Applied to ÷ (C3 B7), that step would give × (C3 97), so the sign needs an exception.
  const Case cases[] = {
      {"compañía", "COMPAÑÍA"},
      {"áéíóúüñ", "ÁÉÍÓÚÜÑ"},
      {"ÁÉÍÓÚÜÑ", "ÁÉÍÓÚÜÑ"},
      {"àèìòùç", "ÀÈÌÒÙÇ"},
      {"peña 123 - xyz", "PEÑA 123 - XYZ"},
      {"÷", "÷"},  // the division sign sits among the lower-case letters but has no capital
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(upper(c.text), c.expected) << c.text;
}

TEST(SameCode, ComparesClippedAndUpperCased) {
  struct Case {
    const char* a;
    const char* b;
    bool expected;
  };
  // Leading blanks count and accents are not folded, so "peña" and "PENA" stay different codes. An
  // empty code equals a blank one.
  const Case cases[] = {
      {"abc", "ABC", true}, {"abc  ", "ABC", true}, {"peña", "PEÑA", true},  {"Año", "AÑO ", true},
      {"a", "b", false},    {" a", "a", false},     {"peña", "PENA", false}, {"", "  ", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(same_code(c.a, c.b), c.expected) << '"' << c.a << "\" vs \"" << c.b << '"';
}

TEST(PlainNumber, HasNoExponentNorTrailingZeros) {
  struct Case {
    double value;
    const char* expected;
  };
  // Default stream output would write 1e15 as 1e+15.
  const Case cases[] = {
      {0, "0"},           {12, "12"}, {0.5, "0.5"}, {-3.25, "-3.25"}, {1e15, "1000000000000000"},
      {1234.5, "1234.5"}, {-7, "-7"},
  };
  for (const auto& c : cases) EXPECT_EQ(plain_number(c.value), c.expected) << c.value;
}

TEST(RefusedCharacter, FindsTheFirstControlCharacterAndWhere) {
  // NUL is a findable character with code 0, so "none" has to be -1. Position counts characters
  // from 1 and offset counts bytes from 0: a NUL after ñ is at position 2, offset 2.
  struct Case {
    std::string text;
    bool line_breaks;
    long code;     // -1 for none
    int position;  // in characters
    size_t offset;
  };
  // Codes 0x80 to 0x9F are controls too and take two bytes in UTF-8, C2 80 to C2 9F; C2 A0 is just
  // past them. The literal "a\x01" "b\x02" is split because a hex escape takes in each hex digit
  // that follows, and b is one.
  const Case cases[] = {
      {"", false, -1, 0, 0},
      {"Compañía, 3.º «bien» €", false, -1, 0, 0},
      {"a\tb", false, -1, 0, 0},  // a tab is text
      {"uno\ndos", true, -1, 0, 0},
      {"uno\r\ndos", true, -1, 0, 0},
      {"uno\ndos", false, '\n', 4, 3},
      {"uno\rdos", false, '\r', 4, 3},
      {std::string("ñ\0", 3), true, 0, 2, 2},
      {"\x1f", true, 0x1f, 1, 0},
      {"ab\x7f", true, 0x7f, 3, 2},
      {"é\xC2\x80", true, 0x80, 2, 2},
      {"é\xC2\x9F", true, 0x9f, 2, 2},
      {"\xC2\xA0\xC2\xBF", true, -1, 0, 0},  // no-break space and ¿ are letters of text
      {"a\x01" "b\x02", true, 1, 2, 1},  // the first one
  };
  for (const auto& c : cases) {
    const BadCharacter b = refused_character(c.text, c.line_breaks);
    EXPECT_EQ(b.code, c.code) << '"' << c.text << '"';
    EXPECT_EQ(static_cast<bool>(b), c.code >= 0) << '"' << c.text << '"';
    // Without a find, position and offset carry no meaning to check.
    if (c.code < 0) continue;
    EXPECT_EQ(b.position, c.position) << '"' << c.text << '"';
    EXPECT_EQ(b.offset, c.offset) << '"' << c.text << '"';
    EXPECT_EQ(b.bytes, c.code >= 0x80 ? 2u : 1u) << '"' << c.text << '"';
  }
  EXPECT_EQ(character_name(0), "el carácter nulo (código 0)");
  EXPECT_EQ(character_name(10), "un salto de línea (código 10)");
  EXPECT_EQ(character_name(133), "un carácter de control (código 133)");
}

}  // namespace
}  // namespace platform::text
