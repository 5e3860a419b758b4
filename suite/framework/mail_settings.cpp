/*
 * Reads the mail section of the current settings into a MailSettings that send_mail can use. The
 * values are checked in turn, and the first one that cannot be used puts a Spanish phrase in error
 * and ends the reading, so the fields after it keep their defaults. Callers should test ok()
 * before using the rest.
 */
#include "suite/framework/mail_settings.h"

#include <sys/stat.h>

#include <fstream>

#include "platform/settings/ini.h"
#include "platform/text/text.h"

namespace suite {

namespace {

constexpr const char* kSection = "Correo";

// A missing key and a blank one both come back empty.
std::string setting(const platform::INIClass& ini, const std::string& key) {
  return std::string(platform::text::clip(ini.fetch(kSection, key, "")));
}

std::string where(const std::string& key) {
  return " (" + key + ", en la sección [" + kSection + "] de la configuración)";
}

// The password kept in a file of its own, which only the server's user may read.
std::string password_from_file(const std::string& path, std::string& error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    error = "no se encontró el archivo de la clave del correo " + path;
    return {};
  }
  // Any permission for group or others is refused: mode 0600 passes, while 0640 leaves 040 under
  // the mask and fails.
  if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    error = "el archivo de la clave del correo " + path +
            " lo pueden leer otros usuarios del servidor; déjelo solo para su dueño (chmod 600)";
    return {};
  }
  std::ifstream in(path);
  std::string line;
  // An empty file counts as unreadable. Only the first line is the password, and its blanks are
  // kept.
  if (!in || !std::getline(in, line)) {
    error = "no se pudo leer el archivo de la clave del correo " + path;
    return {};
  }
  // A file saved with Windows line ends leaves a carriage return that would otherwise become part
  // of the password.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

MailSettings mail_settings(const std::string& company) {
  MailSettings s;
  const platform::INIClass* ini = platform::current_settings_manager();
  if (!ini) {
    s.error = "no hay archivo de configuración con los datos del correo";
    return s;
  }
  s.server.host = setting(*ini, "Servidor");
  if (s.server.host.empty()) {
    s.error = "no está indicado el servidor de correo" + where("Servidor");
    return s;
  }
  const std::string port = setting(*ini, "Puerto");
  if (!port.empty()) {
    int value = 0;
    bool digits = port.size() <= 5;
    for (char c : port) {
      if (c < '0' || c > '9')
        digits = false;
      else
        value = value * 10 + (c - '0');
    }
    // "70000" has five digits but is beyond the range, and "0" is below it. A missing port leaves
    // 0, from which send_mail picks the port by the security.
    if (!digits || value < 1 || value > 65535) {
      s.error =
          "el puerto del correo \"" + port + "\" no es un número entre 1 y 65535" + where("Puerto");
      return s;
    }
    s.server.port = value;
  }
  // Without a word on it the mail goes encrypted: plain text only when asked for by name.
  const std::string security = platform::text::upper(setting(*ini, "Seguridad"));
  if (security.empty() || security == "STARTTLS") {
    s.server.security = MailSecurity::kStartTls;
  } else if (security == "TLS" || security == "SSL") {
    s.server.security = MailSecurity::kTls;
  } else if (security == "NINGUNA") {
    s.server.security = MailSecurity::kNone;
  } else {
    s.error = "la seguridad del correo \"" + setting(*ini, "Seguridad") +
              "\" no es STARTTLS, TLS ni Ninguna" + where("Seguridad");
    return s;
  }
  s.server.user = setting(*ini, "Usuario");
  // Taken without clipping, unlike the other values, so blanks at its end are kept.
  s.server.password = ini->fetch(kSection, "Clave", "");
  const std::string password_file = setting(*ini, "ArchivoClave");
  if (!password_file.empty()) {
    // The file wins over Clave, and a failure to read it does not fall back on Clave.
    s.server.password = password_from_file(password_file, s.error);
    if (!s.error.empty()) return s;
  }
  s.server.ca_file = setting(*ini, "CertificadosCA");
  s.sender = setting(*ini, "Remitente");
  if (s.sender.empty()) {
    s.error = "no está indicado el remitente del correo" + where("Remitente");
    return s;
  }
  const std::string code(platform::text::clip(company));
  // For company "01" the key Destinatario.01 is tried first, then Destinatario. When both are
  // blank the recipient stays empty without an error, so the caller has to check it.
  if (!code.empty()) s.recipient = setting(*ini, "Destinatario." + code);
  if (s.recipient.empty()) s.recipient = setting(*ini, "Destinatario");
  return s;
}

}  // namespace suite
