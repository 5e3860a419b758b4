#pragma once
// The window controller (WindowManager): the life cycle every procedure window shares. Run()
// makes Init (procedure key, access check and rights byte, tables, window, customisation,
// lists), the event loop (Ask) and Kill, and returns the response for GlobalResponse. A
// procedure declares its window and data on a controller and adds its own steps by overriding
// the hooks; forms add theirs in FormManager (form.h), lists in BrowseClass (browse.h).
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/classes/access.h"
#include "platform/classes/browse.h"
#include "platform/classes/procedure_id.h"
#include "platform/db/record.h"
#include "platform/db/schema.h"
#include "platform/session/request.h"
#include "platform/ui/open_window.h"
#include "platform/ui/window.h"

namespace platform {

class TranslatorClass;

// What an event hook did with an event: left it for the next handling (benign), took it
// (notify), or ended the window (fatal).
enum class Level { kBenign, kNotify, kFatal };

// A lookup on a form or list window: the code typed into `entry` is looked up in `table` by
// `key`; when it is not there, or the user presses `button`, the selector runs on this thread
// with the select request and the typed code in the table's buffer. The row it chooses (or
// the row found) is copied back into the window's fields; a selector cancelled leaves the
// focus on the entry, and a form cannot be completed while a code typed there is not found.
// A blank entry is not looked up, unless the lookup says so.
struct Lookup {
  std::string entry;   // "?HEV:CNSHETV"
  std::string button;  // its "..." button ("?CallLookup"); empty for none
  const db::Table* table = nullptr;
  std::string key;  // "HETVLLAVE"; the code goes into its first column
  std::function<void()> selector;
  // (column of `table`, window's field) copied back; empty: the code's column into the
  // entry's field.
  std::vector<std::pair<std::string, std::string>> copy{};
  // Whether the lookup applies now, for an entry whose table depends on another field: while
  // it answers false the entry and its button are left to the next lookup declared on them,
  // and a code it did not find does not keep the form from completing. Empty: always.
  std::function<bool()> applies{};
  // A blank entry is looked up as well (and, not found, opens the selector).
  bool blank_too = false;
  // Runs once the row found or chosen has been copied back.
  std::function<void()> taken{};
};

// Init result levels: 0 the window runs; any other ends the procedure without running it.
inline constexpr int kInitGoOn = 0;
inline constexpr int kInitShutByTable = 2;   // the form's table setting shuts it
inline constexpr int kInitDenied = 3;        // access refused
inline constexpr int kInitNotAvailable = 5;  // the record could not be read for the update

class WindowManager {
 public:
  // The window takes its title from the procedure; the request is taken from GlobalRequest by
  // Init.
  WindowManager(ProcedureId procedure, ui::Window window);
  // `key` is the procedure key ("Qxev:BrwFTE"); the window keeps its own title.
  WindowManager(std::string key, ui::Window window);
  virtual ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  // ---- Declaration, before Run.

  // A list of the window over the rows of `table`, shown in the list control `control`.
  BrowseClass& add_list(const std::string& control, const db::Table& table);
  // A procedure the window calls on this thread (an update form, a selector); what is returned
  // names it to Call. Lists and lookups declare their calls themselves.
  int add_call(std::function<void()> procedure);
  // What the user did with one control: a value accepted (after it went into the record), a
  // button pressed. The hook runs after the window's own handling of the event.
  void on_accepted(const std::string& control, std::function<void()> hook);
  void on_pressed(const std::string& control, std::function<void()> hook);
  // A lookup (see Lookup); its entry and button must be controls of the window.
  void add_lookup(Lookup lookup);
  // The procedure's own step at the end of Init, once the window is open and customised.
  void on_opened(std::function<void()> step);
  // The bound fields are shown again as soon as the window opens (after the opening steps).
  bool redisplay_when_opened = false;
  // Controls bound to fields of `table` show this thread's record buffer of the table, and
  // what the user types into them goes into it.
  void bind(const db::Table& table);
  // The controls offered to the control customisation, in order. Left empty, the window's
  // entries and buttons are offered in declaration order.
  std::vector<std::string> customisable;
  // Whether Alt+F12 offers the security definition (every window but the report's).
  bool offers_security_definition = true;
  // The button that closes the window.
  std::string close_control = "?Close";

  // ---- Life cycle.

  // GlobalResponse := Run(): Init; the event loop when Init returned 0; Kill. Returns the
  // response.
  virtual Response Run();
  // Runs a called procedure: the request passed on becomes view when the rights byte is 0; a
  // window opened to view returns cancelled without calling. Otherwise GlobalRequest :=
  // request, the call runs on this thread, and what it left in GlobalResponse is returned.
  // Throws std::logic_error for a call the window does not declare.
  Response Call(int call, Request request);

  virtual int Init();
  virtual void Ask();
  virtual int Kill();

