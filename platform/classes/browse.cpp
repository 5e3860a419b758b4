#include "platform/classes/browse.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "platform/classes/fields.h"
#include "platform/classes/form.h"
#include "platform/classes/header_sorter.h"
#include "platform/classes/window_manager.h"
#include "platform/db/table.h"
#include "platform/session/request.h"
#include "platform/text/text.h"

namespace platform {

namespace {

int column_of(const db::Table& t, const std::string& column) {
  int i = t.column_index(column);
  if (i < 0) throw std::logic_error("table " + t.code + " has no column " + column);
  return i;
}

void set_value(db::Record& r, int column, const Value& v) {
  if (const std::string* s = std::get_if<std::string>(&v)) {
    r.set(column, std::string_view(*s));
  } else {
    r.set(column, std::get<double>(v));
  }
}

bool blank_record(const db::Record& r) {
  for (int i = 0; i < static_cast<int>(r.table().columns.size()); ++i) {
    if (r.is_text(i) ? !r.text(i).empty() : r.real(i) != 0) return false;
  }
  return true;
}

}  // namespace

BrowseClass::BrowseClass(WindowManager& window, std::string control, const db::Table& table)
    : window_(window), control_(std::move(control)), table_(table), view_(table) {}

BrowseClass::~BrowseClass() = default;

// ---- Declaration

BrowseClass& BrowseClass::order(SortOrder order) {
  table_.key(order.key);  // throws for a key the table does not have
  orders_.push_back(std::move(order));
  return *this;
}

BrowseClass& BrowseClass::range(const std::string& column, std::function<Value()> value) {
  ranges_.push_back({column_of(table_, column), std::move(value)});
  return *this;
}

BrowseClass& BrowseClass::follow(BrowseClass& parent) {
  for (const auto& r : table_.parents) {
    if (r.parent != parent.table().code) continue;
    parent_columns_.clear();
    for (size_t i = 0; i < r.child_columns.size(); ++i) {
      parent_columns_.emplace_back(column_of(table_, r.child_columns[i]),
                                   column_of(parent.table(), r.parent_columns[i]));
    }
    parent_ = &parent;
    parent.children_.push_back(this);
    return *this;
  }
  throw std::logic_error("table " + table_.code + " has no relation with " + parent.table().code);
}

BrowseClass& BrowseClass::filter(const std::string& column, Compare op,
                                 std::function<Value()> value, bool upper) {
  view_.add_filter(column_of(table_, column), op, std::move(value), upper);
  return *this;
}

BrowseClass& BrowseClass::compute(int column, std::function<ui::Cell(const db::Record&)> cell) {
  computed_.emplace_back(column, std::move(cell));
  return *this;
}

BrowseClass& BrowseClass::buttons(std::string insert, std::string change, std::string remove,
                                  std::function<void()> form) {
  insert_ = std::move(insert);
  change_ = std::move(change);
  delete_ = std::move(remove);
  call_ = window_.add_call(std::move(form));
  return *this;
}

BrowseClass& BrowseClass::select_button(std::string name) {
  select_ = std::move(name);
  return *this;
}

BrowseClass& BrowseClass::sortable_headers() {
  sortable_ = true;
  return *this;
}

// ---- State

const db::Key& BrowseClass::current_key() const {
  if (orders_.empty()) return table_.primary();
  return table_.key(orders_[static_cast<size_t>(current_order_)].key);
}

ui::Control& BrowseClass::list_control() const {
  ui::Control& c = window_.window().at(control_);
  if (!ui::is_list(c.kind)) throw std::logic_error("control " + control_ + " is not a list");
  return c;
}

const db::Record* BrowseClass::selected() const {
  if (selected_ < 0 || selected_ >= static_cast<int>(rows_.size())) return nullptr;
  return &rows_[static_cast<size_t>(selected_)];
}

int BrowseClass::page() const {
  int n = list_control().list.page;
  return n > 0 ? n : 10;
}

bool BrowseClass::usable(const std::string& button) const {
  if (button.empty()) return false;
  const ui::Window& w = window_.window();
  const ui::Control* c = w.find(button);
  return c && w.shown(*c) && w.enabled(*c);
}

bool BrowseClass::updates_allowed() const { return window_.request() != kViewRecord && call_ >= 0; }

bool BrowseClass::same_row(const db::Record& a, const db::Record& b) const {
  for (const auto& c : table_.primary().columns) {
    int i = table_.column_index(c);
    if (a.is_text(i) ? a.text(i) != b.text(i) : a.real(i) != b.real(i)) return false;
  }
  return true;
}

// ---- Life cycle

void BrowseClass::init() {
  if (!select_.empty()) window_.window().at(select_).hidden = window_.request() != kSelectRecord;
}

void BrowseClass::verify() {
  const std::string what = "the list " + control_;
  window_.require_control(control_, what);
  list_control();
  for (const std::string* b : {&insert_, &change_, &delete_, &select_}) {
    if (!b->empty()) window_.require_control(*b, what);
  }
  for (const auto& o : orders_) {
    if (!o.tab.empty()) window_.require_control(o.tab, what);
    if (!o.locator.empty()) window_.require_control(o.locator, what);
  }
  const ui::ListData& list = list_control().list;
  for (size_t i = 0; i < list.columns.size(); ++i) {
    bool computed = false;
    for (const auto& c : computed_) computed |= c.first == static_cast<int>(i);
    if (computed) continue;
    std::optional<FieldRef> f = FieldRef::parse(list.columns[i].field);
    if (!f || f->index_in(table_) < 0) {
      throw std::logic_error("window " + window_.key() + ": column " + std::to_string(i) +
                             " of list " + control_ + " shows " +
                             (list.columns[i].field.empty() ? "no field" : list.columns[i].field) +
                             ", which is no column of " + table_.code + ", and is not computed");
    }
  }
  for (const auto& [column, cell] : computed_) {
    if (column < 0 || column >= static_cast<int>(list.columns.size()))
      throw std::logic_error("list " + control_ + " has no column " + std::to_string(column));
  }
}

void BrowseClass::setup() {
  ui::ListData& list = list_control().list;
  sources_.assign(list.columns.size(), ColumnSource{});
  for (auto& [column, cell] : computed_) sources_[static_cast<size_t>(column)].compute = cell;
  for (size_t i = 0; i < list.columns.size(); ++i) {
    ColumnSource& s = sources_[i];
    if (s.compute) continue;
    // verify() found every column's field when the window opened.
    s.column = FieldRef::of(list.columns[i].field).index_in(table_);
    if (!list.columns[i].picture.empty()) s.picture = text::Picture::parse(list.columns[i].picture);
  }
  list.menu.clear();
  for (const std::string* b : {&insert_, &change_, &delete_}) {
    if (!b->empty()) list.menu.push_back(*b);
  }
  use_order(order_index());
  set_up_ = true;
  // A lookup opens on the row its caller left in the buffer.
  const db::Record& buffer = db::buffer(table_);
  if (!parent_ && window_.request() == kSelectRecord && !blank_record(buffer)) {
    // The caller may have left only the code: the row it names gives its place in any order.
    db::Record anchor = buffer;
    db::Record found = buffer;
    db::FileManager lookup(table_, found);
    if (lookup.fetch(table_.primary().name) == db::Outcome::Done) anchor = found;
    int k = show_at(anchor, true);
    selected_ = rows_.empty() ? -1 : std::min(k, static_cast<int>(rows_.size()) - 1);
    selection_changed();
  } else {
    reset_to_top();
  }
}

void BrowseClass::attach_sorter() {
  if (!sortable_) return;
  sorter_ = std::make_unique<HeaderSorter>(*this);
  sorter_->attach();
}

void BrowseClass::detach_sorter() {
  if (!sorter_) return;
  sorter_->detach();
  sorter_.reset();
}

void BrowseClass::release() {
  rows_.clear();
  selected_ = -1;
  set_up_ = false;
}

// ---- Orders and ranges

int BrowseClass::order_index() const {
  const ui::Window& w = window_.window();
  for (size_t i = 0; i < orders_.size(); ++i) {
    if (orders_[i].tab.empty()) continue;
    const ui::Control* tab = w.find(orders_[i].tab);
    const ui::Control* sheet = tab ? w.find(tab->parent) : nullptr;
    if (sheet && ui::same_name(sheet->value, tab->name)) return static_cast<int>(i);
  }
  return 0;
}

void BrowseClass::use_order(int index) {
  current_order_ = index;
  custom_order_ = false;
  view_.set_order(ViewManager::key_order(table_, current_key()));
}

std::vector<std::pair<int, Value>> BrowseClass::range_values() const {
  std::vector<std::pair<int, Value>> values;
  for (const auto& r : ranges_) values.emplace_back(r.column, r.value());
  if (parent_) {
    if (const db::Record* p = parent_->selected()) {
      for (const auto& [child, parent] : parent_columns_) {
        values.emplace_back(child, value_of(*p, parent));
      }
    }
  }
  return values;
}

void BrowseClass::update_range() {
  view_.set_empty(parent_ && !parent_->selected());
  view_.set_range(range_values());
}

void BrowseClass::apply_order(const std::string& expression) {
  if (text::clip(expression).empty()) {
    use_order(current_order_);
  } else {
    std::vector<OrderItem> items;
    std::string_view rest = expression;
    while (!rest.empty()) {
      size_t comma = rest.find(',');
      std::string_view element = rest.substr(0, comma);
      rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
      OrderItem item;
      if (!element.empty() && (element[0] == '+' || element[0] == '-')) {
        item.descending = element[0] == '-';
        element.remove_prefix(1);
      }
      std::string name(element);
      std::string upper_name = text::upper(name);
      if (upper_name.rfind("UPPER(", 0) == 0 && name.back() == ')') {
        item.upper = true;
        name = name.substr(6, name.size() - 7);
      }
      std::optional<FieldRef> f = FieldRef::parse(name);
      if (!f || f->index_in(table_) < 0) {
        throw std::logic_error("order element " + std::string(element) + " is not a field of " +
                               table_.code);
      }
      item.column = f->index_in(table_);
      items.push_back(item);
    }
    view_.set_order(std::move(items));
    custom_order_ = true;
  }
  if (const db::Record* s = selected()) {
    db::Record keep = *s;
    show_at(keep, true);
    reselect(&keep, 0);
  } else {
    reset_to_top();
  }
}

// ---- Reading rows

int BrowseClass::complete(ViewManager::Around around) {
  // Rows from the position fill the view; rows before it fill what they leave, nearest first.
  const int n = page();
  std::vector<db::Record>& rows = around.rows;
  const int above = around.above;
  const int from = static_cast<int>(rows.size()) - above;
  more_below_ = from > n;
  const int shown_from = std::min(from, n);
  const int need = n - shown_from;
  more_above_ = above > need;
  const int shown_above = std::min(above, need);
  rows_.assign(std::make_move_iterator(rows.begin() + (above - shown_above)),
               std::make_move_iterator(rows.begin() + above + shown_from));
  first_ = more_above_ ? -1 : 0;
  return shown_above;
}

void BrowseClass::show_top() {
  update_range();
  const size_t n = static_cast<size_t>(page());
  rows_ = view_.first(static_cast<int>(n) + 1);
  more_below_ = rows_.size() > n;
  if (more_below_) rows_.erase(rows_.begin() + static_cast<long>(n), rows_.end());
  more_above_ = false;
  first_ = 0;
}

void BrowseClass::show_bottom() {
  update_range();
  const size_t n = static_cast<size_t>(page());
  rows_ = view_.last(static_cast<int>(n) + 1);
  more_above_ = rows_.size() > n;
  if (more_above_) rows_.erase(rows_.begin());
  more_below_ = false;
  first_ = more_above_ ? -1 : 0;
}

int BrowseClass::show_at(const db::Record& anchor, bool inclusive) {
  update_range();
  // One row above tells whether there are more; only near the end do rows above fill the view.
  ViewManager::Around around = view_.around(anchor, inclusive, page() + 1, 1);
  if (static_cast<int>(around.rows.size()) - around.above < page() && around.above > 0) {
    around = view_.around(anchor, inclusive, page() + 1, page() + 1);
  }
  return complete(std::move(around));
}

void BrowseClass::reselect(const db::Record* keep, int fallback) {
  selected_ = -1;
  if (keep) {
    for (size_t i = 0; i < rows_.size(); ++i) {
      if (same_row(rows_[i], *keep)) selected_ = static_cast<int>(i);
    }
  }
  if (selected_ < 0 && !rows_.empty()) {
    selected_ = std::clamp(fallback, 0, static_cast<int>(rows_.size()) - 1);
  }
  selection_changed();
}

void BrowseClass::reset_to_top() {
  show_top();
  selected_ = rows_.empty() ? -1 : 0;
  selection_changed();
}

void BrowseClass::refresh() {
  if (rows_.empty()) {
    reset_to_top();
    return;
  }
  std::optional<db::Record> keep;
  if (const db::Record* s = selected()) keep = *s;
  int index = selected_;
  db::Record anchor = rows_.front();
  show_at(anchor, true);
  reselect(keep ? &*keep : nullptr, index);
}

void BrowseClass::selection_changed() {
  db::Record& buffer = db::buffer(table_);
  if (const db::Record* s = selected()) {
    buffer = *s;
  } else {
    buffer.clear();
  }
  fill();
  for (BrowseClass* child : children_) {
    if (child->set_up_) child->reset_to_top();
  }
}

void BrowseClass::load_buffers() {
  if (parent_) parent_->load_buffers();
  db::Record& buffer = db::buffer(table_);
  if (const db::Record* s = selected()) {
    buffer = *s;
  } else {
    buffer.clear();
  }
}

ui::Cell BrowseClass::cell(size_t column, const db::Record& row) const {
  const ColumnSource& s = sources_[column];
  if (s.compute) return s.compute(row);
  ui::Cell c;
  const bool is_text = row.is_text(s.column);
  if (!s.picture) {
    c.text = row.as_string(s.column);
  } else if (s.picture->kind == text::Picture::Kind::kText && is_text) {
    c.text = text::format(*s.picture, row.text(s.column));
  } else if (is_text) {
    c.text =
        text::format(*s.picture, std::strtod(std::string(row.text(s.column)).c_str(), nullptr));
  } else {
    c.text = text::format(*s.picture, row.real(s.column));
  }
  return c;
}

void BrowseClass::fill() {
  ui::ListData& list = list_control().list;
  list.rows.clear();
  list.rows.reserve(rows_.size());
  for (const auto& r : rows_) {
    ui::Row row;
    row.cells.reserve(sources_.size());
    for (size_t i = 0; i < sources_.size(); ++i) row.cells.push_back(cell(i, r));
    list.rows.push_back(std::move(row));
  }
  list.selected = selected_;
  list.more_above = more_above_;
  list.more_below = more_below_;
  list.first = first_;
  // Counting every row would cost what the table's size costs; only a list that shows all its
  // rows knows how many it has.
  list.total = !more_above_ && !more_below_ ? static_cast<long>(rows_.size()) : -1;
}

// ---- Actions

void BrowseClass::select(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  selected_ = row;
  selection_changed();
}

void BrowseClass::scroll(ui::ScrollKind how, long amount) {
  std::optional<db::Record> keep;
  if (const db::Record* s = selected()) keep = *s;
  const db::Record* kept = keep ? &*keep : nullptr;
  update_range();
  switch (how) {
    case ui::ScrollKind::kTop:
      show_top();
      reselect(kept, 0);
      return;
    case ui::ScrollKind::kBottom:
      show_bottom();
      reselect(kept, static_cast<int>(rows_.size()) - 1);
      return;
    case ui::ScrollKind::kPosition: {
      const size_t n = static_cast<size_t>(page());
      std::vector<db::Record> rows =
          view_.at_position(std::max(0L, amount), static_cast<int>(n) + 1);
      if (rows.empty()) {
        show_bottom();
      } else {
        more_below_ = rows.size() > n;
        if (more_below_) rows.erase(rows.begin() + static_cast<long>(n), rows.end());
        more_above_ = amount > 0;
        first_ = std::max(0L, amount);
        rows_ = std::move(rows);
      }
      reselect(kept, 0);
      return;
    }
    case ui::ScrollKind::kLines:
      break;
  }
  if (rows_.empty() || amount == 0) {
    refresh();
    return;
  }
  if (amount > 0) {
    if (amount < static_cast<long>(rows_.size())) {
      db::Record anchor = rows_[static_cast<size_t>(amount)];
      show_at(anchor, true);
    } else {
      std::vector<db::Record> next =
          view_.after(rows_.back(), false, 1, amount - static_cast<long>(rows_.size()));
      if (next.empty()) {
        show_bottom();
      } else {
        show_at(next.front(), true);
      }
    }
    reselect(kept, 0);
  } else {
    std::vector<db::Record> previous = view_.before(rows_.front(), false, 1, -amount - 1);
    if (previous.empty()) {
      show_top();
    } else {
      show_at(previous.front(), true);
    }
    reselect(kept, static_cast<int>(rows_.size()) - 1);
  }
}

void BrowseClass::locate(const std::string& what) {
  update_range();
  // No stored text holds a control character (each write refuses them), so a locator that
  // holds one finds the place of the text before it.
  std::string typed = what;
  if (const text::BadCharacter bad = text::refused_character(typed, false)) typed.resize(bad.offset);
  list_control().list.locator = typed;
  const OrderItem* lead = view_.first_free_item();
  if (!lead) return;
  const db::Column& c = table_.columns[static_cast<size_t>(lead->column)];
  Value value;
  if (db::is_text_type(c.type)) {
    value = std::string(text::clip(typed));
  } else {
    if (std::optional<text::Picture> picture = default_picture(c.type)) {
      value = text::parse_value(*picture, typed).number;
    } else {
      value = std::strtod(typed.c_str(), nullptr);
    }
  }
  // One statement finds the row and reads the view around it (two near the end).
  ViewManager::Around around = view_.locate_around(value, page() + 1, 1);
  if (static_cast<int>(around.rows.size()) - around.above < page() && around.above > 0) {
    around = view_.locate_around(value, page() + 1, page() + 1);
  }
  int k = complete(std::move(around));
  selected_ = std::min(k, static_cast<int>(rows_.size()) - 1);
  selection_changed();
}

void BrowseClass::after_update(Response response, const db::Record& row) {
  if (response != kRequestCompleted) {
    refresh();
    return;
  }
  refresh();
  if (selected() && same_row(*selected(), row)) return;
  // The row written lies outside the view: the view moves to it.
  show_at(row, true);
  reselect(&row, 0);
}

void BrowseClass::insert() {
  if (!updates_allowed() || !insert_action) return;
  if (parent_ && !parent_->selected()) return;
  if (parent_) parent_->load_buffers();
  db::Record& buffer = db::buffer(table_);
  buffer.clear();
  std::vector<std::pair<int, Value>> values = range_values();
  for (const auto& [column, value] : values) set_value(buffer, column, value);
  // The form clears the row it inserts; the range's values reach its priming this way.
  InsertPriming::hand(table_, std::move(values));
  Response response = window_.Call(call_, kInsertRecord);
  db::Record written = buffer;
  after_update(response, written);
}

void BrowseClass::change() {
  if (!updates_allowed() || !change_action || !selected()) return;
  load_buffers();
  Response response = window_.Call(call_, kChangeRecord);
  db::Record written = db::buffer(table_);
  after_update(response, written);
}

void BrowseClass::remove() {
  if (!updates_allowed() || !delete_action || !selected()) return;
  load_buffers();
  window_.Call(call_, kDeleteRecord);
  refresh();
}

void BrowseClass::choose() {
  if (window_.request() != kSelectRecord || !selected()) return;
  for (const auto& l : window_.lists()) l->load_buffers();
  window_.set_response(kRequestCompleted);
  window_.post_close();
}

// ---- Events

bool BrowseClass::take_sorter_event(const ui::Event& e) {
  return sorter_ && sorter_->take_event(e);
}

bool BrowseClass::take_accepted(const ui::Event& e) {
  if (e.kind == ui::EventKind::kPress) {
    auto is = [&](const std::string& name) {
      return !name.empty() && ui::same_name(e.control, name);
    };
    if (is(insert_)) {
      insert();
    } else if (is(change_)) {
      change();
    } else if (is(delete_)) {
      remove();
    } else if (is(select_)) {
      choose();
    } else {
      return false;
    }
    return true;
  }
  if (e.kind == ui::EventKind::kAccept) {
    for (size_t i = 0; i < orders_.size(); ++i) {
      if (orders_[i].locator.empty() || !ui::same_name(orders_[i].locator, e.control)) continue;
      if (static_cast<int>(i) == current_order_) locate(e.text);
      return true;
    }
  }
  return false;
}

bool BrowseClass::take_field_event(const ui::Event& e) {
  if (e.kind == ui::EventKind::kChooseTab) {
    int index = order_index();
    if (index != current_order_ && set_up_) {
      use_order(index);
      if (sorter_) sorter_->order_changed();
      std::optional<db::Record> keep;
      if (const db::Record* s = selected()) keep = *s;
      if (keep) {
        show_at(*keep, true);
        reselect(&*keep, 0);
      } else {
        reset_to_top();
      }
    }
    return false;
  }
  if (!ui::same_name(e.control, control_)) return false;
  switch (e.kind) {
    case ui::EventKind::kSelectRow:
      select(e.row);
      return true;
    case ui::EventKind::kActivateRow:
      select(e.row);
      // A double click does what the button does, and nothing when the user cannot press it.
      if (window_.request() == kSelectRecord && usable(select_)) {
        choose();
      } else if (usable(change_)) {
        change();
      }
      return true;
    case ui::EventKind::kScroll:
      scroll(e.scroll, e.amount);
      return true;
    case ui::EventKind::kLocate:
      locate(e.text);
      return true;
    case ui::EventKind::kExportList: {
      SheetFormat format;
      if (sheet_format_of(e.text, format)) export_rows(format);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace platform
