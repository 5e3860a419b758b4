/*
 * Turns the TABLE:COLUMN text of a declaration into an upper-cased reference, finds its column in
 * a table, and tells from a control's kind or a column's type how a field is edited or shown by
 * default.
 */
#include "platform/classes/fields.h"

#include <stdexcept>

#include "platform/text/text.h"

namespace platform {

std::optional<FieldRef> FieldRef::parse(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size()) return {};
  // A second colon is refused, so "FTE:CNSFTE:Prompt" gives nothing, while "fte:cnsfte" gives
  // table "FTE" and column "CNSFTE".
  if (text.find(':', colon + 1) != std::string_view::npos) return {};
  return FieldRef{text::upper(std::string(text.substr(0, colon))),
                  text::upper(std::string(text.substr(colon + 1)))};
}

FieldRef FieldRef::of(std::string_view text) {
  if (auto f = parse(text)) return *f;
  throw std::logic_error("'" + std::string(text) + "' does not name a field as TABLE:COLUMN");
}

int FieldRef::index_in(const db::Table& t) const {
  // The table code is compared first, so a column of the same name in another table gives -1.
  return of_table(t) ? t.column_index(column) : -1;
}

bool is_data_control(ui::ControlKind k) {
  return k == ui::ControlKind::kEntry || k == ui::ControlKind::kText ||
         k == ui::ControlKind::kDropList || k == ui::ControlKind::kCheck ||
         k == ui::ControlKind::kSpin;
}

bool shows_field(ui::ControlKind k) { return is_data_control(k) || k == ui::ControlKind::kString; }

std::optional<text::Picture> default_picture(db::Type type) {
  if (type == db::Type::Date) return text::Picture::parse("@d6");
  if (type == db::Type::Time) return text::Picture::parse("@t4");
  return std::nullopt;
}

}  // namespace platform
