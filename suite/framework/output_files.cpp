// Where the reports' output files go: one folder the settings name, never a path the user types.
#include <sys/stat.h>

#include <filesystem>

#include "platform/settings/ini.h"
#include "platform/text/text.h"
#include "suite/framework/output.h"

namespace suite {

namespace fs = std::filesystem;

namespace {

// Counted with text::length(), not in bytes. offered_file_name() and the file entry's picture use
// the same 40.
constexpr int kMaxNameLength = 40;

// Judges one byte at a time. Every byte from 0x80 up passes, which lets accented letters through
// without decoding them.
bool allowed(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
         c == '.' || c == '-' || c == '_' || c >= 0x80;
}

}  // namespace

std::string output_folder() {
  std::string configured;
  // No settings manager, no entry and a blank entry all end the same way, with "salidas" below.
  if (const platform::INIClass* settings = platform::current_settings_manager())
    configured = std::string(platform::text::clip(settings->fetch("Salidas", "Carpeta", "")));
  std::error_code ec;
  fs::path folder =
      fs::absolute(configured.empty() ? fs::path("salidas") : fs::path(configured), ec);
  if (ec) folder = configured.empty() ? "salidas" : configured;
  // Only a folder created here gets mode 0700; one that already exists keeps its permissions.
  if (!fs::exists(folder, ec)) {
    // The outputs name employees and their results: the folder is the server user's alone.
    if (fs::create_directories(folder, ec)) ::chmod(folder.c_str(), 0700);
  }
  // Tidies the text only, so "/a/x/../salidas" becomes "/a/salidas"; links are not resolved.
  return folder.lexically_normal().string();
}

OutputPath output_path(const std::string& name) {
  const std::string clipped(platform::text::clip(name));
  if (clipped.empty()) return {{}, "Indique el nombre del archivo de salida."};
  if (platform::text::length(clipped) > kMaxNameLength) {
    return {{},
            "El nombre del archivo de salida admite hasta " + std::to_string(kMaxNameLength) +
                " caracteres."};
  }
  for (unsigned char c : clipped) {
    // Tested before allowed(), which would also refuse a slash, so that a typed path gets the
    // message explaining the folder.
    if (c == '/' || c == '\\') {
      return {{},
              "El archivo de salida \"" + clipped +
                  "\" no puede llevar carpeta: los archivos se guardan en la carpeta de "
                  "salidas " +
                  output_folder() + "."};
    }
    if (!allowed(c)) {
      return {{},
              "El nombre del archivo de salida \"" + clipped +
                  "\" solo admite letras, números, espacios, \".\", \"-\" y \"_\"."};
    }
  }
  // `clipped` is not empty here, so front() is valid. Refusing a leading "." also rules out "."
  // and "..".
  if (clipped.front() == '.' || clipped.front() == '-' || clipped.front() == ' ') {
    return {{},
            "El nombre del archivo de salida \"" + clipped +
                "\" no puede empezar por \".\", \"-\" ni un espacio."};
  }
  // output_folder() tries to create the folder but reports no failure, so its existence is tested
  // here. Whether the file itself exists is not checked.
  const std::string folder = output_folder();
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return {{}, "No existe la carpeta de salidas " + folder + "."};
  return {(fs::path(folder) / clipped).string(), {}};
}

}  // namespace suite
