/*
 * Describes files by name, keeps a bounded shelf of those handed out, and opens and reads them.
 * hand_out records a document twice: in `kept_`, where find looks it up by id, and in `offers_`,
 * which take_offers empties. One mutex guards both lists. The shelf holds descriptions rather than
 * open files, so open_document_file can still fail for a document that find returns.
 */
#include "host/web/documents.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>

#include "host/web/tokens.h"

namespace host::web {

namespace {

// Starts at the last dot, dot included: "Calc.LOG" gives ".log", and a name without a dot gives
// "".
std::string lower_ending(const std::string& name) {
  auto dot = name.rfind('.');
  if (dot == std::string::npos) return "";
  std::string e = name.substr(dot);
  for (auto& ch : e) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return e;
}

}  // namespace

Document describe_document(const std::string& path) {
  struct Type {
    const char* ending;
    const char* type;
  };
  static constexpr Type kShown[] = {
      {".txt", "text/plain; charset=utf-8"},
      {".log", "text/plain; charset=utf-8"},
      {".csv", "text/plain; charset=utf-8"},
      {".pdf", "application/pdf"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
  };
  Document d;
  d.path = path;
  d.name = std::filesystem::path(path).filename().string();
  std::error_code ec;
  // The error_code overload reports failure without throwing, so a missing file is still
  // described, with size 0.
  const auto size = std::filesystem::file_size(path, ec);
  d.size = ec ? 0 : static_cast<uint64_t>(size);
  std::string ending = lower_ending(d.name);
  d.content_type = "application/octet-stream";
  d.inline_shown = false;
  for (const auto& t : kShown) {
    if (ending == t.ending) {
      d.content_type = t.type;
      d.inline_shown = true;
    }
  }
  return d;
}

Document DocumentShelf::hand_out(const std::string& path) {
  Document d = describe_document(path);
  d.id = new_token().text;
  // Both lists change under one lock. Past 64 entries the oldest goes, from `offers_` as well, so
  // offers nobody collects cannot pile up.
  std::lock_guard g(mutex_);
  kept_.push_back(d);
  while (kept_.size() > kKept) kept_.pop_front();
  offers_.push_back(d);
  if (offers_.size() > kKept) offers_.erase(offers_.begin());
  return d;
}

std::optional<Document> DocumentShelf::find(const std::string& id) const {
  std::lock_guard g(mutex_);
  // Ids are random and compared whole; a wrong guess learns nothing of the right one.
  for (const auto& d : kept_)
    if (same_secret(d.id, id)) return d;
  return std::nullopt;
}

std::vector<Document> DocumentShelf::take_offers() {
  std::lock_guard g(mutex_);
  std::vector<Document> out;
  // Swapping under the lock returns each offer once; the documents stay findable in `kept_`.
  out.swap(offers_);
  return out;
}

bool is_shown_text(const Document& document) {
  return document.inline_shown && document.content_type.starts_with("text/plain");
}

std::optional<DocumentFile> open_document_file(const Document& document) {
  // Without O_NONBLOCK, opening a fifo that has no writer would block here, before fstat could
  // reject it.
  int fd = ::open(document.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st;
  // A fifo or a device would never end; only a plain file is served.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  return DocumentFile{fd, static_cast<uint64_t>(st.st_size)};
}

std::string read_start(int fd, uint64_t count) {
  std::string data(static_cast<size_t>(count), '\0');
  size_t got = 0;
  while (got < data.size()) {
    // pread may return fewer bytes than asked, hence the loop, and it leaves the descriptor's own
    // offset alone. End of file or an error other than EINTR ends it with what was read so far.
    ssize_t n = ::pread(fd, data.data() + got, data.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  data.resize(got);
  return data;
}

}  // namespace host::web
