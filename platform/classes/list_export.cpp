#include "platform/classes/list_export.h"

#include <mutex>

namespace platform {

namespace {
std::mutex g_mutex;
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
  return false;
}

}  // namespace platform
