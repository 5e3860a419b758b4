// O_ENVIARMAIL: the pages of a report, listed in its page-list file, go by mail as attachments.
// Nothing is moved or deleted: a mail that fails leaves every page file where it was.
#include <filesystem>
#include <fstream>

#include "platform/db/database.h"
#include "platform/text/text.h"
#include "platform/ui/channel.h"
#include "platform/ui/message_box.h"
#include "suite/framework/mail_settings.h"
#include "suite/framework/output.h"

namespace suite {

namespace fs = std::filesystem;

namespace {

// `p` once links are resolved, when it lies inside `folder`.
bool inside(const fs::path& folder, const fs::path& p, fs::path& resolved) {
  std::error_code ec;
  // Both paths are resolved before they are compared, so a link that sits in the folder but points
  // elsewhere is judged by its target. A path that cannot be resolved counts as outside.
  resolved = fs::weakly_canonical(p, ec);
  if (ec) return false;
  fs::path base = fs::weakly_canonical(folder, ec);
  if (ec) return false;
  fs::path rel = resolved.lexically_relative(base);
  // With the folder /a/salidas, /a/salidas/x.wmf gives "x.wmf" and passes, /a/otra/x.wmf gives
  // "../otra/x.wmf" and fails, and the folder itself gives "." and fails.
  return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

// Splits at each comma or semicolon, trims blanks and drops empty pieces: "uno; dos,," gives "uno"
// and "dos". Nothing checks here that a piece is a well-formed address.
std::vector<std::string> addresses(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  // `start` may equal the size after a final separator; that pass finds an empty piece, then moves
  // `start` past the end and stops the loop.
  while (start <= text.size()) {
    size_t end = text.find_first_of(",;", start);
    if (end == std::string::npos) end = text.size();
    std::string one = text.substr(start, end - start);
    // For a piece of blanks only, the search returns npos and this erase empties it; the next line
    // then computes npos + 1 = 0 and erases nothing more.
    one.erase(0, one.find_first_not_of(' '));
    one.erase(one.find_last_not_of(' ') + 1);
    if (!one.empty()) out.push_back(one);
    start = end + 1;
  }
  return out;
}

// The page files of a page list: every line after the first names one.
std::string read_pages(const fs::path& list, const fs::path& folder,
                       std::vector<MailAttachment>& pages) {
  std::ifstream in(list);
  if (!in) return "no se encontró la lista de páginas " + list.string();
  std::string line;
  bool layout = true;
  while (std::getline(in, line)) {
    // getline strips only the "\n", so a list with Windows line ends would leave a "\r" on each
    // name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (layout) {
      layout = false;
      continue;
    }
    std::string name(platform::text::clip(line));
    if (name.empty()) continue;
    fs::path p(name);
    // A relative name is taken from the list's own folder, not from the process's working folder.
    if (p.is_relative()) p = list.parent_path() / p;
    fs::path resolved;
    if (!inside(folder, p, resolved))
      return "la página " + name + " no está en la carpeta de salidas " + folder.string();
    // The resolved path is the one tested and attached, so the file sent is the one that passed
    // inside(). One bad page fails the whole list; no partial mail goes out.
    std::error_code ec;
    if (!fs::is_regular_file(resolved, ec)) return "no se encontró la página " + name;
    pages.push_back({resolved.string(), resolved.filename().string()});
  }
  if (pages.empty())
    return "la lista de páginas " + list.filename().string() + " no nombra ninguna";
  return {};
}

}  // namespace

// Checks run in order: the list's place, its pages, the mail settings, the recipients. send_mail
// comes last, so any earlier failure returns its sentence before anything is sent.
std::string mail_report(const std::string& company, const std::string& to, const std::string& copy,
                        const std::string& subject, const std::string& report_file,
                        const std::string& process, bool attach, const std::string& body) {
  const std::string report(platform::text::clip(report_file));
  const std::string process_name(platform::text::clip(process));
  const std::string failed =
      "No se pudo enviar por correo el informe " + fs::path(report).filename().string() + ": ";
  const fs::path folder(output_folder());
  const std::string kept = ". Las páginas siguen en la carpeta " + folder.string() + ".";

  // inside() fills `list` with the resolved path, and the steps below use that instead of the text
  // the caller gave.
  fs::path list;
  if (report.empty() || !inside(folder, report, list))
    return failed + "la lista de páginas no está en la carpeta de salidas " + folder.string() + ".";
  std::vector<MailAttachment> pages;
  if (std::string e = read_pages(list, folder, pages); !e.empty()) return failed + e + kept;

  MailSettings settings = mail_settings(company);
  if (!settings.ok()) return failed + settings.error + kept;
  MailMessage m;
  m.from = settings.sender;
  // A blank `to` falls back to the recipient in the settings. A blank `copy` simply gives an empty
  // list.
  m.to = addresses(platform::text::clip(to).empty() ? settings.recipient : to);
  m.cc = addresses(copy);
  // Tested on the parsed list rather than the text, because a `to` such as ";" is not blank and
  // still yields no address.
  if (m.to.empty()) {
    return failed + "no está indicado el destinatario de los informes (Destinatario, en la " +
           "sección [Correo] de la configuración)" + kept;
  }
  const std::string count = std::to_string(pages.size());
  // A blank subject is composed: process "INF:Ventas" and company "01" give "Informe INF:Ventas de
  // la compañía 01"; with a blank company the last part is left out.
  m.subject = !platform::text::clip(subject).empty()
                  ? std::string(platform::text::clip(subject))
                  : "Informe " + process_name +
                        (platform::text::clip(company).empty()
                             ? std::string()
                             : " de la compañía " + std::string(platform::text::clip(company)));
  if (!platform::text::clip(body).empty()) {
    m.body = body;
  } else {
    m.body = (attach ? "Se adjuntan las " : "El informe tiene ") + count + " páginas del informe " +
             process_name + ".\r\n";
    // Without attachments the mail still tells where the pages are, one path to a line.
    if (!attach)
      for (const auto& p : pages) m.body += p.path + "\r\n";
  }
  if (attach) m.attachments = pages;

  if (std::string e = send_mail(settings.server, m); !e.empty()) return failed + e + kept;
  platform::db::log_line("informe " + list.filename().string() + " enviado por correo (" + count +
                         " páginas)");
  return {};
}

// Runs mail_report() and only decides how the outcome is told.
void O_ENVIARMAIL(int mode, const std::string& company, const std::string& to,
                  const std::string& copy, const std::string& subject,
                  const std::string& report_file, const std::string& process, int attach,
                  const std::string& body) {
  (void)mode;  // one way of sending is all there is
  std::string error =
      mail_report(company, to, copy, subject, report_file, process, attach != 0, body);
  // With no display channel there is no user to show a message to, so the error goes to the log. A
  // success needs nothing more, since mail_report() has logged it already.
  if (!platform::ui::DisplayChannel::current()) {
    if (!error.empty()) platform::db::log_line(error);
    return;
  }
  if (error.empty()) {
    platform::ui::message({.caption = "Correo",
                           .text = "El informe se envió por correo.",
                           .icon = platform::ui::Icon::kInformation});
  } else {
    platform::ui::message(
        {.caption = "Correo", .text = error, .icon = platform::ui::Icon::kExclamation});
  }
}

}  // namespace suite
