#pragma once
// The items of a template (PLX) as the additional-data form asks for them: which control each
// becomes, where its value is stored in HEVX, and how a value typed or chosen for it is read
// and checked. Data types, kinds and default markers are compared as stored, case included,
// without trailing blanks.
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/picture.h"

namespace qxev::scoring {

// Where an item's value goes: HEVX:TEXTO, HEVX:VALOR (a long or a real), HEVX:FECHA, or the
// form's memo text into HEVX:MEMOS. A data type none of the five is kept as text.
enum class ItemType { kText, kLong, kReal, kDate, kMemo };

// The control an item gets beside its value entry.
enum class ItemButton { kNone, kCalendar, kCode, kDocument };

// Longest text stored for an item, and longest memo text.
inline constexpr int kItemTextWidth = 40;
inline constexpr int kMemoWidth = 12000;
// Longest document path the dialog puts into an entry (only kItemTextWidth are stored).
inline constexpr int kDocumentPathWidth = 80;
// Items with a control of their own; the rest of a longer template is not shown.
inline constexpr int kMostItems = 200;

struct TemplateItem {
  int number = 0;  // PLX:CNS_PLX
  std::string name{}, prompt{}, picture{}, type{}, kind{}, list{}, default_marker{}, default_text{},
      group{};

  ItemType data_type() const;
  bool memo() const { return data_type() == ItemType::kMemo; }
  bool listed() const { return kind == "En una Lista"; }
  bool required() const { return kind == "Requerido"; }
  bool autonumbered() const { return default_marker == "Autonumerado"; }
  // Dates are chosen with the calendar, autonumbers drawn: neither is typed.
  bool typed() const { return data_type() != ItemType::kDate && !autonumbered(); }
  ItemButton button() const;
  // The choices of a listed item, "Alta|Media|Baja" split at the bars, blanks trimmed.
  std::vector<std::string> choices() const;
  // The picture of its control: a date item's is @d6.; otherwise the item's own when it
  // suits the data type, or one that does.
  std::string control_picture() const;
  // What the user is shown it is called: its prompt, or its name when it has none.
  std::string label() const;
  // The text it starts with before a stored value is read: its default text when the
  // default marker is "Valor" (empty otherwise; autonumbers are drawn by the form).
  std::string initial_text() const;
};

// The items of template `code`, in item order.
std::vector<TemplateItem> read_template_items(const std::string& code);

// One item's value as the form keeps and stores it.
struct ItemValue {
  std::string text{};  // at most kItemTextWidth characters
  double number = 0;
  int date = 0;
};

// Reads what the item's control shows into `value`. Empty when it is good; otherwise a
// sentence for the user that names the item and says what is wrong (letters in a number, a
// date that does not exist, a text longer than the item takes, a choice not in its list).
// A document's path is cut to the stored width, as it is the dialog's to choose. Codes of a
// file group are checked by check_group_code, which reads the database.
std::string read_item_value(const TemplateItem& item, std::string_view shown, ItemValue& value);

// Empty when `code` is blank or one of the item's file group (WAD); otherwise the sentence.
std::string check_group_code(const TemplateItem& item, std::string_view code);

// The text shown in the item's control for a stored value.
std::string shown_value(const TemplateItem& item, const ItemValue& value);

// An autonumber: the year in four digits, then `number` in eight.
std::string autonumber_text(int year, long number);

}  // namespace qxev::scoring
