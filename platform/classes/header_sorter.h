#pragma once
// The list header sorter: the user sorts a list by clicking its column headers, on top of the
// list's own key order. A plain click sorts by that column alone (a second plain click on it
// reverses it); a Ctrl click adds the column to the sort or reverses it there; a Shift click
// returns to the list's own order. Headers show their place in the sort ("Factor[+]", or
// "Factor[+1]" and "Peso[-2]"). A click counts when the button goes up inside the header it
// went down on: leaving the header cancels it and coming back in restores it. The key of the
// list's order breaks ties; text columns sort upper-cased; columns whose field is not in the
// list's data view (computed ones) cannot be sorted. Changing the list's own order (another
// tab) clears the header sort, and nothing of it outlives the window.
#include <string>
#include <vector>

#include "platform/ui/event.h"

namespace platform {

class BrowseClass;

class HeaderSorter {
 public:
  explicit HeaderSorter(BrowseClass& list);
  virtual ~HeaderSorter() = default;

  // Records the designed headers and starts with no header sort.
  void attach();
  // Restores the headers and forgets the sort.
  void detach();
  // True when the event was a header event of the list, which the window then leaves alone.
  bool take_event(const ui::Event& event);
  // The list's own order changed: the header sort is cleared.
  void order_changed();

  // The element of the order expression for a column: the sign and the field name, the name
  // wrapped as "UPPER(...)" for a text column whose picture is not of a number, time, date or
  // exponent.
  virtual std::string order_element(char sign, const std::string& field,
                                    const std::string& picture) const;
  // Whether a column bound to `field` may be sorted: the field is one of the data view's.
  virtual bool sortable(const std::string& field) const;

  bool upper_texts = true;
  bool check_view = true;

  // The sort columns as signed column numbers from 1, the most significant first; negative
  // for descending.
  const std::vector<int>& sort_columns() const { return sort_; }

 private:
  struct Header {
    std::string text;
    std::string field;
  };
  const Header* header(int column) const;  // column from 1
  void press(int column);                  // column from 0
  void apply_click();
  void build_and_apply();
  void restore_headers();
  void clear();

  BrowseClass& list_;
  bool attached_ = false;
  std::vector<Header> headers_;
  std::vector<int> sort_;
  int clicked_ = 0;  // from 1; 0 for none
  int primary_ = 0;  // signed, from 1; 0 for none
  int state_ = 0;    // 0 idle, 1 pressed with the pointer inside the header, 2 outside it
  int click_key_ = 0;
  bool toggle_ = false;
};

}  // namespace platform
