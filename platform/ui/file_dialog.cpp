/*
 * Resolves the folder of a request to a canonical base and holds user-supplied paths against it,
 * so checking a choice and listing a subfolder share one containment test. check_choice() tests
 * folder, containment, pattern and existence in that order and returns the first failure as text
 * for the user, while folder_entries() answers nullopt. choose_file() checks nothing itself: it
 * passes the request to the display channel of the calling thread and returns the answer.
 */
#include "platform/ui/file_dialog.h"

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "platform/ui/channel.h"

namespace platform::ui {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> base_folder(const FileRequest& request) {
  std::error_code ec;
  fs::path base = request.folder.empty() ? fs::current_path(ec) : fs::path(request.folder);
  if (ec) return std::nullopt;
  // inside() compares paths component by component, so the base must have its links and ".."
  // resolved too; otherwise a file really under it could look as if it lay elsewhere.
  base = fs::weakly_canonical(fs::absolute(base, ec), ec);
  if (ec || !fs::is_directory(base, ec)) return std::nullopt;
  return base;
}

// The path that `p` (relative to `base` unless absolute) stands for once links are resolved,
// when it lies inside `base`; `itself` allows `base` itself.
std::optional<fs::path> inside(const fs::path& base, const fs::path& p, bool itself) {
  std::error_code ec;
  // weakly_canonical resolves the part of the path that exists and only normalises the rest, so a
  // file about to be created still gets a path.
  fs::path resolved = fs::weakly_canonical(p.is_absolute() ? p : base / p, ec);
  if (ec) return std::nullopt;
  // With base /a/b, /a/b/c/x.pdf gives "c/x.pdf", /a/x.pdf gives "../x.pdf" and /a/b gives ".".
  // Whole components are compared, so a name such as "..x" still counts as inside.
  fs::path rel = resolved.lexically_relative(base);
  if (rel.empty() || *rel.begin() == "..") return std::nullopt;
  if (rel == "." && !itself) return std::nullopt;
  return resolved;
}

// Tries the pieces between semicolons in turn: "*.pdf; *.txt" accepts "A.TXT" through its second
// piece. A pattern with nothing but blanks and semicolons accepts any name.
bool matches(std::string_view pattern, const std::string& name) {
  size_t start = 0;
  bool any = false;
  // The bound includes size() so that the last piece is handled as well; start then becomes size()
  // + 1 and the loop ends.
  while (start <= pattern.size()) {
    size_t end = pattern.find(';', start);
    if (end == std::string_view::npos) end = pattern.size();
    std::string one(pattern.substr(start, end - start));
    one.erase(0, one.find_first_not_of(' '));
    one.erase(one.find_last_not_of(' ') + 1);
    if (!one.empty()) {
      any = true;
      // Patterns come from a desktop world where file names ignore case.
      if (fnmatch(one.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
    }
    start = end + 1;
  }
  return !any;
}

}  // namespace

FileChoice check_choice(const FileRequest& request, std::string_view chosen) {
  if (chosen.empty()) return {{}, "Falta el nombre del archivo"};
  auto base = base_folder(request);
  if (!base) return {{}, "No existe la carpeta " + request.folder};
  auto path = inside(*base, fs::path(std::string(chosen)), false);
  if (!path) return {{}, "El archivo debe estar en la carpeta " + base->string()};
  if (!matches(request.pattern, path->filename().string())) {
    return {{}, "El archivo no corresponde a " + request.pattern};
  }
  std::error_code ec;
  if (request.mode == FileRequest::Mode::kOpen) {
    if (!fs::is_regular_file(*path, ec)) return {{}, "No existe el archivo " + std::string(chosen)};
  } else {
    // Saving over an existing file is accepted here; only a folder of that name is refused.
    if (fs::is_directory(*path, ec)) return {{}, std::string(chosen) + " es una carpeta"};
    if (!fs::is_directory(path->parent_path(), ec)) {
      return {{}, "No existe la carpeta de " + std::string(chosen)};
    }
  }
  return {path->string(), {}};
}

std::optional<std::vector<FileEntry>> folder_entries(const FileRequest& request,
                                                     std::string_view subfolder) {
  auto base = base_folder(request);
  if (!base) return std::nullopt;
  // An empty subfolder resolves to the base, which must be listable, hence the true.
  auto dir = inside(*base, fs::path(std::string(subfolder)), true);
  std::error_code ec;
  if (!dir || !fs::is_directory(*dir, ec)) return std::nullopt;
  std::vector<FileEntry> out;
  for (const auto& entry : fs::directory_iterator(*dir, ec)) {
    std::string name = entry.path().filename().string();
    if (entry.is_directory(ec)) {
      out.push_back({name, true});
    } else if (entry.is_regular_file(ec) && matches(request.pattern, name)) {
      out.push_back({name, false});
    }
  }
  // Folders come first; names compare by character code, so "B" precedes "a".
  std::sort(out.begin(), out.end(), [](const FileEntry& a, const FileEntry& b) {
    return a.folder != b.folder ? a.folder : a.name < b.name;
  });
  return out;
}

std::optional<std::string> choose_file(const FileRequest& request) {
  DisplayChannel* channel = DisplayChannel::current();
  if (!channel) throw std::logic_error("a file dialog needs a thread of the display channel");
  return channel->ask(request);
}

}  // namespace platform::ui
