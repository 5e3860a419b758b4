#pragma once
// Mail over SMTP through libcurl: the server's settings, one message with its attachments.
#include <string>
#include <vector>

namespace suite {

enum class MailSecurity { kStartTls, kTls, kNone };

struct MailServer {
  std::string host{};
  int port = 0;  // 0: 587 with STARTTLS, 465 with TLS, 25 without
  MailSecurity security = MailSecurity::kStartTls;
  std::string user{};      // empty: no login
  std::string password{};  // never logged nor shown
  std::string ca_file{};   // PEM certificates the server's must be signed by; empty: the system's
  int timeout_seconds = 120;
};

struct MailAttachment {
  std::string path{};  // the file sent
  std::string name{};  // the name it carries in the mail
};

struct MailMessage {
  std::string from{};
  std::vector<std::string> to{}, cc{};
  std::string subject{};
  std::string body{};  // plain UTF-8 text
  std::vector<MailAttachment> attachments{};
};

// Whether `address` is one plain mail address (local@domain, no blanks, angle brackets or
// line breaks), so that it can neither add headers nor recipients.
bool plain_mail_address(const std::string& address);

// Sends `message` through `server`, the server's certificate verified. Returns an empty text
// when the server took the message, otherwise why not, as the end of a Spanish sentence
// ("el servidor de correo rechazó el usuario o la clave"); libcurl's own text goes to the
// server's log only.
std::string send_mail(const MailServer& server, const MailMessage& message);

}  // namespace suite
