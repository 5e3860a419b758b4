/*
 * Lets clicks on a list's column headings choose its order. attach records the headings and fields
 * and must come first, because the later steps read them from headers_. take_event follows press,
 * leave, enter and release in state_, and a release that still counts as a click edits sort_, a
 * list of column numbers from 1 whose sign gives the direction. build_and_apply turns sort_ into
 * marks on the headings and an order expression, which it passes to the list.
 */
#include "platform/classes/header_sorter.h"

#include <algorithm>
#include <cstdlib>

#include "platform/classes/browse.h"
#include "platform/classes/fields.h"
#include "platform/text/text.h"
#include "platform/ui/keys.h"
#include "platform/ui/window.h"

namespace platform {

HeaderSorter::HeaderSorter(BrowseClass& list) : list_(list) {}

void HeaderSorter::attach() {
  headers_.clear();
  for (auto& c : list_.list_control().list.columns) {
    headers_.push_back({c.heading, c.field});
    c.sorts = !c.field.empty() && sortable(c.field);
  }
  sort_.clear();
  primary_ = 0;
  clicked_ = 0;
  state_ = 0;
  attached_ = true;
}

void HeaderSorter::detach() {
  if (!attached_) return;
  // Restored before headers_ is emptied, since the original texts are kept there.
  restore_headers();
  for (auto& c : list_.list_control().list.columns) c.sorts = false;
  headers_.clear();
  sort_.clear();
  primary_ = 0;
  attached_ = false;
}

void HeaderSorter::restore_headers() {
  auto& columns = list_.list_control().list.columns;
  // Bounded by both lists, so a column count that changed since attach cannot index past either.
  for (size_t i = 0; i < columns.size() && i < headers_.size(); ++i) {
    columns[i].heading = headers_[i].text;
    columns[i].mark.clear();
  }
}

void HeaderSorter::clear() {
  restore_headers();
  primary_ = 0;
  sort_.clear();
}

void HeaderSorter::order_changed() {
  if (attached_) clear();
}

const HeaderSorter::Header* HeaderSorter::header(int column) const {
  if (column < 1 || column > static_cast<int>(headers_.size())) return nullptr;
  const Header& h = headers_[static_cast<size_t>(column - 1)];
  // Null also stands for a column that exists but cannot sort, so press and apply_click use this
  // as their test.
  if (h.field.empty() || !sortable(h.field)) return nullptr;
  return &h;
}

bool HeaderSorter::sortable(const std::string& field) const {
  if (text::clip(field).empty()) return false;
  if (!check_view) return true;
  const db::Table& t = list_.view().table();
  for (const auto& c : t.columns) {
    if (text::same_code(field, t.code + ":" + c.name)) return true;
  }
  return false;
}

std::string HeaderSorter::order_element(char sign, const std::string& field,
                                        const std::string& picture) const {
  std::string p = text::upper(picture) + "@S";
  // The character after "@" is the picture's type: "@n10.2" gives 'N' and stays unwrapped. An
  // empty picture becomes "@S" and gives 'S', so the column's own type decides below.
  char type = p.size() > 1 ? p[1] : 'S';
  bool wrap = upper_texts && type != 'N' && type != 'T' && type != 'D' && type != 'E';
  // Upper-casing applies to text only: a number sorted by its upper-cased text would sort as
  // text, and the server would refuse it.
  if (wrap) {
    const db::Table& t = list_.view().table();
    std::optional<FieldRef> f = FieldRef::parse(field);
    // A field that does not parse, or is no column of the list's table, gives -1 and is left
    // unwrapped, since its type is unknown here.
    const int i = f ? f->index_in(t) : -1;
    wrap = i >= 0 && db::is_text_type(t.columns[static_cast<size_t>(i)].type);
  }
  return std::string(1, sign) + (wrap ? "UPPER(" + field + ")" : field);
}

bool HeaderSorter::take_event(const ui::Event& e) {
  if (!attached_ || !ui::same_name(e.control, list_.control())) return false;
  switch (e.kind) {
    case ui::EventKind::kHeaderPress:
      click_key_ = e.key;
      press(e.column);
      return true;
    case ui::EventKind::kHeaderLeave:
      // State 1 is pressed with the pointer on the heading, 2 is pressed but moved off, 0 is idle.
      // A release in state 2 changes no order.
      if (state_ == 1) state_ = 2;
      return true;
    case ui::EventKind::kHeaderEnter:
      if (state_ == 2) state_ = 1;
      return true;
    case ui::EventKind::kHeaderRelease:
      if (state_ == 1) apply_click();
      state_ = 0;
      return true;
    default:
      return false;
  }
}

void HeaderSorter::press(int column) {
  // The event counts columns from 0 and the sorter from 1.
  if (!header(column + 1)) return;
  clicked_ = column + 1;
  state_ = 1;
}

void HeaderSorter::apply_click() {
  const int c = clicked_;
  if (!header(c)) return;
  toggle_ = true;
  switch (click_key_) {
    case ui::kCtrlClick: {
      // With sort_ at {1, 3}, a click on column 3 gives {1, -3} and one on column 2 gives {1, 3,
      // 2}: a column keeps its rank when its direction turns.
      auto it = std::find_if(sort_.begin(), sort_.end(), [&](int s) { return std::abs(s) == c; });
      if (it == sort_.end()) {
        sort_.push_back(c);
      } else if (toggle_) {
        *it = -*it;
      }
      break;
    }
    case ui::kShiftClick:
      toggle_ = false;
      clear();
      list_.apply_order("");
      return;
    default:
      // A plain click replaces the whole list: a first click on column 2 gives {2}, the next gives
      // {-2}.
      if (std::abs(primary_) == c && toggle_) {
        primary_ = -primary_;
      } else {
        primary_ = c;
      }
      sort_ = {primary_};
      break;
  }
  build_and_apply();
  if (std::abs(primary_) != c) primary_ = c;
}

void HeaderSorter::build_and_apply() {
  auto& columns = list_.list_control().list.columns;
  const bool exists = clicked_ >= 1 && clicked_ <= static_cast<int>(columns.size());
  // A column of width 0 is not in view, so no order is built for it.
  if (!exists || columns[static_cast<size_t>(clicked_ - 1)].width == 0) {
    clicked_ = std::abs(primary_);
    toggle_ = false;
    return;
  }
  restore_headers();
  std::string expression;
  std::vector<std::string> elements;
  for (size_t n = 0; n < sort_.size(); ++n) {
    const int s = sort_[n];
    const size_t i = static_cast<size_t>(std::abs(s) - 1);
    const char sign = s < 0 ? '-' : '+';
    // A single descending column is marked "[-]"; as second of several it is marked "[-2]".
    columns[i].mark =
        std::string("[") + sign + (sort_.size() > 1 ? std::to_string(n + 1) : "") + "]";
    std::string element = order_element(sign, headers_[i].field, columns[i].picture);
    elements.push_back(text::upper(element));
    expression += (expression.empty() ? "" : ",") + element;
  }
  const db::Table& t = list_.view().table();
  // Key columns not chosen yet are added ascending, so that rows equal in the chosen columns still
  // fall in key order: "+FTE:NOMFTE" with key column CNSFTE becomes "+FTE:NOMFTE,+FTE:CNSFTE". An
  // element wrapped in UPPER does not count as present, so its plain column is added too.
  for (const auto& component : list_.current_key().columns) {
    const std::string label = t.code + ":" + component;
    const std::string up = text::upper(label);
    bool present = std::any_of(elements.begin(), elements.end(), [&](const std::string& e) {
      return e == "+" + up || e == "-" + up;
    });
    if (!present) expression += (expression.empty() ? "+" : ",+") + label;
  }
  list_.apply_order(expression);
  toggle_ = false;
}

}  // namespace platform
