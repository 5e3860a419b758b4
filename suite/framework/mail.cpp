/*
 * Sends one plain-text message with attachments over SMTP. send_mail checks the host, the
 * addresses and the login rule, then sets up a libcurl handle with recipients, headers and MIME
 * parts, runs the transfer and has reason turn a failure into a Spanish phrase. The addresses must
 * be checked before they are joined into header lines, as that check keeps line breaks out of
 * From, To and Cc; the subject is cleaned by header_text instead. libcurl does not copy the lists
 * or the MIME tree, so owning pointers keep them alive through the transfer and free them on each
 * return.
 */
#include "suite/framework/mail.h"

#include <curl/curl.h>

#include <cctype>
#include <ctime>
#include <memory>
#include <mutex>

#include "platform/db/database.h"

namespace suite {

namespace {

bool has_control_characters(const std::string& s) {
  // The bytes are taken as unsigned: where char is signed, the bytes of an accented letter would
  // be negative and pass for control characters.
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

bool is_ascii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// Turns each three bytes into four characters of six bits: "Man" gives "TWFu".
std::string base64(const std::string& in) {
  static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    unsigned v = (static_cast<unsigned char>(in[i]) << 16) |
                 (static_cast<unsigned char>(in[i + 1]) << 8) |
                 static_cast<unsigned char>(in[i + 2]);
    out += table[(v >> 18) & 63];
    out += table[(v >> 12) & 63];
    out += table[(v >> 6) & 63];
    out += table[v & 63];
  }
  // One or two bytes are left over. "M" gives "TQ==" and "Ma" gives "TWE=": the missing bits count
  // as zero and "=" fills the group up to four.
  if (i < in.size()) {
    unsigned v = static_cast<unsigned char>(in[i]) << 16;
    if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
    out += table[(v >> 18) & 63];
    out += table[(v >> 12) & 63];
    out += i + 1 < in.size() ? table[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// A header text with accents travels as an encoded word.
std::string header_text(std::string text) {
  // A line break in the subject would start a new header line, so control characters become
  // blanks.
  for (char& ch : text)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = ' ';
  if (is_ascii(text)) return text;
  // "Año" is the bytes 41 C3 B1 6F in UTF-8 and becomes "=?UTF-8?B?QcOxbw==?=".
  return "=?UTF-8?B?" + base64(text) + "?=";
}

std::string date_header() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  gmtime_r(&now, &t);
  // Mail dates use English names whatever the locale, so they come from these tables and not from
  // strftime. Time 0 gives "Date: Thu, 01 Jan 1970 00:00:00 +0000".
  static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char buf[64];
  std::snprintf(buf, sizeof buf, "Date: %s, %02d %s %04d %02d:%02d:%02d +0000", days[t.tm_wday],
                t.tm_mday, months[t.tm_mon], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}

std::string joined(const std::vector<std::string>& addresses) {
  std::string out;
  for (const auto& a : addresses) out += (out.empty() ? "" : ", ") + a;
  return out;
}

struct SlistFree {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct MimeFree {
  void operator()(curl_mime* m) const { curl_mime_free(m); }
};
struct EasyFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
using Slist = std::unique_ptr<curl_slist, SlistFree>;

// Returns false when memory runs out; the list then stays whole and still owned.
bool append(Slist& list, const std::string& line) {
  curl_slist* next = curl_slist_append(list.get(), line.c_str());
  if (!next) return false;
  (void)list.release();
  // On a list that has entries, libcurl returns the same head. The pointer is released first
  // because reset would otherwise free the very list it is given.
  list.reset(next);
  return true;
}

// Goes by the text after the last dot, in lower case: "Informe.PDF" is a PDF, and a name without a
// dot falls through to the general type.
std::string content_type(const std::string& name) {
  auto dot = name.rfind('.');
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "wmf") return "image/wmf";
  if (ext == "pdf") return "application/pdf";
  if (ext == "txt" || ext == "wkt" || ext == "ktt") return "text/plain; charset=UTF-8";
  return "application/octet-stream";
}

std::string reason(CURLcode code, long smtp_code, const MailServer& server, int port) {
  const std::string at = server.host + " (puerto " + std::to_string(port) + ")";
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return "no se encontró el servidor de correo " + server.host;
    case CURLE_COULDNT_CONNECT:
      return "el servidor de correo " + at + " no acepta la conexión";
    case CURLE_OPERATION_TIMEDOUT:
      return "el servidor de correo " + at + " no respondió a tiempo";
    case CURLE_PEER_FAILED_VERIFICATION:
#if LIBCURL_VERSION_NUM < 0x073e00
    // From 7.62.0 on this name is an alias of the code above, and a repeated case value would not
    // compile.
    case CURLE_SSL_CACERT:
#endif
      return "el certificado del servidor de correo " + server.host +
             " no es de confianza o no corresponde a su nombre";
    case CURLE_SSL_CACERT_BADFILE:
      return "no se pudo leer el archivo de certificados de confianza " + server.ca_file;
    case CURLE_SSL_CONNECT_ERROR:
      return "no se pudo establecer la conexión cifrada con el servidor de correo " + at;
    case CURLE_USE_SSL_FAILED:
      return "el servidor de correo " + at + " no ofrece conexión cifrada (STARTTLS)";
    case CURLE_LOGIN_DENIED:
      return "el servidor de correo rechazó el usuario o la clave";
    case CURLE_READ_ERROR:
    case CURLE_FILE_COULDNT_READ_FILE:
      return "no se pudo leer uno de los archivos adjuntos";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
      return "se cortó la conexión con el servidor de correo " + at;
    case CURLE_REMOTE_ACCESS_DENIED:
      return "el servidor de correo rechazó el remitente o un destinatario" +
             (smtp_code > 0 ? " (respuesta " + std::to_string(smtp_code) + ")" : std::string());
    // The SMTP reply number is added when there is one; 0 means the server gave none.
    default:
      return "el servidor de correo no aceptó el mensaje" +
             (smtp_code > 0 ? " (respuesta " + std::to_string(smtp_code) + ")" : std::string());
  }
}

}  // namespace

bool plain_mail_address(const std::string& address) {
  if (address.empty() || address.size() > 254 || has_control_characters(address)) return false;
  auto at = address.find('@');
  // Needs exactly one "@" with something on both sides: "a@b" passes, while "@b", "a@" and "a@b@c"
  // do not.
  if (at == 0 || at == std::string::npos || at + 1 >= address.size() ||
      address.find('@', at + 1) != std::string::npos)
    return false;
  // These characters could end the angle brackets put around the address or split it into several
  // in a To or Cc line.
  for (char c : address)
    if (c == ' ' || c == '<' || c == '>' || c == ',' || c == ';' || c == '"' || c == '(' ||
        c == ')' || c == '\\' || c == '[' || c == ']' || c == ':')
      return false;
  return true;
}

std::string send_mail(const MailServer& server, const MailMessage& message) {
  if (server.host.empty() || has_control_characters(server.host))
    return "no está indicado el servidor de correo";
  if (!plain_mail_address(message.from))
    return "la dirección del remitente \"" + message.from + "\" no es válida";
  if (message.to.empty()) return "no hay destinatario";
  for (const auto& list : {message.to, message.cc})
    for (const auto& a : list)
      if (!plain_mail_address(a)) return "la dirección \"" + a + "\" no es válida";
  // A password is never sent where anyone on the way could read it.
  if (server.security == MailSecurity::kNone && !server.user.empty())
    return "la conexión sin cifrar no admite usuario y clave; indique STARTTLS o TLS";

  static std::once_flag initialised;
  // The global set-up is process-wide, so it runs once even when several threads send their first
  // mail together.
  std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  std::unique_ptr<CURL, EasyFree> curl(curl_easy_init());
  if (!curl) return "no hay memoria para preparar el correo";
  CURL* c = curl.get();
  // An explicit port wins; otherwise the kind of security decides, so kTls without a port uses
  // 465.
  const int port = server.port > 0                              ? server.port
                   : server.security == MailSecurity::kTls      ? 465
                   : server.security == MailSecurity::kStartTls ? 587
                                                                : 25;
  // A host written as an IPv6 address goes in brackets in the URL.
  const std::string host =
      server.host.find(':') != std::string::npos ? "[" + server.host + "]" : server.host;
  const std::string url =
      std::string(server.security == MailSecurity::kTls ? "smtps://" : "smtp://") + host + ":" +
      std::to_string(port);
  char error[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  // Keeps libcurl from using signals for its timeouts, which would be unsafe in a program with
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 20L);
  // Limits the whole transfer, attachments included, not just the wait for a reply.
  curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(server.timeout_seconds));
  // CURLUSESSL_ALL makes the transfer fail when the server offers no STARTTLS, instead of going on
  // unencrypted.
  curl_easy_setopt(c, CURLOPT_USE_SSL,
                   server.security == MailSecurity::kNone ? static_cast<long>(CURLUSESSL_NONE)
                                                          : static_cast<long>(CURLUSESSL_ALL));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  // Sets the lowest version accepted; newer ones can still be negotiated.
  curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  if (!server.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, server.ca_file.c_str());
  if (!server.user.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, server.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, server.password.c_str());
  }
  const std::string from = "<" + message.from + ">";
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
  Slist recipients;
  // This list decides who receives the mail. The To and Cc headers made below are only text for
  // the reader, so copies must be added here too.
  for (const auto& list : {message.to, message.cc})
    for (const auto& a : list)
      if (!append(recipients, "<" + a + ">")) return "no hay memoria para preparar el correo";
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());

