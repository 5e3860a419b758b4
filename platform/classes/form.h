#pragma once
// An update form (FormManager): a window over one row of its table, opened with the request
// the caller left in GlobalRequest: insert, change, delete or view (any other request is taken
// as view). The form works on this thread's record buffer of its table, the caller's: a new
// row is cleared and primed, a row to change or delete is read again (and refused when it is
// gone). "Aceptar" writes the row through the table's access object and completes with
// response 1; a write error is reported by the access object and the form stays open. Cancel
// or the close box leave the buffer as the caller had it, with response 2. A form opened to
// view accepts no change and always returns 2. In view and delete mode the data entries are
// read-only and the window has a status bar that names the mode. The ditto key (Ctrl+')
// restores the focused entry from the row this form last saved on this thread.
#include <string>
#include <utility>
#include <vector>

#include "platform/classes/view.h"
#include "platform/classes/window_manager.h"

namespace platform {

class FormManager : public WindowManager {
 public:
  // The window takes its title from the procedure.
  FormManager(ProcedureId procedure, ui::Window window, const db::Table& table);
  FormManager(std::string key, ui::Window window, const db::Table& table);

  // ---- Declaration.

  // The table's company column, primed with the user's company in a new row; empty when the
  // table has none.
  std::string company_column;
  // A new row's key columns taken from the rows its caller highlighted: (column of the
  // form's table, field of a bound table), "CNSFTE" from "FTE:CNSFTE". Primed before the
  // company.
  std::vector<std::pair<std::string, std::string>> parent_keys;
  // Values a new row starts with: (column, value), primed with the parent keys.
  std::vector<std::pair<std::string, Value>> initial_values;
  // The data fields offered to the field customisation, in window order. Left empty: the
  // one-line entries bound to a field of the table.
  std::vector<std::string> fields;
  // The controls the ditto key restores. Left empty: every data control bound to a field of
  // the table.
  std::vector<std::string> history_fields;
  std::string ok_control = "?OK";
  std::string cancel_control = "?Cancel";
  std::string help_control = "?Help";
  // The controls offered to the control customisation (WindowManager::customisable) default
  // to the fields, then OK, Cancel and Help.

  // ---- Life cycle and hooks.

  using WindowManager::Run;
  Response Run() override;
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
  // "Aceptar" passed its checks: the row is written next.
  virtual void BeforeWrite() {}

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
  void VerifyDeclaration() override;

 private:
  // The data controls (or only the one-line entries) bound to the table, in window order.
  std::vector<std::string> data_controls(bool entries_only);
  ui::Control* prompt_of(const std::string& control);
  bool required_filled();
  bool write();

  const db::Table& table_;
  std::string action_;
  std::vector<std::string> history_;
  std::optional<db::Record> saved_;  // the buffer as the caller left it
};

// What a list hands the insert form it calls on the same thread: the values of the new row's
// range columns (its parent's key among them). The form clears the row it inserts and then
// primes it with them; a form opened for another request drops what was handed. Per thread.
class InsertPriming {
 public:
  static void hand(const db::Table& table, std::vector<std::pair<int, Value>> values);
  static std::vector<std::pair<int, Value>> take(const db::Table& table);
};

// The row this thread's form `key` last saved (blank before it saved any).
db::Record& history_copy(const std::string& key, const db::Table& table);

}  // namespace platform
