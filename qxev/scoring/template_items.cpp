/*
 * Turns the rows that define a template into items, and carries each item's value between the text
 * in its control and the form in which it is stored. The data type steers both directions: it
 * settles the control's picture, the way read_item_value reads a text and the way shown_value
 * writes one back. Checks answer with a sentence for the user, empty when the value passes. Codes
 * of a file group need a second call, to check_group_code, because read_item_value takes them as
 * plain text without looking them up.
 */
#include "qxev/scoring/template_items.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "platform/db/record.h"
#include "platform/db/table.h"
#include "platform/text/text.h"
#include "suite/dictionary/dictionary.h"

namespace qxev::scoring {

namespace {

namespace db = platform::db;
namespace text = platform::text;

constexpr const char* kDatePicture = "@d6.";
constexpr const char* kLongPicture = "@n12";
constexpr const char* kRealPicture = "@n15.4";

// Strips spaces at both ends, as clip takes off only the trailing ones. Typed values, list choices
// and codes all pass through here, so they compare equal whatever blanks surround them.
std::string trimmed(std::string_view s) {
  s = text::clip(s);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return std::string(s);
}

std::string quoted(std::string_view s) { return "«" + std::string(s) + "»"; }

std::string count_text(long n) { return text::plain_number(static_cast<double>(n)); }

}  // namespace

// The stored word must match exactly: "long" in lower case or a blank type falls through to text.
ItemType TemplateItem::data_type() const {
  if (type == "Long") return ItemType::kLong;
  if (type == "Real") return ItemType::kReal;
  if (type == "Fecha") return ItemType::kDate;
  if (type == "Memo") return ItemType::kMemo;
  return ItemType::kText;
}

ItemButton TemplateItem::button() const {
  if (kind == "Fecha") return ItemButton::kCalendar;
  if (kind == "En un Archivo") return ItemButton::kCode;
  if (kind == "Documento") return ItemButton::kDocument;
  return ItemButton::kNone;
}

// With "Alta| |Baja", "Alta" is kept, the blank piece between the bars is dropped, and "Baja",
// having no bar after it, ends the loop. An empty list gives no choices.
std::vector<std::string> TemplateItem::choices() const {
  std::vector<std::string> out;
  std::string_view rest = list;
  while (!rest.empty()) {
    const size_t bar = rest.find('|');
    std::string choice = trimmed(rest.substr(0, bar));
    if (!choice.empty()) out.push_back(std::move(choice));
    if (bar == std::string_view::npos) break;
    rest.remove_prefix(bar + 1);
  }
  return out;
}

std::string TemplateItem::control_picture() const {
  const ItemType t = data_type();
  if (t == ItemType::kDate) return kDatePicture;
  using Kind = text::Picture::Kind;
  // The item's own picture is used only if its kind suits the data type: a text picture on a long
  // item gives way to @n12. Dates have already returned.
  const Kind wanted = t == ItemType::kLong || t == ItemType::kReal ? Kind::kNumber : Kind::kText;
  try {
    if (!picture.empty() && text::Picture::parse(picture).kind == wanted) return picture;
  } catch (const std::invalid_argument&) {
    // A picture that cannot be read is replaced by the data type's.
  }
  if (t == ItemType::kLong) return kLongPicture;
  if (t == ItemType::kReal) return kRealPicture;
  return "@s" + count_text(button() == ItemButton::kDocument ? kDocumentPathWidth : kItemTextWidth);
}

std::string TemplateItem::label() const { return prompt.empty() ? name : prompt; }

std::string TemplateItem::initial_text() const {
  if (default_marker != "Valor") return {};
  return trimmed(default_text);
}

std::vector<TemplateItem> read_template_items(const std::string& code) {
  const db::Table& plx = suite::table("PLX");
  db::Record row(plx);
  row.set("POLITICA", text::clip(code));
  db::FileManager file(plx, row);
  db::Scan scan(file, "PLXLLAVE", 1);
  std::vector<TemplateItem> items;
  while (scan.next()) {
    auto t = [&](const char* column) { return std::string(text::clip(row.text(column))); };
    // The picture loses blanks at both ends, the other texts only trailing ones. Each is copied
    // into its own string, since the next step of the scan reuses the row.
    items.push_back({.number = static_cast<int>(row.integer("CNS_PLX")),
                     .name = t("NOMBRE"),
                     .prompt = t("ETIQUETA"),
                     .picture = trimmed(row.text("FORMATO")),
                     .type = t("TIPODATO"),
                     .kind = t("CLASE"),
                     .list = t("LISTAVALORES"),
                     .default_marker = t("DEFECTO"),
                     .default_text = t("VALORDEFECTO"),
                     .group = t("GRUPOWAD")});
  }
  return items;
}

// Writes only the member of `value` that the data type uses, and only after the checks have
// passed. On a refusal, and for a memo, `value` stays as it was.
std::string read_item_value(const TemplateItem& item, std::string_view shown, ItemValue& value) {
  const std::string typed = trimmed(shown);
  const std::string said = "Dato " + quoted(item.label()) + ": ";
  const ItemType t = item.data_type();
  if (t == ItemType::kMemo) {
    // Measured on the untrimmed text, so blanks at either end count towards the limit.
    if (text::length(shown) > kMemoWidth) {
      return said + "el texto admite a lo sumo " + count_text(kMemoWidth) + " caracteres y tiene " +
             count_text(text::length(shown)) + ".";
    }
    return {};
  }
  // An empty entry passes even for a listed item. A listed number that matches a choice still goes
  // on to be parsed below.
  if (item.listed() && !typed.empty()) {
    const std::vector<std::string> choices = item.choices();
    bool found = false;
    for (const auto& c : choices) found |= c == typed;
    if (!found) return said + quoted(typed) + " no es uno de los valores de su lista.";
  }
  if (t == ItemType::kText) {
    if (item.button() == ItemButton::kDocument) {
      value.text = text::cut(typed, kItemTextWidth);
      return {};
    }
    // A picture can narrow the limit but not widen it: width 20 allows 20 characters, width 60
    // still allows 40, the stored width.
    int width = kItemTextWidth;
    const text::Picture p = text::Picture::parse(item.control_picture());
    if (p.width > 0 && p.width < width) width = p.width;
    if (text::length(typed) > width) {
      return said + "admite a lo sumo " + count_text(width) + " caracteres y se escribieron " +
             count_text(text::length(typed)) + ".";
    }
    value.text = typed;
    return {};
  }
  const text::Picture p = text::Picture::parse(item.control_picture());
  const text::ParseResult r = text::parse_value(p, typed);
  if (!r.ok()) return said + r.error + ".";
  if (t == ItemType::kDate) {
    value.date = static_cast<int>(r.number);
    return {};
  }
  if (t == ItemType::kLong) {
    // A long keeps no decimals: read with room for them, a fraction is refused, not rounded.
    text::Picture wide = p;
    // Six decimals and their separator take seven more places. An entry of twelve and a half then
    // reads as 12.5, differs from its truncation 12, and is refused.
    wide.decimals = 6;
    wide.width += 7;
    const text::ParseResult exact = text::parse_value(wide, typed);
    if (exact.ok() && exact.number != std::trunc(exact.number)) {
      return said + "debe ser un número entero, no " + quoted(typed) + ".";
    }
  }
  value.number = r.number;
  return {};
}

std::string check_group_code(const TemplateItem& item, std::string_view code) {
  const std::string typed = trimmed(code);
  if (typed.empty()) return {};
  const db::Table& wad = suite::table("WAD");
  db::Record row(wad);
  row.set("GRUPO", std::string_view(item.group));
  row.set("CODIGO", std::string_view(typed));
  db::FileManager file(wad, row);
  // Both key columns are filled before the fetch, so a code that exists only in another group is
  // refused.
  if (file.fetch("WADLLAVE") == db::Outcome::Done) return {};
  return "Dato " + quoted(item.label()) + ": el código " + quoted(typed) +
         " no existe en el grupo " + quoted(item.group) + ".";
}

std::string shown_value(const TemplateItem& item, const ItemValue& value) {
  switch (item.data_type()) {
    case ItemType::kText:
      return value.text;
    case ItemType::kMemo:
      return {};
    case ItemType::kDate:
      return value.date == 0 ? std::string()
                             : text::format(text::Picture::parse(kDatePicture), value.date);
    case ItemType::kLong:
    case ItemType::kReal:
      break;
  }
  // A listed number is shown without its picture so that it can match its choice again: 5 written
  // with four decimals would not equal the choice "5" in read_item_value.
  if (item.listed()) return text::plain_number(value.number);
  return trimmed(text::format(text::Picture::parse(item.control_picture()), value.number));
}

std::string autonumber_text(int year, long number) {
  char out[32];
  // Year 2026 and number 57 give "202600000057". A number above 99999999 is not cut but lengthens
  // the text.
  std::snprintf(out, sizeof out, "%04d%08ld", year, number);
  return out;
}

}  // namespace qxev::scoring
