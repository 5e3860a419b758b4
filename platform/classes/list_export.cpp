/*
 * Keeps one process-wide factory of sheet writers behind a mutex, derives a temporary folder from
 * the process id, and maps the two sheet formats to their text names and back.
 */
#include "platform/classes/list_export.h"

#include <unistd.h>

#include <filesystem>
#include <mutex>

namespace platform {

namespace {
std::mutex g_mutex;
// A function-local static is built on first use, whatever the order of static initialisation; both
// callers lock g_mutex first.
SheetWriterFactory& factory() {
  static SheetWriterFactory f;
  return f;
}
}  // namespace

void install_sheet_writers(SheetWriterFactory f) {
  std::lock_guard g(g_mutex);
  factory() = std::move(f);
}

const SheetWriterFactory& sheet_writers() {
  std::lock_guard g(g_mutex);
  return factory();
}

namespace {
std::filesystem::path folder_path() {
  return std::filesystem::temp_directory_path() / ("qxev-exportar-" + std::to_string(getpid()));
}
}  // namespace

std::string list_export_folder() {
  const auto dir = folder_path();
  std::filesystem::create_directories(dir);
  // Sets the mode outright, whatever the umask gave and also when the folder already existed.
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);
  return dir.string();
}

void remove_list_exports() {
  // With an error code, a failed removal is ignored rather than thrown.
  std::error_code ec;
  std::filesystem::remove_all(folder_path(), ec);
}

std::string_view sheet_format_name(SheetFormat format) {
  return format == SheetFormat::kXlsx ? "xlsx" : "csv";
}

bool sheet_format_of(std::string_view name, SheetFormat& format) {
  if (name == "xlsx") {
    format = SheetFormat::kXlsx;
    return true;
  }
  if (name == "csv") {
    format = SheetFormat::kCsv;
    return true;
  }
  // An unknown name leaves `format` untouched.
  return false;
}

}  // namespace platform
