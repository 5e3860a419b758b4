#pragma once
// The screen customisation that the framework keeps per table (SFL), form field (SFC),
// procedure (SPR) and control (SCC), read as the fixed-position texts that windows take
// apart. Positions count characters; every flag character is "1" (set) or "0" (not set), and
// a setting that is not stored reads as blanks and "0"s, which set nothing. Codes are compared
// upper-cased and without trailing blanks.
#include <functional>
#include <string>

namespace suite {

// The table's settings, 21 characters: 1 to 18 the table code, 19 "1" when its forms take
// field settings, 20 "1" when those are per user group, 21 "1" when its forms shut at once.
std::string LEERSFL(const std::string& table);

// A form field's settings, 25 characters: 1 to 20 the label replacing the prompt (blank for
// none), then "1" in 21 disabled, 22 not required, 23 required, 24 hidden, 25 disabled on a
// change. The settings of `group` are read, or when it has none (or `group` is blank) those
// kept for every group.
std::string LEERSFC(const std::string& table, const std::string& control, const std::string& group);

// The procedure's settings, 1 character: "1" when its controls have settings (LEERSCC).
std::string LEERSPR(const std::string& application, const std::string& key);

// A control's settings, 2 characters: the kind ("1", "2" or blank) and the letter as stored,
// of `group` or else of every group.
std::string LEERSCC(const std::string& application, const std::string& key,
                    const std::string& control, const std::string& group);

// Shows a procedure's document: `name` is the key with ":" made "_", `module` the module word.
// Returns the address of the document kept for the procedure (blank when there is none) after
// handing it to the document presenter, when the host has installed one.
std::string O_TRAERTF(const std::string& name, const std::string& application,
                      const std::string& module, const std::string& key);

// How the host shows a document (a desktop opener, a new browser tab). Process-wide, called on
// the thread of the session that asks (Session::current() tells which); an empty function
// removes it.
using DocumentPresenter = std::function<void(const std::string& name, const std::string& address)>;
void set_document_presenter(DocumentPresenter presenter);

}  // namespace suite
