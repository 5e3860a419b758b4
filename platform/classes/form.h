#pragma once
// An update form (FormManager): a window over one row of its table, opened with the request
// the caller left in GlobalRequest: insert, change, delete or view (any other request is taken
// as view). The form works on this thread's record buffer of its table, the caller's: a new
// row is cleared and primed, a row to change or delete is read again (and refused when it is
// gone). "Aceptar" writes the row through the table's access object and completes with
// response 1; a write error is reported by the access object and the form stays open. Cancel
// or the close box leave the buffer as the caller had it, with response 2. A form opened to
// view accepts no change and always returns 2. The ditto key (Ctrl+') restores the focused
// entry from the row this form last saved on this thread.
#include <string>
#include <utility>
#include <vector>

#include "platform/classes/view.h"
#include "platform/classes/window_manager.h"

namespace platform {

class FormManager : public WindowManager {
 public:
  FormManager(std::string key, ui::Window window, const db::Table& table);

  // ---- Declaration.

  // The table's company column, primed with the user's company in a new row; empty when the
  // table has none.
  std::string company_column;
  // The data fields offered to the field customisation, in window order. Left empty: every
  // data control bound to a field of the table.
  std::vector<std::string> fields;
  // The controls the ditto key restores. Left empty: every data control bound to a field of
  // the table.
  std::vector<std::string> history_fields;
  std::string ok_control = "?OK";
  std::string cancel_control = "?Cancel";

  // ---- Life cycle and hooks.

  using WindowManager::Run;
  uint8_t Run() override;
  void Ask() override;
  int Kill() override;
  Level TakeAccepted(ui::Event& event) override;
  Level TakeWindowEvent(ui::Event& event) override;

  // A new row: the company column, before what the procedure primes.
  virtual void PrimeFields();
  // The row prepared for the request; false when it cannot be (reported to the user).
  virtual bool PrimeUpdate();
  // The values on the screen into the row.
  virtual void Update();

  // ---- State.

  const db::Table& table() const { return table_; }
  db::Record& record();
  bool view_only() const;
  // "View Record", "Adding a MND Record", "Changing a MND Record", or blank.
  const std::string& action() const { return action_; }

 protected:
  void RegisterHistory() override;
  int PrepareRecord() override;
  int CustomiseFields() override;

 private:
  std::vector<std::string> data_controls();
  ui::Control* prompt_of(const std::string& control);
  bool required_filled();
  bool write();

  const db::Table& table_;
  std::string action_;
  std::vector<std::string> history_;
  std::optional<db::Record> saved_;  // the buffer as the caller left it
};

// A list primes a new row of its table before it calls the insert form (the columns of its
// range); the form's priming takes them after clearing the row. Per thread.
void prime_insert(const db::Table& table, std::vector<std::pair<int, Value>> values);

// The row this thread's form `key` last saved (blank before it saved any).
db::Record& history_copy(const std::string& key, const db::Table& table);

}  // namespace platform
