#include "qxev/scoring/calc_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/session/errors.h"
#include "platform/session/session.h"
#include "platform/settings/ini.h"
#include "platform/text/text.h"
#include "qxev/frame/module.h"

namespace qxev::scoring {

namespace {

constexpr size_t kFlushBytes = 1 << 16;

// The user's name as part of a file name: letters, digits, '.', '-' and '_' as they are, every
// other byte as %XX, so that no name reaches another folder and two names never meet.
std::string file_name_part(const std::string& user) {
  constexpr const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : user) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || (c == '.' && !out.empty())) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// The first `width` characters of a UTF-8 line.
std::string_view cut_keeping_blanks(std::string_view s, int width) {
  if (s.size() <= static_cast<size_t>(width)) return s;
  int chars = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (chars == width) return s.substr(0, i);
      ++chars;
    }
  }
  return s;
}

}  // namespace

std::string log_number(double value) { return platform::text::plain_number(value); }

std::string log_count(long value) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%ld", value);
  return buf;
}

std::string log_path() {
  std::string configured;
  if (platform::INIClass* settings = qxev::settings_manager())
    configured = settings->fetch("RRU", "Archivo", "");
  std::error_code ec;
  if (!configured.empty()) {
    auto p = std::filesystem::absolute(configured, ec);
    return ec ? configured : p.string();
  }
  platform::Session* session = platform::Session::current();
  std::string user = session ? session->user() : std::string();
  auto dir = std::filesystem::temp_directory_path(ec);
  if (ec) dir = "/tmp";
  return (std::filesystem::absolute(dir, ec) /
          ("qxev-calificacion-" + file_name_part(user) + ".txt"))
      .string();
}

CalcLog::CalcLog(std::string path) : path_(std::move(path)) {}

// One report per calculation is enough for the user to act on.
void CalcLog::report(const std::string& text, int error) {
  if (reported_) return;
  reported_ = true;
  if (platform::ErrorClass* reporter = qxev::error_reporter())
    reporter->report(platform::ErrorCode::Message, text, std::strerror(error));
}

CalcLog::~CalcLog() { close(); }

void CalcLog::reset() {
  close();
  size_ = 0;
  if (unlink(path_.c_str()) != 0 && errno != ENOENT) {
    const int error = errno;
    report("No se pudo borrar el registro del calculo " + path_, error);
    return;
  }
  // Created anew, never through a link another user left in a shared folder, and readable only
  // by its owner: the log names employees and their scores.
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    const int error = errno;
    report("No se pudo crear el registro del calculo " + path_, error);
  }
}

void CalcLog::write(std::string_view line) {
  std::string_view cut = cut_keeping_blanks(line, kLogLineWidth);
  pending_.append(cut);
  pending_ += '\n';
  size_ += cut.size() + 1;
  if (pending_.size() >= kFlushBytes) flush();
}

void CalcLog::flush() {
  if (fd_ < 0) {
    pending_.clear();
    return;
  }
  size_t done = 0;
  while (done < pending_.size()) {
    ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
    if (n < 0) {
      const int error = errno;
      if (error == EINTR) continue;
      report("No se pudo escribir el registro del calculo " + path_, error);
      break;
    }
    done += static_cast<size_t>(n);
  }
  pending_.clear();
}

void CalcLog::truncate(uint64_t size) {
  if (size >= size_) return;
  flush();
  size_ = size;
  if (fd_ < 0) return;
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0 ||
      ::lseek(fd_, static_cast<off_t>(size), SEEK_SET) < 0)
    report("No se pudo escribir el registro del calculo " + path_, errno);
}

void CalcLog::close() {
  flush();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool CalcLog::exists() const {
  struct stat st;
  return ::stat(path_.c_str(), &st) == 0;
}

}  // namespace qxev::scoring
