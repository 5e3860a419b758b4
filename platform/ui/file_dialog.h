#pragma once
// The file dialog: the user chooses a file to open or to save inside the folder the procedure
// names; a choice outside that folder, or not matching its pattern, is refused.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

struct FileRequest {
  enum class Mode { kOpen, kSave };
  Mode mode = Mode::kOpen;
  std::string title{};
  std::string folder{};   // where the user chooses (subfolders too); empty: the working folder
  std::string pattern{};  // "*.pdf", or several separated by ";"; empty for any file
  std::string name{};     // the file name offered at first
};

// A choice checked against its request: the absolute path chosen, or why it is refused (a text
// for the user).
struct FileChoice {
  std::string path{};
  std::string error{};
  bool ok() const { return error.empty(); }
};

// Checks what the user chose (a path absolute or relative to the folder): it must lie inside
// the folder once links are resolved, match the pattern, exist when opening, and have an
// existing folder when saving.
FileChoice check_choice(const FileRequest& request, std::string_view chosen);

struct FileEntry {
  std::string name{};
  bool folder = false;
};

// What a dialog lists in `subfolder` (relative to the request's folder): its folders, then its
// files that match the pattern, each by name; nullopt when it is not a folder inside the
// request's folder.
std::optional<std::vector<FileEntry>> folder_entries(const FileRequest& request,
                                                     std::string_view subfolder);

// Shows the dialog on the calling procedure thread; the path chosen, or nullopt when the user
// cancels. Throws platform::Halt when the session halts or ends meanwhile.
std::optional<std::string> choose_file(const FileRequest& request);

}  // namespace platform::ui
