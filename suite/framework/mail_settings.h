#pragma once
// The mail settings of the settings file (section [Correo]).
#include <string>

#include "suite/framework/mail.h"

namespace suite {

struct MailSettings {
  MailServer server{};
  std::string sender{};
  std::string recipient{};  // the company's recipient of reports
  std::string error{};  // why the settings cannot be used (a Spanish phrase); empty when they can
  bool ok() const { return error.empty(); }
};

// The mail settings for the reports of `company`: Destinatario.<company> before Destinatario.
MailSettings mail_settings(const std::string& company);

}  // namespace suite