  // ---- Event hooks. TakeEvent hands each event to the lists' header sorters first, then to
  // TakeAccepted (accepted values, pressed buttons), TakeWindowEvent (alert keys, close) or
  // TakeFieldEvent (list and tab events).
  virtual Level TakeEvent(ui::Event& event);
  virtual Level TakeAccepted(ui::Event& event);
  virtual Level TakeWindowEvent(ui::Event& event);
  virtual Level TakeFieldEvent(ui::Event& event);
  // Sets the window's own alert keys, once it is open and customised.
  virtual void SetAlerts() {}
  // Shows the bound record buffers in their controls (after every event).
  virtual void Display();

  // ---- State.

  const std::string& key() const { return key_; }
  Request request() const { return request_; }
  Response response() const { return response_; }
  void set_response(Response response) { response_ = response; }
  int rights_byte() const { return rights_byte_; }
  const AccessRights& rights() const { return rights_; }
  // The window: as declared until Init opens it, then as open.
  ui::Window& window();
  bool is_open() const { return open_.has_value(); }
  // Queues an event of the procedure's own for the window; the next wait takes it.
  void post(ui::Event event);
  void post_close();

  // The lookups' "..." buttons, in declaration order.
  std::vector<std::string> lookup_buttons() const;
  // The lists in declaration order.
  const std::deque<std::unique_ptr<BrowseClass>>& lists() const { return lists_; }
  // The control list and the field list handed to the security definition.
  const std::vector<std::string>& control_list() const { return control_list_; }
  const std::vector<FieldEntry>& field_list() const { return field_list_; }

  // The record buffer and column a bound field ("TABLE:COLUMN") names; false when the field
  // is not of a bound table.
  bool resolve(const std::string& field, db::Record*& record, int& column) const;
  // Throws the error VerifyDeclaration throws for a control `what` names that does not exist.
  void require_control(const std::string& name, const std::string& what) const;
  // Whether a lookup's entry holds a code that was not found (a form refuses to complete).
  bool lookup_pending() const;

  // The translator every window registers (process-wide); null for none.
  static void set_translator(TranslatorClass* translator);

 protected:
  // Form steps of Init (forms override them): the history registration, the record prepared
  // for the request (a non-zero level ends Init) and the field customisation (level 2 shuts
  // the window).
  virtual void RegisterHistory() {}
  virtual int PrepareRecord() { return kInitGoOn; }
  virtual int CustomiseFields() { return kInitGoOn; }
  // The field customisation of `table` over the controls `names`, which also become the
  // field list the customisation offers: each control takes its label, and is hidden,
  // disabled or made (not) required, as the user's setting (or the group's, where the table's
  // setting says so) gives it. kInitShutByTable when the table's setting shuts the window.
  // `prompt` finds a control's prompt (null for none).
  int CustomiseFieldsOf(const std::string& table, const std::vector<std::string>& names,
                        const std::function<ui::Control*(const std::string&)>& prompt);
  // Everything the declaration names, resolved when the window opens: a bound field, list
  // column or control that does not exist is a programming error, thrown there as a
  // std::logic_error with its name. Forms add their own names.
  virtual void VerifyDeclaration();
  // The first control of the lookups still pending; empty when none.
  std::string pending_lookup_entry() const;

  // A value typed into a control bound to a field: into the record. False, with a message to
  // the user, when the control's picture cannot read it.
  bool take_value(ui::Control& control);
  // A typed text that holds a control character (a line break, in one line) is refused with a
  // message to the user before anything sees it: false then, with the control showing what
  // its field holds, or for an unbound control the text without those characters.
  bool take_typed_text(ui::Control& control);
  // The text a control shows for its bound field.
  std::string shown_text(const ui::Control& control, const db::Record& record, int column) const;

  AccessServices& services() const;
  std::vector<FieldEntry> field_list_;

 private:
  bool check_access();
  void run_hooks(const std::vector<std::pair<std::string, std::function<void()>>>& hooks,
                 const ui::Event& event);
  bool take_lookup(const ui::Event& event);
  void look_up(size_t lookup, bool pressed);
  void copy_back(const Lookup& lookup);
  void rights_on_buttons();
  void customise_controls();
  void rights_on_actions();
  void translate_texts();
  void security_definition();
  void show_document();

  std::string key_;
  ui::Window declared_;
  std::optional<ui::OpenWindow> open_;
  Request request_ = kNoRequest;
  Response response_ = kRequestCancelled;
  AccessRights rights_{};
  int rights_byte_ = 0;
  bool tables_opened_ = false;
  bool killed_ = false;
  std::deque<std::unique_ptr<BrowseClass>> lists_;
  std::vector<std::function<void()>> calls_;
  std::vector<std::pair<std::string, std::function<void()>>> accepted_hooks_, pressed_hooks_;
  std::vector<std::function<void()>> opened_;
  struct DeclaredLookup {
    Lookup lookup;
    int call = -1;
    bool pending = false;  // a code typed into the entry was not found
  };
  std::vector<DeclaredLookup> lookups_;
  std::vector<const db::Table*> bound_;
  std::vector<std::string> control_list_;
};

}  // namespace platform
