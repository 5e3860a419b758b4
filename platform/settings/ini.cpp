#include "platform/settings/ini.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "platform/text/text.h"

namespace platform {

namespace {

// Two managers may share one file (the host's and the module's own): their read-modify-write
// cycles are serialised process-wide so that neither loses the other's update.
std::mutex& file_mutex() {
  static std::mutex m;
  return m;
}

std::atomic<INIClass*> current_manager{nullptr};

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool same_name(std::string_view a, std::string_view b) {
  return text::upper(trim(a)) == text::upper(trim(b));
}

[[noreturn]] void fail(const std::string& what, const std::string& path, int err) {
  throw std::runtime_error(what + " " + path + ": " + std::strerror(err));
}

// What a line of a settings file is.
struct Parsed {
  enum class Kind { kOther, kSection, kEntry } kind = Kind::kOther;
  std::string_view name;   // section or key, trimmed
  std::string_view value;  // entry value, trimmed
  size_t value_at = 0;     // where the value starts in the line (blanks after "=" included)
};

struct IniFile {
  std::vector<std::string> lines;  // without line ends
  std::string eol = "\n";          // a file written with CR LF keeps them

  Parsed parse(size_t i) const {
    std::string_view line = lines[i];
    if (i == 0 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    Parsed p;
    const std::string_view t = trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '#') return p;
    if (t.front() == '[') {
      const size_t close = t.find(']');
      if (close == std::string_view::npos) return p;
      p.kind = Parsed::Kind::kSection;
      p.name = trim(t.substr(1, close - 1));
      return p;
    }
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return p;
    p.kind = Parsed::Kind::kEntry;
    p.name = trim(line.substr(0, eq));
    p.value = trim(line.substr(eq + 1));
    p.value_at = static_cast<size_t>(line.data() - lines[i].data()) + eq + 1;
    return p;
  }

  // Indexes of the lines holding `key` in `section`, in file order.
  std::vector<size_t> entries(std::string_view section, std::string_view key) const {
    std::vector<size_t> found;
    bool in_section = trim(section).empty();
    for (size_t i = 0; i < lines.size(); ++i) {
      const Parsed p = parse(i);
      if (p.kind == Parsed::Kind::kSection) {
        in_section = same_name(p.name, section);
      } else if (in_section && p.kind == Parsed::Kind::kEntry && same_name(p.name, key)) {
        found.push_back(i);
      }
    }
    return found;
  }

  // Where a new entry of `section` goes: after the last entry of the section's first block, or
  // right after its header; npos when the section is not in the file.
  size_t insertion_point(std::string_view section) const {
    const bool top = trim(section).empty();
    size_t at = top ? 0 : std::string::npos;
    bool in_block = top;
    for (size_t i = 0; i < lines.size(); ++i) {
      const Parsed p = parse(i);
      if (p.kind == Parsed::Kind::kSection) {
        if (in_block) return at;
        if (same_name(p.name, section)) {
          in_block = true;
          at = i + 1;
        }
      } else if (in_block && p.kind == Parsed::Kind::kEntry) {
        at = i + 1;
      }
    }
    return at;
  }

  std::string text() const {
    std::string out;
    for (const auto& l : lines) out += l + eol;
    return out;
  }
};

// The lines of a settings file's text.
IniFile from_text(std::string_view content) {
  IniFile f;
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string_view::npos) end = content.size();
    std::string line(content.substr(start, end - start));
    // Every carriage return that ends a line is part of its line end ("\r\r\n" too): one
    // kept in the line would be written back as a line end of its own and lost on the next
    // read, changing the value of a key that nobody set.
    if (!line.empty() && line.back() == '\r') {
      while (!line.empty() && line.back() == '\r') line.pop_back();
      if (f.lines.empty()) f.eol = "\r\n";
    }
    f.lines.push_back(std::move(line));
    start = end + 1;
  }
  return f;
}

// Reads the settings file; a missing file is an empty one.
IniFile read_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return IniFile{};
    fail("cannot read the settings file", path, errno);
  }
  std::string content;
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      fail("cannot read the settings file", path, err);
    }
    if (n == 0) break;
    content.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return from_text(content);
}

// Replaces the settings file by `f` in one rename, so that a crash or a full disk leaves the
// old file whole rather than half a new one.
void write_file(const std::string& path, const IniFile& f) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  static std::atomic<unsigned> counter{0};
  const fs::path tmp = dir / ("." + target.filename().string() + ".tmp" +
                              std::to_string(::getpid()) + "-" + std::to_string(counter++));

  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) fail("cannot write the settings file", path, errno);
  const auto abandon = [&](int err) {
    ::close(fd);
    ::unlink(tmp.c_str());
    fail("cannot write the settings file", path, err);
  };
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && ::fchmod(fd, st.st_mode & 07777) != 0) abandon(errno);
  const std::string content = f.text();
  size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) abandon(errno);
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) abandon(errno);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    fail("cannot write the settings file", path, err);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    fail("cannot write the settings file", path, err);
  }
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

