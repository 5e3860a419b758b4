/*
 * Runs the CUPS programs lpstat and lp through run_program() and turns what they leave into a list
 * of printers or a sentence for the user. Names are screened for control characters in both
 * directions, whether read from lpstat or passed to lp. Listing failures just give an empty list,
 * while printing failures are told apart and their details logged.
 */
#include "suite/framework/printing.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/db/database.h"
#include "suite/framework/program_run.h"

namespace suite {

namespace {

// Keeps what lp printed to a single log line, however many it wrote.
std::string one_line(std::string s) {
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

bool has_control_characters(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

}  // namespace

// The limit of ten seconds bounds how long the device window can wait for its list; on a timeout
// the printer is typed by hand instead.
std::vector<std::string> cups_printers() {
  ProgramRun run = run_program({"lpstat", "-e"}, std::chrono::seconds(10));
  std::vector<std::string> printers;
  if (!run.ok()) return printers;
  size_t start = 0;
  // With "<", the newline that ends the last name does not produce an extra empty entry.
  while (start < run.out.size()) {
    size_t end = run.out.find('\n', start);
    if (end == std::string::npos) end = run.out.size();
    std::string name = run.out.substr(start, end - start);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\r')) name.pop_back();
    if (!name.empty() && !has_control_characters(name)) printers.push_back(name);
    start = end + 1;
  }
  return printers;
}

std::string print_file(const std::string& printer, int copies, const std::string& file) {
  const std::string what = "No se pudo imprimir el archivo " + file;
  if (printer.empty()) return what + ": no se indicó la impresora.";
  // front() relies on the empty name having returned above.
  if (has_control_characters(printer) || printer.front() == '-')
    return what + ": el nombre de impresora \"" + printer + "\" no es válido.";
  if (copies < kMinCopies || copies > kMaxCopies) {
    return what + ": el número de copias debe estar entre " + std::to_string(kMinCopies) + " y " +
           std::to_string(kMaxCopies) + ".";
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return what + ": el archivo no existe.";

  // Each argument is passed on its own, so blanks or quotes in the file name need no escaping. The
  // "--" ends the options, so a file name starting with "-" is not read as one.
  ProgramRun run = run_program({"lp", "-d", printer, "-n", std::to_string(copies), "--", file});
  // The order matters: `finished` means something only for a program that started, and the exit
  // code only for one that was not stopped.
  if (!run.started) {
    platform::db::log_line("lp no se pudo iniciar: " + std::string(std::strerror(run.start_error)));
    if (run.start_error == ENOENT)
      return what + ": el programa de impresión (lp) no está instalado en el servidor.";
    return what + ": no se pudo iniciar el programa de impresión (lp).";
  }
  if (!run.finished) {
    platform::db::log_line("lp detenido tras esperar demasiado, impresora " + printer);
    return what + ": el servicio de impresión no respondió a tiempo.";
  }
  if (run.exit_code != 0) {
    platform::db::log_line("lp -d " + printer + " terminó con " + std::to_string(run.exit_code) +
                           ": " + one_line(run.err));
    // Depends on the English wording of lp; a message in another language gets the general
    // sentence below.
    if (run.err.find("does not exist") != std::string::npos)
      return what + ": la impresora " + printer + " no existe.";
    return what + " en la impresora " + printer +
           ": el servicio de impresión rechazó el trabajo (código " +
           std::to_string(run.exit_code) + ").";
  }
  return {};
}

}  // namespace suite