  Slist headers;
  bool made = append(headers, date_header()) && append(headers, "From: " + message.from) &&
              append(headers, "To: " + joined(message.to)) &&
              (message.cc.empty() || append(headers, "Cc: " + joined(message.cc))) &&
              append(headers, "Subject: " + header_text(message.subject));
  if (!made) return "no hay memoria para preparar el correo";
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

  std::unique_ptr<curl_mime, MimeFree> mime(curl_mime_init(c));
  curl_mimepart* text = curl_mime_addpart(mime.get());
  // The body is read up to its first zero byte.
  curl_mime_data(text, message.body.c_str(), CURL_ZERO_TERMINATED);
  curl_mime_type(text, "text/plain; charset=UTF-8");
  // Accents travel through servers that take 7-bit text only.
  curl_mime_encoder(text, "quoted-printable");
  for (const auto& a : message.attachments) {
    curl_mimepart* part = curl_mime_addpart(mime.get());
    // The contents are read during the transfer, so a file that fails later is reported through
    // CURLE_READ_ERROR in reason.
    if (curl_mime_filedata(part, a.path.c_str()) != CURLE_OK)
      return "no se pudo leer el archivo adjunto " + a.path;
    // Must follow curl_mime_filedata, which sets the name to that of the file on disk.
    curl_mime_filename(part, a.name.c_str());
    curl_mime_type(part, content_type(a.name).c_str());
    curl_mime_encoder(part, "base64");
  }
  curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());

  CURLcode rc = curl_easy_perform(c);
  if (rc == CURLE_OK) return {};
  long smtp_code = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &smtp_code);
  // The log gets the technical text and the recipients but no password; the caller gets the phrase
  // from reason.
  platform::db::log_line(
      "correo a " + joined(message.to) + " por " + server.host + ":" + std::to_string(port) +
      " no enviado: " + curl_easy_strerror(rc) +
      (error[0] ? std::string(" (") + error + ")" : std::string()) +
      (smtp_code > 0 ? " respuesta " + std::to_string(smtp_code) : std::string()));
  return reason(rc, smtp_code, server, port);
}

}  // namespace suite
