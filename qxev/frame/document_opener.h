#pragma once
// The document opener: hands a file to the program that the user's desktop associates with its
// type, and tells the user in plain words why it did not open. Where the session's user sits
// decides how the file reaches them: a document handler that the host installed in the session
// (a web host offers the file in a new browser tab), the desktop's default program in a desktop
// session, or the file's absolute path on standard output in a batch session. The caller never
// learns whether the file opened.
#include <functional>
#include <string>
#include <string_view>

namespace qxev {

// Starts the desktop's default program on `path` and gives the shell's result: above 32 the
// program started; 32 or less the reason it did not, numbered as the table of
// document_error_text numbers them.
using DocumentLauncher = std::function<int(const std::string& path)>;

// Opens `file_name` (trailing blanks ignored, at most 255 characters used) for the user of the
// calling thread's session. Failures end in a plain message box: the message of the result,
// a line break and the file name.
void open_document(std::string_view file_name);

// The same, starting desktop programs through `launcher` instead of xdg-open.
void open_document(std::string_view file_name, const DocumentLauncher& launcher);

// The message of a failed result (32 or less); blank for a result that has none.
std::string document_error_text(int result);

// The desktop's launcher: xdg-open started without a shell, with `path` as its one argument.
// A program that is still running after `wait_ms` is taken as showing the file (some desktops
// keep xdg-open waiting until the viewer closes); it is left to run, and never left a zombie.
int xdg_open(const std::string& path, int wait_ms = 5000);

// What an xdg-open outcome means as a shell result: its exit status (0 to 255), or one of the
// outcomes below for a program that did not exit normally.
inline constexpr int kStillRunning = -1;    // still running when the wait ended
inline constexpr int kCouldNotStart = -2;   // the system could not start a process
inline constexpr int kKilledBySignal = -3;  // ended by a signal
int result_of_xdg_open(int outcome);

}  // namespace qxev
