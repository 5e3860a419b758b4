#include "qxev/frame/document_opener.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "platform/session/session.h"
#include "platform/text/text.h"

extern char** environ;

namespace qxev {

namespace {

constexpr int kOpened = 33;  // any result above 32 means the program started
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kAccessDenied = 5;
constexpr int kNotEnoughMemory = 8;
constexpr int kNoAssociation = 31;
constexpr int kUnlisted = 1;  // a failure without a message of its own

std::string absolute_path(const std::string& name) {
  if (name.empty()) return name;
  std::error_code ec;
  auto p = std::filesystem::absolute(name, ec);
  return ec ? name : p.string();
}

void tell(platform::Session* session, int result, const std::string& name) {
  std::string text(platform::text::clip(platform::text::cut(document_error_text(result), 100)));
  if (text.empty()) return;
  text += "\r\n" + name;
  if (session)
    session->message("", text);
  else
    std::cerr << text << '\n';
}

// The file itself, checked before any program starts, in the shell's numbering.
int check_file(const std::string& path) {
  struct stat st;
  if (path.empty()) return kFileNotFound;
  if (stat(path.c_str(), &st) != 0) {
    switch (errno) {
      case ENOENT: {
        std::error_code ec;
        auto parent = std::filesystem::path(path).parent_path();
        return parent.empty() || std::filesystem::is_directory(parent, ec) ? kFileNotFound
                                                                           : kPathNotFound;
      }
      case ENOTDIR:
      case ENAMETOOLONG:
      case ELOOP:
        return kPathNotFound;
      case EACCES:
        return kAccessDenied;
      default:
        return kFileNotFound;
    }
  }
  if (access(path.c_str(), R_OK) != 0) return kAccessDenied;
  return kOpened;
}

std::string find_program(const char* name) {
  const char* env = std::getenv("PATH");
  std::string path = env && *env ? env : "/usr/local/bin:/usr/bin:/bin";
  size_t from = 0;
  while (from <= path.size()) {
    size_t to = path.find(':', from);
    if (to == std::string::npos) to = path.size();
    // An empty entry is the working folder.
    std::string candidate =
        (to > from ? path.substr(from, to - from) : std::string(".")) + "/" + name;
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        access(candidate.c_str(), X_OK) == 0)
      return candidate;
    from = to + 1;
  }
  return {};
}

}  // namespace

std::string document_error_text(int result) {
  switch (result) {
    case 0:
      return "Out of memory or file is corrupt when running program";
    case 2:
      return "File not found";
    case 3:
      return "Path not found";
    case 5:
      return "Sharing violation";
    case 6:
      return "Data segment error";
    case 8:
      return "Not enough memory to run program";
    case 10:
      return "Incorrect Windows version";
    case 11:
      return "Invalid program file.  Non Windows or corrupt .exe file";
    case 12:
      return "Not a Windows program";
    case 13:
      return "MS-DOS 4.0 program";
    case 14:
      return "Unknown program type";
    case 15:
      return "Can not run a real mode program";
    case 16:
      return "This program is already running and can only have one instance running";
    case 19:
      return "This is a compressed program file";
    case 20:
      return "One or more run time libraries are missing or corrupt";
    case 21:
      return "This program requires 32bit extension for Windows";
    case 31:
      return "No program associated with this file";
    default:
      return "";
  }
}

int result_of_xdg_open(int outcome) {
  switch (outcome) {
    case 0:
    case kStillRunning:
      return kOpened;
    case 2:  // a file named on the command line does not exist
      return kFileNotFound;
    case 3:    // a tool it needs could not be found
    case 4:    // the action failed: no program takes the file's type
    case 126:  // xdg-open itself could not be run
    case 127:
      return kNoAssociation;
    case kCouldNotStart:
      return kNotEnoughMemory;
    default:  // a usage error, a signal: nothing the user could act on
      return kUnlisted;
  }
}

int xdg_open(const std::string& path, int wait_ms) {
  int checked = check_file(path);
  if (checked <= 32) return checked;
  const std::string program = find_program("xdg-open");
  if (program.empty()) return kNoAssociation;

  // Everything the children need is made before fork: after it, in a process that may run other
  // threads, the children call only async-signal-safe functions.
  std::string arg0 = "xdg-open", arg1 = path;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  const int polls = wait_ms > 0 ? (wait_ms + 19) / 20 : 1;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return kNotEnoughMemory;

  // xdg-open runs as a grandchild: the child waits for it a while, reports, and ends, so a
  // program still running is adopted by init instead of being left for us to reap.
  pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return kNotEnoughMemory;
  }
  if (child == 0) {
    close(fds[0]);
    int outcome = kCouldNotStart;
    pid_t opener = fork();
    if (opener == 0) {
      execve(program.c_str(), argv, environ);
      _exit(127);
    }
    if (opener > 0) {
      outcome = kStillRunning;
      for (int i = 0; i < polls; ++i) {
        int status = 0;
        pid_t r = waitpid(opener, &status, WNOHANG);
        if (r == opener) {
          outcome = WIFEXITED(status) ? WEXITSTATUS(status) : kKilledBySignal;
          break;
        }
        if (r < 0 && errno != EINTR) break;
        struct timespec pause = {0, 20 * 1000 * 1000};
        nanosleep(&pause, nullptr);
      }
    }
    ssize_t ignored = write(fds[1], &outcome, sizeof outcome);
    (void)ignored;
    _exit(0);
  }
  close(fds[1]);
  int outcome = kCouldNotStart;
  ssize_t n;
  do {
    n = read(fds[0], &outcome, sizeof outcome);
  } while (n < 0 && errno == EINTR);
  close(fds[0]);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  if (n != static_cast<ssize_t>(sizeof outcome)) outcome = kCouldNotStart;
  return result_of_xdg_open(outcome);
}

void open_document(std::string_view file_name) {
  open_document(file_name, [](const std::string& path) { return xdg_open(path); });
}

void open_document(std::string_view file_name, const DocumentLauncher& launcher) {
  const std::string name = platform::text::cut(file_name, 255);
  platform::Session* session = platform::Session::current();
  if (session) {
    if (auto handler = session->document_handler()) {
      handler(absolute_path(name));
      return;
    }
  }
  const auto kind = session ? session->kind() : platform::Session::Kind::Batch;
  switch (kind) {
    case platform::Session::Kind::Desktop: {
      // The absolute path cannot be taken for an option or an address by the launcher.
      int result = launcher(absolute_path(name));
      if (result <= 32) tell(session, result, name);
      return;
    }
    case platform::Session::Kind::Web:
      // A web session whose host offers no way to show files.
      tell(session, kNoAssociation, name);
      return;
    case platform::Session::Kind::Batch: {
      int checked = check_file(absolute_path(name));
      if (checked <= 32) {
        tell(session, checked, name);
        return;
      }
      std::cout << absolute_path(name) << std::endl;
      return;
    }
  }
}

}  // namespace qxev