bool has_line_break(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos;
}

void check_names(std::string_view section, std::string_view key) {
  const std::string_view k = trim(key);
  if (has_line_break(section) || section.find(']') != std::string_view::npos)
    throw std::invalid_argument("settings section name cannot be written: " + std::string(section));
  if (k.empty() || has_line_break(k) || k.find('=') != std::string_view::npos || k.front() == ';' ||
      k.front() == '#' || k.front() == '[' ||
      // At the top of the file it would be read as the file's byte order mark.
      k.starts_with("\xEF\xBB\xBF"))
    throw std::invalid_argument("settings key name cannot be written: " + std::string(key));
}

std::string fetch_in(const IniFile& f, std::string_view section, std::string_view key,
                     std::string_view default_value) {
  const auto found = f.entries(section, key);
  if (found.empty()) return std::string(default_value);
  return std::string(f.parse(found.front()).value);
}

void update_in(IniFile& f, std::string_view section, std::string_view key, std::string_view value) {
  const std::string entry = std::string(trim(key)) + "=" + std::string(trim(value));
  const auto found = f.entries(section, key);
  if (!found.empty()) {
    // The line keeps its own spelling of the key and its blanks around "=".
    std::string& line = f.lines[found.front()];
    size_t at = f.parse(found.front()).value_at;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    line = line.substr(0, at) + std::string(trim(value));
  } else if (const size_t at = f.insertion_point(section); at != std::string::npos) {
    f.lines.insert(f.lines.begin() + static_cast<std::ptrdiff_t>(at), entry);
  } else {
    if (!f.lines.empty() && !trim(f.lines.back()).empty()) f.lines.emplace_back();
    f.lines.push_back("[" + std::string(trim(section)) + "]");
    f.lines.push_back(entry);
  }
}

// False when the key was not there.
bool remove_in(IniFile& f, std::string_view section, std::string_view key) {
  const auto found = f.entries(section, key);
  if (found.empty()) return false;
  for (auto it = found.rbegin(); it != found.rend(); ++it)
    f.lines.erase(f.lines.begin() + static_cast<std::ptrdiff_t>(*it));
  return true;
}

void check_update(std::string_view section, std::string_view key, std::string_view value) {
  check_names(section, key);
  if (has_line_break(value))
    throw std::invalid_argument("settings value cannot be written on one line");
}

}  // namespace

void INIClass::init(std::string path, int option1, int option2) {
  std::lock_guard lock(mutex_);
  path_ = std::move(path);
  option1_ = option1;
  option2_ = option2;
}

std::string INIClass::path() const {
  std::lock_guard lock(mutex_);
  return path_;
}

int INIClass::option1() const {
  std::lock_guard lock(mutex_);
  return option1_;
}

int INIClass::option2() const {
  std::lock_guard lock(mutex_);
  return option2_;
}

std::string INIClass::fetch(std::string_view section, std::string_view key,
                            std::string_view default_value) const {
  const std::string file = path();
  if (file.empty()) return std::string(default_value);
  IniFile f;
  try {
    f = read_file(file);
  } catch (const std::runtime_error&) {
    // An unreadable file reads as settings left at their defaults.
    return std::string(default_value);
  }
  return fetch_in(f, section, key, default_value);
}

void INIClass::update(std::string_view section, std::string_view key, std::string_view value) {
  check_update(section, key, value);
  const std::string file = path();
  if (file.empty()) throw std::logic_error("settings manager used before init");

  std::lock_guard lock(file_mutex());
  IniFile f = read_file(file);
  update_in(f, section, key, value);
  write_file(file, f);
}

void INIClass::remove(std::string_view section, std::string_view key) {
  const std::string file = path();
  if (file.empty()) throw std::logic_error("settings manager used before init");

  std::lock_guard lock(file_mutex());
  IniFile f = read_file(file);
  if (remove_in(f, section, key)) write_file(file, f);
}

namespace ini_text {

std::string fetch(std::string_view content, std::string_view section, std::string_view key,
                  std::string_view default_value) {
  return fetch_in(from_text(content), section, key, default_value);
}

std::string updated(std::string_view content, std::string_view section, std::string_view key,
                    std::string_view value) {
  check_update(section, key, value);
  IniFile f = from_text(content);
  update_in(f, section, key, value);
  return f.text();
}

std::optional<std::string> removed(std::string_view content, std::string_view section,
                                   std::string_view key) {
  IniFile f = from_text(content);
  if (!remove_in(f, section, key)) return std::nullopt;
  return f.text();
}

}  // namespace ini_text

INIClass* current_settings_manager() { return current_manager.load(); }

void set_current_settings_manager(INIClass* manager) { current_manager.store(manager); }

}  // namespace platform
