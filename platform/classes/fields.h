#pragma once
// A bound field as window declarations name it ("FTE:CNSFTE"), parsed once where it is
// declared, and what the window classes share about the controls that show fields.
#include <optional>
#include <string>
#include <string_view>

#include "platform/db/schema.h"
#include "platform/text/picture.h"
#include "platform/ui/control.h"

namespace platform {

struct FieldRef {
  std::string table;   // the table code, upper-cased: "FTE"
  std::string column;  // the column name, upper-cased: "CNSFTE"

  // "TABLE:COLUMN" in either case; nothing for a text of another shape.
  static std::optional<FieldRef> parse(std::string_view text);
  // As parse, for a field a declaration names: throws std::logic_error naming the text.
  static FieldRef of(std::string_view text);

  std::string text() const { return table + ":" + column; }
  bool of_table(const db::Table& t) const { return table == t.code; }
  // The column's index in `t`; -1 when the field is not a column of `t`.
  int index_in(const db::Table& t) const;
};

// Controls that edit a bound field.
bool is_data_control(ui::ControlKind kind);
// Controls that show a bound field: the data controls and shown text.
bool shows_field(ui::ControlKind kind);

// The picture a control or list column without one reads and shows a value of the type by;
// nothing for types shown as stored.
std::optional<text::Picture> default_picture(db::Type type);

// The width of the control and table names handed to the framework's customisation.
inline constexpr size_t kListTextWidth = 41;

}  // namespace platform
