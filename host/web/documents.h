#pragma once
// The files a web session's procedures asked to open for the user. A browser cannot open a
// file of the server, so each one is put on the session's shelf under a new random id, and the
// page opens it in a new tab through GET /api/document/ID. Only what was handed out to the
// session can be fetched, and only by that id: the client never names a path. A file is sent
// as it is read from disk, never held whole in memory.
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace host::web {

struct Document {
  std::string id;            // the token of the address, 32 random bytes in base64url
  std::string path;          // absolute, as the procedure gave it
  std::string name;          // the file's name, for the tab and a download
  std::string content_type;  // what the browser is told it is
  bool inline_shown = true;  // shown in the tab; false: offered as a download
  uint64_t size = 0;         // bytes when it was handed out (0 for a file that was not there)
};

// What the browser is told of a file by its name's ending: plain text (UTF-8, as the module
// writes its logs), PDF and images open in the tab; anything else, HTML included, is only ever
// a download, so that no file can run script under the server's origin.
Document describe_document(const std::string& path);

class DocumentShelf {
 public:
  // The shelf forgets the oldest documents beyond this many.
  static constexpr size_t kKept = 64;

  // Puts the file on the shelf and returns it with its new id.
  Document hand_out(const std::string& path);

  // The document of that id; nothing for an id never handed out (or forgotten).
  std::optional<Document> find(const std::string& id) const;

  // The documents handed out since the last call, for the page to open.
  std::vector<Document> take_offers();

 private:
  mutable std::mutex mutex_;
  std::deque<Document> kept_;
  std::vector<Document> offers_;
};

// A text shown in its tab; one too long for it is shown in part.
bool is_shown_text(const Document& document);

// The document's file, open for reading: its descriptor (the caller closes it) and its size
// then. Nothing when it cannot be read or is not a regular file.
struct DocumentFile {
  int fd = -1;
  uint64_t size = 0;
};
std::optional<DocumentFile> open_document_file(const Document& document);

// Up to `count` bytes of the open file from its start; fewer when it is shorter.
std::string read_start(int fd, uint64_t count);

}  // namespace host::web
