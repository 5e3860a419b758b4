#pragma once
// A list of a window over a data view (BrowseClass). It shows only the rows in view, read a
// page at a time in the order of the chosen tab's key; computes per-row values only for those
// rows; keeps the selected row in this thread's record buffer of its table (which is how a
// caller sees a selection); follows a parent list's selection; calls the window's update form
// for its insert, change and delete buttons; and in a window opened to select a row, chooses
// the selected one with its select button.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/classes/list_export.h"
#include "platform/classes/view.h"
#include "platform/db/record.h"
#include "platform/db/schema.h"
#include "platform/session/request.h"
#include "platform/text/picture.h"
#include "platform/ui/control.h"
#include "platform/ui/event.h"

namespace platform {

class WindowManager;
class HeaderSorter;

struct SortOrder {
  std::string key{};      // the key whose order it is ("FTELLAVE")
  std::string tab{};      // the tab that chooses it; empty for the list's only order
  std::string locator{};  // the entry that locates a row in it; empty when there is none
};

class BrowseClass {
 public:
  BrowseClass(WindowManager& window, std::string control, const db::Table& table);
  ~BrowseClass();
  BrowseClass(const BrowseClass&) = delete;
  BrowseClass& operator=(const BrowseClass&) = delete;

  // ---- Declaration, before the window runs.

  // An order of the list, chosen by its tab; the first order stands when no tab of the
  // list's orders is chosen. Without any, the list is in its table's primary key order.
  BrowseClass& order(SortOrder order);
  // Only rows whose column equals the value; the value is asked for at every reset, and a new
  // row gets it before the insert form runs.
  BrowseClass& range(const std::string& column, std::function<Value()> value);
  // The child rows of the row selected in `parent`, through the dictionary's relation between
  // the two tables: the list follows the parent's selection, shows nothing while the parent
  // shows nothing, and a new row gets the parent's key.
  BrowseClass& follow(BrowseClass& parent);
  // Only rows whose column compares so with the value, asked for at every reset; `upper`
  // compares a text column and the value upper-cased.
  BrowseClass& filter(const std::string& column, Compare op, std::function<Value()> value,
                      bool upper = false);
  // A column whose cell is computed from the row; only rows in view are computed.
  BrowseClass& compute(int column, std::function<ui::Cell(const db::Record&)> cell);
  // The list's update buttons (any may be empty) and the update form they call.
  BrowseClass& buttons(std::string insert, std::string change, std::string remove,
                       std::function<void()> form);
  // The button that chooses the selected row; shown only when the window was opened to select.
  BrowseClass& select_button(std::string name);
  // The column headers sort the list.
  BrowseClass& sortable_headers();

  // ---- What the list is.

  const std::string& control() const { return control_; }
  const db::Table& table() const { return table_; }
  ViewManager& view() { return view_; }
  const ViewManager& view() const { return view_; }
  BrowseClass* parent() const { return parent_; }
  const std::string& insert_button() const { return insert_; }
  const std::string& change_button() const { return change_; }
  const std::string& delete_button() const { return delete_; }
  const std::string& select_control() const { return select_; }
  bool offers_sortable_headers() const { return sortable_; }
  HeaderSorter* sorter() const { return sorter_.get(); }
  // The key of the list's own order as the tabs choose it.
  const db::Key& current_key() const;
  // The list control in the window.
  ui::Control& list_control() const;

  // The actions behind the update buttons; the user's rights switch them off when the
  // window opens.
  bool insert_action = true;
  bool change_action = true;
  bool delete_action = true;

  // The selected row; null when the list shows none.
  const db::Record* selected() const;

  // ---- Run by the window manager.

  void init();    // the list on its data view, as the tables open
  void verify();  // the controls and fields it names, as the window opens (throws logic_error)
  void setup();   // orders, locators and columns; the first rows read
  void attach_sorter();
  void detach_sorter();
  void release();  // Kill
  bool take_sorter_event(const ui::Event& event);
  // True when the event was this list's.
  bool take_accepted(const ui::Event& event);
  bool take_field_event(const ui::Event& event);

  // The selected rows of this list and of the lists it follows into their record buffers
  // (cleared for a list that shows none).
  void load_buffers();

  // Operation 2 of the header sorter: a non-blank expression ("+FTEG:PESO,+FTEG:CNSFTE")
  // replaces the list's order and the list is read again in it, positioned on the selected
  // row; a blank one restores the list's own order.
  void apply_order(const std::string& expression);

  // Reads the rows again: from the top, or keeping the view and the selection where they are.
  void reset_to_top();
  void refresh();

  // ---- Actions, as the buttons run them.
  void insert();
  void change();
  void remove();
  void choose();
  void locate(const std::string& text);
  void scroll(ui::ScrollKind how, long amount);
  void select(int row);
  // Every row of the list, in its order, range and filter, with its visible columns and
  // their headings, to a new file that the session opens for the user (list_export.cpp).
  void export_rows(SheetFormat format);

 private:
  // Where a list column's cells come from: a column of the table shown by a picture, or a
  // computation.
  struct ColumnSource {
    int column = -1;
    std::optional<text::Picture> picture;
    std::function<ui::Cell(const db::Record&)> compute;
  };
  int order_index() const;
  void use_order(int index);
  void update_range();
  void show_top();
  void show_bottom();
  int show_at(const db::Record& anchor, bool inclusive);
  int complete(ViewManager::Around around);
  void reselect(const db::Record* keep, int fallback);
  void after_update(Response response, const db::Record& row);
  void fill();
  void selection_changed();
  bool same_row(const db::Record& a, const db::Record& b) const;
  int page() const;
  std::vector<std::pair<int, Value>> range_values() const;
  ui::Cell cell(size_t column, const db::Record& row) const;
  bool updates_allowed() const;
  bool usable(const std::string& button) const;

  WindowManager& window_;
  std::string control_;
  const db::Table& table_;
  ViewManager view_;
  std::vector<SortOrder> orders_;
  int current_order_ = 0;
  bool custom_order_ = false;
  struct Range {
    int column;
    std::function<Value()> value;
  };
  std::vector<Range> ranges_;
  BrowseClass* parent_ = nullptr;
  std::vector<std::pair<int, int>> parent_columns_;  // (child column, parent column)
  std::vector<BrowseClass*> children_;
  std::vector<std::pair<int, std::function<ui::Cell(const db::Record&)>>> computed_;
  std::vector<ColumnSource> sources_;  // per list column, from setup()
  std::string insert_, change_, delete_, select_;
  int call_ = -1;  // the window's call of the update form
  bool sortable_ = false;
  std::unique_ptr<HeaderSorter> sorter_;

  std::vector<db::Record> rows_;
  int selected_ = -1;
  bool more_above_ = false;
  bool more_below_ = false;
  long first_ = -1;
  bool set_up_ = false;
};

}  // namespace platform
